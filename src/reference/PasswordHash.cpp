/*
 * Turns passwords into self-describing text values and checks them again. HashPassword draws a
 * fresh salt and joins scheme, iterations, salt and hash with '$'; VerifyPassword splits such a
 * value and derives a hash with the salt and iterations found in it. Both go through Pbkdf2Sha256,
 * and values made with an older iteration count stay checkable.
 */
#include "reference/PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace reference {

namespace {
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");
} // namespace

QByteArray Pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              quint64(length));
}

QString HashPassword(const QString& password, int iterations) {
    // Four 32-bit words make the 16 salt bytes, because fillRange fills whole quint32 values.
    std::array<quint32, kSaltBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), kSaltBytes);
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashBytes);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(hash.toBase64()));
}

bool VerifyPassword(const QString& password, const QString& stored) {
    // Base64 has no '$', so a value from HashPassword splits into exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty()) return false;
    const QByteArray actual = Pbkdf2Sha256(password.toUtf8(), salt, iterations, int(expected.size()));
    // Every byte is compared, so the time does not tell where a guess went wrong.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    // If the derivation came back empty, the loop would not run and difference would stay 0; the
    // size check makes that false.
    return actual.size() == expected.size() && difference == 0;
}

} // namespace reference
