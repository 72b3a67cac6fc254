// The cell formats of the acquired-lines list and its filters.
#include "acquisition/Sps2DListing.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace acquisition;

// Each text is formatted three ways. The gap is a whole number: 12.5 gives 13, 12.49 gives 12, and
// -250 gives -249, as adding a half and cutting toward zero does. Empty and non-numeric texts
// count as zero.
TEST(Sps2DCells, FormatsStatisticsAsTheListShowsThem) {
    struct Case {
        const char* stored;
        const char* gap;
        const char* receiver;
        const char* source;
    } cases[] = {
        {"12.5", "13", "0", "0.13"},     {"12.49", "12", "0", "0.12"}, {"10150", "10150", "101", "101.50"},
        {"-250", "-249", "-2", "-2.50"}, {"", "0", "0", "0.00"},       {"abc", "0", "0", "0.00"},
    };
    for (const Case& c : cases) {
        const QString stored = QString::fromLatin1(c.stored);
        EXPECT_EQ(GapCell(stored), QString::fromLatin1(c.gap)) << c.stored;
        // The 100 divides the stored value, and the receiver cell drops the fraction toward zero:
        // 10150 gives 101, -250 gives -2.
        EXPECT_EQ(ReceiverPointCell(stored, 100), QString::fromLatin1(c.receiver)) << c.stored;
        // The source cell keeps two rounded decimals, so 12.5 / 100 = 0.125 shows as 0.13.
        EXPECT_EQ(SourcePointCell(stored, 100), QString::fromLatin1(c.source)) << c.stored;
    }
}

TEST(Sps2DCells, FiltersQuoteWhatThePersonGave) {
    EXPECT_EQ(Sps2DFilter::byYear(QStringLiteral("1998")).condition, QStringLiteral("alines.year ='1998'"));
    EXPECT_EQ(Sps2DFilter::byYear(QStringLiteral("1998")).text, QStringLiteral("acquired in 1998."));
    // The quote is doubled so that it stays inside the SQL literal.
    EXPECT_EQ(Sps2DFilter::inLineName(QStringLiteral("O'N")).condition,
              QStringLiteral("alines.line LIKE '%O''N%'"));
    EXPECT_EQ(Sps2DFilter::inLineName(QStringLiteral("PL")).text, QStringLiteral("'PL' in line name"));
    // The condition compares the id, while the readable text uses the name.
    EXPECT_EQ(Sps2DFilter::byCountry(QStringLiteral("2"), QStringLiteral("France")).condition,
              QStringLiteral("alines.country_id='2'"));
    EXPECT_EQ(Sps2DFilter::byProjection(QStringLiteral("3"), QStringLiteral("L2")).text,
              QStringLiteral("in projection system L2"));
    // An empty filter adds no WHERE.
    EXPECT_EQ(Sps2DListingSql(QString()), QStringLiteral("SELECT rowid,* FROM alines"));
}
