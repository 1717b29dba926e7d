/*
 * Derives and compares the stored password form with OpenSSL. nuovoSalt draws the salt, calcola
 * runs PBKDF2-HMAC-SHA256 over the client's digest with that salt, uguali compares two results,
 * and sha256Hex digests arbitrary bytes. Each result is lower-case hex text, and a library failure
 * is thrown as std::runtime_error instead of being returned.
 */
#include "devserver/passwordhash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace PasswordHash {

QString nuovoSalt()
{
    // Sixteen random bytes become 32 hex characters, and calcola later salts with the bytes of
    // those hex characters rather than with the raw random bytes.
    QByteArray salt(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw std::runtime_error("generatore casuale non disponibile");
    return QString::fromLatin1(salt.toHex());
}

QString calcola(const QString& digest, const QString& salt, int iterazioni)
{
    const QByteArray pass = digest.toUtf8();
    const QByteArray s = salt.toUtf8();
    // Thirty-two output bytes, so a stored hash is 64 hex characters.
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char*>(s.constData()),
                          int(s.size()), iterazioni, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw std::runtime_error("calcolo dell'hash della password non riuscito");
    return QString::fromLatin1(out.toHex());
}

bool uguali(const QString& a, const QString& b)
{
    const QByteArray x = a.toLatin1();
    const QByteArray y = b.toLatin1();
    // Texts of different length return false at once; equal lengths are compared without stopping
    // at the first differing byte.
    return x.size() == y.size() && CRYPTO_memcmp(x.constData(), y.constData(), size_t(x.size())) == 0;
}

QString sha256Hex(const QByteArray& bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), md, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 non disponibile");
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(len)).toHex());
}

} // namespace PasswordHash
