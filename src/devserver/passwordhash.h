#pragma once

#include <QString>

// Stored form of a password: PBKDF2-HMAC-SHA256 over the password's MD5 digest
// (what the client sends) with a random salt. The digest itself is never stored.
namespace PasswordHash {

inline constexpr int kIterazioni = 20000;

QString nuovoSalt();
QString calcola(const QString& digest, const QString& salt, int iterazioni);
// Constant-time comparison of two hash texts.
bool uguali(const QString& a, const QString& b);
// SHA-256 of the bytes as lower-case hex.
QString sha256Hex(const QByteArray& bytes);

} // namespace PasswordHash
