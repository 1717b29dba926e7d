/*
 * Hashes a text into the MD5 hex that the credentials carry in place of the password.
 */
#include "protocol/beanautenticazione.h"

#include <QCryptographicHash>

QString md5Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
