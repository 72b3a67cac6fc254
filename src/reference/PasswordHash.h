#pragma once

#include <QByteArray>
#include <QString>

namespace reference {

// The work factor of new password hashes; stored in each value, so it can rise later.
inline constexpr int kPasswordIterations = 600000;

// PBKDF2 with HMAC-SHA256.
QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// "pbkdf2-sha256$<iterations>$<salt>$<hash>": a 16-byte salt from the system's random source and a
// 32-byte hash of the UTF-8 password, both in base64.
QString HashPassword(const QString& password, int iterations = kPasswordIterations);

// Whether password gives the stored hash; false for anything that is not such a hash.
bool VerifyPassword(const QString& password, const QString& stored);

} // namespace reference
