// Password hashes: the PBKDF2-HMAC-SHA256 routine against published vectors, and the stored form.
#include "reference/PasswordHash.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Checks the key derivation against known results, then the text form that HashPassword writes and
// VerifyPassword reads back. That text has four parts joined by dollar signs, and verification
// receives nothing else, so the count and salt must be recoverable from it.
TEST(PasswordHash, Pbkdf2MeetsThePublishedSha256Vectors) {
    struct Case {
        const char* password;
        const char* salt;
        int iterations;
        const char* hex;
    };
    const Case cases[] = {
        {"passwd", "salt", 1,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c7"
         "1b8"
         "45b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a2"
         "72b"
         "debba1d078478f62b397f33c8d"},
    };
    // SHA-256 yields 32 bytes per block, so asking for 64 makes the routine compute and join two
    // blocks.
    for (const Case& c : cases)
        EXPECT_EQ(reference::Pbkdf2Sha256(c.password, c.salt, c.iterations, 64).toHex(), QByteArray(c.hex))
            << c.password;
}

TEST(PasswordHash, TheStoredFormCarriesSchemeCountSaltAndHashAndVerifies) {
    // The accented letter matters: the later check with a plain o must fail. The explicit count of
    // 1000 has to reappear as the second part.
    const QString stored = reference::HashPassword(QStringLiteral("jelszó"), 1000);
    const QStringList parts = stored.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QStringLiteral("1000"));
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_EQ(QByteArray::fromBase64(parts[3].toLatin1()).size(), 32);
    EXPECT_TRUE(reference::VerifyPassword(QStringLiteral("jelszó"), stored));
    EXPECT_FALSE(reference::VerifyPassword(QStringLiteral("jelszo"), stored));
    // A fresh salt each time: the same password never gives the same value twice.
    EXPECT_NE(reference::HashPassword(QStringLiteral("jelszó"), 1000), stored);
    // Old clear text and malformed values never verify.
    EXPECT_FALSE(reference::VerifyPassword(QStringLiteral("oldclear"), QStringLiteral("oldclear")));
    // Scheme and number of parts are right here, but the count is not a number and salt and hash
    // are empty; the answer has to be false.
    EXPECT_FALSE(reference::VerifyPassword(QString(), QStringLiteral("pbkdf2-sha256$x$$")));
}

TEST(PasswordHash, NewHashesUseTheFullWorkFactor) {
    // Without a count argument the default applies, and it is written into the text.
    EXPECT_TRUE(
        reference::HashPassword(QStringLiteral("p")).startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
}

} // namespace
