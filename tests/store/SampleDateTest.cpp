/*
 * Checks two readers of a sample's date text against SQLite itself. sqliteSecond reads the text as
 * SQLite's strftime does, counting a day past a month's end on into the next month, while
 * sampleSecond takes only real dates. Each case gives the text, the date SQLite reads it as,
 * whether it is real, and its spreadsheet serial. The fixture asks an in-memory database for the
 * same seconds, and sampleDateText writes them back as text. Further tests check the ends of
 * SQLite's range and a null text.
 */
#include "CaseName.h"
#include "store/SampleDate.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

namespace metrolog {
namespace {

// Each case is known by name, both in its test name through caseName and in gtest's output through
// PrintTo.
struct SampleDateCase {
    const char *name;
    QByteArray text;
    // The date SQLite reads the text as, with a day past the month's end
    // counted on; none where the text is not of the stored form.
    const char *readAs;
    // Whether it is a real date: only those count as written by the program.
    bool real;
    // The spreadsheet serial, none before 1900 or for no date.
    std::optional<double> serial;
};

void PrintTo(const SampleDateCase &c, std::ostream *out)
{
    *out << c.name;
}

class SampleDates : public ::testing::TestWithParam<SampleDateCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(database.openInMemory()); }

    // strftime('%s') gives seconds since 1970 as text, read back as a 64-bit integer; the text is
    // bound, not spliced into the SQL.
    std::int64_t sqliteSeconds(const QByteArray &text)
    {
        SqliteStatement strftime = database.prepare("SELECT strftime('%s', ?1);");
        strftime.bindText(1, QString::fromLatin1(text));
        EXPECT_EQ(strftime.step(), SqliteStatement::Step::Row);
        return strftime.columnInt64(0);
    }

    SqliteDatabase database;
};

TEST_P(SampleDates, ReadAsSqliteReadsThem)
{
    const SampleDateCase &c = GetParam();
    // Lengths are passed rather than found by a terminator, so a NUL inside the text is read as a
    // character, and it refuses the text.
    const std::optional<std::int64_t> lenient = sqliteSecond(c.text.constData(), int(c.text.size()));
    const std::optional<std::int64_t> strict = sampleSecond(c.text.constData(), int(c.text.size()));
    ASSERT_EQ(lenient.has_value(), c.readAs != nullptr);
    ASSERT_EQ(strict.has_value(), c.real);
    // Text SQLite cannot read is no date to SampleDate::fromText either.
    if (!lenient) {
        EXPECT_FALSE(SampleDate::fromText(c.text.constData(), int(c.text.size())));
        return;
    }
    EXPECT_EQ(*lenient, sqliteSeconds(c.text));
    // Writing the seconds back shows where an impossible day lands: 2026-02-30 is two days past
    // February's 28 and reads as 2026-03-02.
    EXPECT_EQ(sampleDateText(*lenient), QString::fromLatin1(c.readAs));
    // A real date reads the same both ways.
    if (strict) {
        EXPECT_EQ(*strict, *lenient);
    }
    // Serials count days from 1900 with the time as a fraction, and count the spreadsheet's
    // nonexistent 29 February 1900 as day 60. So 1 March 1900 at 06:00 is 61.25, and 2026-03-01
    // 08:00 is 46082 + 8/24.
    const std::optional<double> serial = spreadsheetSerial(*lenient);
    ASSERT_EQ(serial.has_value(), c.serial.has_value());
    if (serial) {
        EXPECT_DOUBLE_EQ(*serial, *c.serial);
    }
}

// Texts SQLite accepts in other forms, such as a T between date and time, fractions of a second or
// a Julian day number, are refused here. Only the exact 19-character form is read, and a
// 19-character text with a digit out of place is refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, SampleDates,
    ::testing::Values(
        SampleDateCase{"the epoch", "1970-01-01 00:00:00", "1970-01-01 00:00:00", true, 25569.0},
        SampleDateCase{"a second before the epoch", "1969-12-31 23:59:59", "1969-12-31 23:59:59", true,
                       25568.999988425927},
        SampleDateCase{"a sample", "2026-03-01 08:00:00", "2026-03-01 08:00:00", true, 46082.333333333336},
        SampleDateCase{"last of a 31-day month", "2026-01-31 23:59:59", "2026-01-31 23:59:59", true,
                       46053.99998842592},
        SampleDateCase{"leap day", "2024-02-29 12:00:00", "2024-02-29 12:00:00", true, 45351.5},
        SampleDateCase{"leap day of a 400th year", "2000-02-29 00:00:00", "2000-02-29 00:00:00", true, 36585.0},
        // Local time counted as if every day had 86400 seconds: no hour
        // missing where summer time begins, none twice where it ends.
        SampleDateCase{"hour skipped by summer time", "2026-03-29 02:30:00", "2026-03-29 02:30:00", true,
                       46110.104166666664},
        SampleDateCase{"hour repeated by winter time", "2026-10-25 02:30:00", "2026-10-25 02:30:00", true,
                       46320.104166666664},
        SampleDateCase{"no leap day in 2023", "2023-02-29 12:00:00", "2023-03-01 12:00:00", false, 44986.5},
        SampleDateCase{"no leap day in 1900", "1900-02-29 12:00:00", "1900-03-01 12:00:00", false, 61.5},
        SampleDateCase{"30 February", "2026-02-30 10:00:00", "2026-03-02 10:00:00", false, 46083.416666666664},
        SampleDateCase{"31 April", "2026-04-31 10:00:00", "2026-05-01 10:00:00", false, 46143.416666666664},
        // The spreadsheet's 29 February 1900, day 60, is skipped.
        SampleDateCase{"first day of 1900", "1900-01-01 00:00:00", "1900-01-01 00:00:00", true, 1.0},
        SampleDateCase{"28 February 1900", "1900-02-28 12:00:00", "1900-02-28 12:00:00", true, 59.5},
        SampleDateCase{"1 March 1900", "1900-03-01 06:00:00", "1900-03-01 06:00:00", true, 61.25},
        SampleDateCase{"last second before 1900", "1899-12-31 23:59:59", "1899-12-31 23:59:59", true,
                       std::nullopt},
        SampleDateCase{"first date SQLite handles", "0000-01-01 00:00:00", "0000-01-01 00:00:00", true,
                       std::nullopt},
        SampleDateCase{"last date SQLite handles", "9999-12-31 23:59:59", "9999-12-31 23:59:59", true,
                       2958465.999988426},
        SampleDateCase{"empty", "", nullptr, false, std::nullopt},
        SampleDateCase{"with a T", "2026-03-01T10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"with fractions", "2026-03-01 10:00:00.500", nullptr, false, std::nullopt},
        SampleDateCase{"trailing space", "2026-03-01 10:00:00 ", nullptr, false, std::nullopt},
        SampleDateCase{"leading space", " 2026-03-01 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"one-digit month", "2026-3-01 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"one-digit month, padded", "2026-3-01 10:00:000", nullptr, false, std::nullopt},
        SampleDateCase{"slashes", "2026/03/01 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"signed year", "+026-03-01 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"letter in the seconds", "2026-03-01 10:00:0x", nullptr, false, std::nullopt},
        SampleDateCase{"NUL inside", QByteArray("2026-03-01\0" "10:00:00", 19), nullptr, false, std::nullopt},
        SampleDateCase{"month 0", "2026-00-10 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"month 13", "2026-13-01 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"day 0", "2026-03-00 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"day 32", "2026-03-32 10:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"hour 24", "2026-03-01 24:00:00", nullptr, false, std::nullopt},
        SampleDateCase{"minute 60", "2026-03-01 10:60:00", nullptr, false, std::nullopt},
        SampleDateCase{"second 60", "2026-03-01 10:00:60", nullptr, false, std::nullopt},
        SampleDateCase{"julian day number", "2461100.5", nullptr, false, std::nullopt}),
    caseName<SampleDateCase>);

// 0000-01-01 00:00:00 and 9999-12-31 23:59:59 read as FirstSecond and LastSecond and write back
// unchanged, so the whole range SQLite handles round-trips.
TEST(SampleDateText, TheEndsOfSqlitesRangeAreItsFirstAndLastSecond)
{
    EXPECT_EQ(sampleSecond("0000-01-01 00:00:00", 19), SampleDate::FirstSecond);
    EXPECT_EQ(sampleSecond("9999-12-31 23:59:59", 19), SampleDate::LastSecond);
    EXPECT_EQ(sampleDateText(SampleDate::FirstSecond), QStringLiteral("0000-01-01 00:00:00"));
    EXPECT_EQ(sampleDateText(SampleDate::LastSecond), QStringLiteral("9999-12-31 23:59:59"));
}

// A null pointer of length zero yields no date rather than being read.
TEST(SampleDateText, NoTextAtAllIsNoDate)
{
    EXPECT_FALSE(sqliteSecond(nullptr, 0));
    EXPECT_FALSE(sampleSecond(nullptr, 0));
}

} // namespace
} // namespace metrolog
