/*
 * Checks the exporter's output and decisions: the exact bytes of tab and CSV exports, decimals
 * kept as the display showed them, and overloads written as OL while the database copy keeps the
 * raw count. It also covers the header-only file of an empty store, the format each file name
 * selects, and the message text for each result. Each case table is named through caseName, so a
 * failure names its case.
 */
#include "CaseName.h"
#include "RecordExporterFixture.h"
#include "Readings.h"
#include "store/RecordExporter.h"
#include "store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace metrolog {
namespace {

struct TextCase
{
    const char *name;
    // The format argument passed to SaveTXT: 1 for tab-separated, 2 for CSV in the cases below.
    int format;
    const char *file;
    std::string expected;
};

class TextExport : public RecordExporterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextExport, WritesTheExactBytes)
{
    const TextCase &c = GetParam();
    fill(ThreeReadings);
    EXPECT_EQ(exporter.SaveTXT(c.format, path(c.file)), 3) << c.name;
    EXPECT_EQ(contents(path(c.file)), c.expected) << c.name;
    EXPECT_TRUE(messages.isEmpty()) << c.name;
    // The export leaves only its own file in the folder.
    EXPECT_EQ(folderEntries(), QStringList{c.file}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextExport,
                         ::testing::Values(TextCase{"tab separated", 1, "out.txt", TabText},
                                           TextCase{"CSV", 2, "out.csv", CsvText}),
                         caseName<TextCase>);

// The decimals are part of the reading: the text files keep those the
// meter's display showed, trailing zeros included.
TEST_F(RecordExporterTest, TextsKeepTheDecimalsTheMeterShowed)
{
    fill(DisplayedReadings);
    ASSERT_EQ(exporter.SaveTXT(1, path("out.txt")), 4);
    ASSERT_EQ(exporter.SaveTXT(2, path("out.csv")), 4);
    EXPECT_EQ(contents(path("out.txt")), "DATE\tACDC\tVALUE\tUNIT\tAUTO\n"
                                         "2026-03-01 10:00:00\tDC\t1.5000\tV=\tAUTO\n"
                                         "2026-03-01 10:00:01\t\t0.2000\tk\xE2\x84\xA6\tAUTO\n"
                                         "2026-03-01 10:00:02\tAC\t-123.45\tmV~\tMAN\n"
                                         "2026-03-01 10:00:03\tDC\t20000\t\xC2\xB5" "A\tMAN\n");
    EXPECT_EQ(contents(path("out.csv")), "DATE;ACDC;VALUE;UNIT;AUTO\n"
                                         "2026-03-01 10:00:00;DC;1.5000;V=;AUTO\n"
                                         "2026-03-01 10:00:01;;0.2000;k\xE2\x84\xA6;AUTO\n"
                                         "2026-03-01 10:00:02;AC;-123.45;mV~;MAN\n"
                                         "2026-03-01 10:00:03;DC;20000;\xC2\xB5" "A;MAN\n");
}

// The count of a sample against the window's MaxCounts, in megohms at
// 0.01 per count as the meter's overload frame ("::0<:", 110130 counts).
struct OverloadCase
{
    const char *name;
    // Copied into state.MaxCounts before the export; digits is the raw count stored with the
    // reading.
    std::int32_t maxCounts;
    std::int32_t digits;
    const char *value;
};

class OverloadExport : public RecordExporterTest, public ::testing::WithParamInterface<OverloadCase> {};

TEST_P(OverloadExport, TextsReadOLAndTheDatabaseKeepsTheCount)
{
    const OverloadCase &c = GetParam();
    state.MaxCounts = c.maxCounts;
    fill({reading(0, c.digits, 4, 5, 1.0, 0.01, 1)});

    ASSERT_EQ(exporter.SaveTXT(1, path("out.txt")), 1);
    ASSERT_EQ(exporter.SaveTXT(2, path("out.csv")), 1);
    ASSERT_EQ(exporter.SaveDB(path("out.db")), 1);

    const std::string ohms = "M\xE2\x84\xA6";
    EXPECT_EQ(contents(path("out.txt")), "DATE\tACDC\tVALUE\tUNIT\tAUTO\n2026-03-01 10:00:00\t\t"
                                             + std::string(c.value) + "\t" + ohms + "\tAUTO\n");
    EXPECT_EQ(contents(path("out.csv")), "DATE;ACDC;VALUE;UNIT;AUTO\n2026-03-01 10:00:00;;"
                                             + std::string(c.value) + ";" + ohms + ";AUTO\n");
    SqliteDatabase copy;
    ASSERT_TRUE(copy.open(path("out.db")));
    SqliteStatement row = copy.prepare("SELECT DIGITS, MULTIPLY FROM Records;");
    ASSERT_EQ(row.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(row.columnInt(0), c.digits);
    // The multiplier is compared exactly, so the database holds the same double it was given.
    EXPECT_EQ(row.columnDouble(1), 0.01);
}

constexpr std::int32_t LowestInt32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t HighestInt32 = std::numeric_limits<std::int32_t>::max();

// A count above MaxCounts is written as OL, and one equal to it is not. For example, 20000 counts
// at 0.01 give 200.00, and 20001 gives OL. Zero is above the lowest int32 limit, so it reads OL.
// The highest int32 count, 2147483647 at 0.01, gives 21474836.47.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverloadExport,
    ::testing::Values(OverloadCase{"the meters overload frame", 20000, 110130, "OL"},
                      OverloadCase{"one count over the limit", 20000, 20001, "OL"},
                      OverloadCase{"a count at the limit", 20000, 20000, "200.00"},
                      OverloadCase{"a count within a raised limit", 40000, 39999, "399.99"},
                      OverloadCase{"a count over a raised limit", 40000, 40001, "OL"},
                      OverloadCase{"zero under a limit of zero", 0, 0, "0.00"},
                      OverloadCase{"one count over a limit of zero", 0, 1, "OL"},
                      OverloadCase{"zero over the lowest limit", LowestInt32, 0, "OL"},
                      OverloadCase{"the highest count under the highest limit", HighestInt32, HighestInt32,
                                   "21474836.47"}),
    caseName<OverloadCase>);

TEST_F(RecordExporterTest, AnEmptyStoreLeavesTheHeaderAlone)
{
    // An empty store returns 0 yet still writes the header line.
    EXPECT_EQ(exporter.SaveTXT(2, path("empty.csv")), 0);
    EXPECT_EQ(contents(path("empty.csv")), "DATE;ACDC;VALUE;UNIT;AUTO\n");
}

struct FormatCase
{
    const char *name;
    const char *file;
    RecordExporter::Format format;
};

class FormatOfName : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatOfName, FollowsTheExtension)
{
    // The extension is matched case-insensitively, and .xls selects no format.
    EXPECT_EQ(RecordExporter::FormatOf(GetParam().file), GetParam().format) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatOfName,
    ::testing::Values(FormatCase{"workbook", "/home/user/run.xlsx", RecordExporter::Format::Workbook},
                      FormatCase{"upper case workbook", "RUN.XLSX", RecordExporter::Format::Workbook},
                      FormatCase{"old binary workbook", "run.xls", RecordExporter::Format::None},
                      FormatCase{"csv", "run.csv", RecordExporter::Format::Csv},
                      FormatCase{"no extension", "run", RecordExporter::Format::None}),
    caseName<FormatCase>);

struct DispatchCase
{
    const char *name;
    const char *file;
    int result;
    Written written;
};

class Dispatch : public RecordExporterTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, FollowsTheLastCharactersOfTheName)
{
    const DispatchCase &c = GetParam();
    fill(ThreeReadings);
    // The returned count is the number of rows written, or 0 when the name selects no format.
    // "mydb" has no dot but ends in db, so it goes to the database.
    EXPECT_EQ(exporter.Save(path(c.file)), c.result) << c.name;
    EXPECT_EQ(kind(path(c.file)), c.written) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    ::testing::Values(DispatchCase{"upper case TXT", "DATA.TXT", 3, Written::TabText},
                      DispatchCase{"csv", "data.csv", 3, Written::Csv},
                      DispatchCase{"db without a dot", "mydb", 3, Written::Database},
                      DispatchCase{"upper case DB", "DATA.DB", 3, Written::Database},
                      DispatchCase{"xlsx", "data.xlsx", 3, Written::Workbook},
                      DispatchCase{"upper case XLSX", "DATA.XLSX", 3, Written::Workbook},
                      DispatchCase{"xls", "data.xls", 0, Written::Nothing},
                      DispatchCase{"no extension", "DataFile", 0, Written::Nothing}),
    caseName<DispatchCase>);

struct MessageCase
{
    const char *name;
    int result;
    const char *expected;
};

class ResultMessage : public ::testing::TestWithParam<MessageCase> {};

// A failure names the whole path, as the folder may be what is wrong.
TEST_P(ResultMessage, NamesTheFileAndWhyItFailed)
{
    const MessageCase &c = GetParam();
    // A positive count gives the file name alone, singular for one. Zero gives an error naming the
    // file. A negative result gives the full path and the reason passed in.
    EXPECT_EQ(RecordExporter::ResultMessage(c.result, "/home/user/Desktop/DataFile.csv", "No space left on device")
                  .toStdString(),
              c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultMessage,
    ::testing::Values(MessageCase{"written", 3, "3 data records written to DataFile.csv"},
                      MessageCase{"one written", 1, "1 data record written to DataFile.csv"},
                      MessageCase{"nothing", 0, "ERROR: No data records to be written to DataFile.csv"},
                      MessageCase{"failed", -1, "ERROR: Couldn't write file /home/user/Desktop/DataFile.csv: "
                                                "No space left on device"}),
    caseName<MessageCase>);

} // namespace
} // namespace metrolog
