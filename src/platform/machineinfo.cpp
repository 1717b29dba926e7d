/*
 * Builds the product name and serial number from two system files. readProductInfo opens both
 * before reading either, takes PRETTY_NAME from os-release through prettyName, and turns the
 * machine id into an application-specific id through applicationSpecificId. It raises
 * ProductInfoError at the first failure.
 */
#include "platform/machineinfo.h"

#include <QByteArray>
#include <QFile>
#include <QSysInfo>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace platform {

namespace {

// Fixed for this program: the same machine always gives the same serial
// number, and another program reading the machine id gets a different one.
constexpr unsigned char kApplicationId[16] = {0x3c, 0x9e, 0x51, 0x0a, 0x7d, 0x42, 0x4b, 0x88,
                                              0xa1, 0x16, 0x2f, 0xc4, 0x90, 0x5b, 0xe3, 0x71};

QString prettyName(const QByteArray& osRelease)
{
    for (const QByteArray& raw : osRelease.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        // 12 is the length of "PRETTY_NAME=". Surrounding quotes of one kind are removed, and
        // escaped quotes and backslashes are restored. The first such line wins, and a file
        // without one gives an empty name.
        QByteArray value = line.mid(12);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        value.replace("\\\"", "\"").replace("\\\\", "\\");
        return QString::fromUtf8(value);
    }
    return {};
}

QString applicationSpecificId(const QByteArray& machineIdHex)
{
    const QByteArray key = QByteArray::fromHex(machineIdHex);
    // The machine id is expected as 32 hex digits, giving 16 bytes that serve as the HMAC key; any
    // other length is refused.
    if (key.size() != 16)
        throw ProductInfoError(false, QStringLiteral("machine id non valido"));
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()), kApplicationId, sizeof kApplicationId, mac,
              &macLength))
        throw ProductInfoError(false, QStringLiteral("calcolo HMAC non riuscito"));
    // Only the first 16 of SHA-256's 32 output bytes are kept.
    QByteArray id(reinterpret_cast<const char*>(mac), 16);
    // Marked as a version 4 UUID, like systemd's application-specific ids.
    id[6] = char((id[6] & 0x0F) | 0x40);
    id[8] = char((id[8] & 0x3F) | 0x80);
    return QString::fromLatin1(id.toHex());
}

} // namespace

ProductInfo readProductInfo(const ProductInfoSource& source)
{
    QFile osRelease(source.osReleasePath);
    QFile machineId(source.machineIdPath);
    // If either file fails to open, the error is raised as notOpened with an empty message; read
    // errors after that carry the file's own error text.
    if (!osRelease.open(QIODevice::ReadOnly) || !machineId.open(QIODevice::ReadOnly))
        throw ProductInfoError(true, QString());
    ProductInfo info;
    info.productName = prettyName(osRelease.readAll());
    if (osRelease.error() != QFileDevice::NoError)
        throw ProductInfoError(false, osRelease.errorString());
    const QByteArray id = machineId.readAll().trimmed();
    if (machineId.error() != QFileDevice::NoError)
        throw ProductInfoError(false, machineId.errorString());
    info.productId = applicationSpecificId(id);
    return info;
}

QString computerName()
{
    // A non-empty COMPUTERNAME wins over the host name.
    const QString fromEnvironment = qEnvironmentVariable("COMPUTERNAME");
    return fromEnvironment.isEmpty() ? QSysInfo::machineHostName() : fromEnvironment;
}

} // namespace platform
