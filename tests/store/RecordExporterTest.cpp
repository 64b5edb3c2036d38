#include "CaseName.h"
#include "FileContents.h"
#include "LargeRecording.h"
#include "Readings.h"
#include "meter/Reading.h"
#include "store/RecordExporter.h"
#include "store/RecordStore.h"
#include "store/RecordingJournal.h"
#include "store/RecordingState.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifdef Q_OS_LINUX
#include "FileSizeLimit.h"

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace metrolog {
namespace {

const QDateTime Start(QDate(2026, 3, 1), QTime(10, 0, 0));

const std::vector<Reading> ThreeReadings = {
    reading(2, 12345, 1, 1, -1.0, 0.001, 1),  // DC volts, auto range
    reading(1, 12345, 7, 0, 1.0, 0.0001, 2),  // AC microamps, manual range
    reading(0, 215, 6, 0, 1.0, 0.1, 0),       // degrees Celsius, no coupling
};

const std::string TabText = "DATE\tACDC\tVALUE\tUNIT\tAUTO\n"
                            "2026-03-01 10:00:00\tDC\t-12.345\tV=\tAUTO\n"
                            "2026-03-01 10:00:01\tAC\t1.2345\t\xC2\xB5" "A\tMAN\n"
                            "2026-03-01 10:00:02\t\t21.5\t\xC2\xB0" "C\t\n";
const std::string CsvText = "DATE;ACDC;VALUE;UNIT;AUTO\n"
                            "2026-03-01 10:00:00;DC;-12.345;V=;AUTO\n"
                            "2026-03-01 10:00:01;AC;1.2345;\xC2\xB5" "A;MAN\n"
                            "2026-03-01 10:00:02;;21.5;\xC2\xB0" "C;\n";

// Readings whose display ends in zeros: 1.5000 V=, 0.2000 kΩ, -123.45 mV~
// and 20000 µA counted in ones.
const std::vector<Reading> DisplayedReadings = {
    reading(2, 15000, 1, 1, 1.0, 0.0001, 1),
    reading(0, 2000, 4, 2, 1.0, 0.0001, 1),
    reading(1, 12345, 0, 0, -1.0, 0.01, 2),
    reading(2, 20000, 7, 2, 1.0, 1, 2),
};

enum class Written { Nothing, TabText, Csv, Database, Workbook };

class RecordExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(store.open());
    }

    void fill(const std::vector<Reading> &readings)
    {
        for (std::size_t i = 0; i < readings.size(); ++i)
            ASSERT_TRUE(store.insertSample(readings[i], Start.addSecs(int(i))));
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    static std::string contents(const QString &file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return "<missing>";
        return in.readAll().toStdString();
    }

    static Written kind(const QString &file)
    {
        const std::string bytes = contents(file);
        if (bytes == "<missing>")
            return Written::Nothing;
        if (bytes.rfind("SQLite format 3", 0) == 0)
            return Written::Database;
        if (bytes.rfind("PK\x03\x04", 0) == 0)
            return Written::Workbook;
        if (bytes.rfind("DATE;", 0) == 0)
            return Written::Csv;
        return bytes.rfind("DATE\t", 0) == 0 ? Written::TabText : Written::Nothing;
    }

    QStringList folderEntries() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    RecordStore store;
    RecordingState state;
    QStringList messages;
    RecordExporter exporter{store, state, [this](const QString &message) { messages << message; }};
};

struct TextCase
{
    const char *name;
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
    EXPECT_EQ(row.columnDouble(1), 0.01);
}

constexpr std::int32_t LowestInt32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t HighestInt32 = std::numeric_limits<std::int32_t>::max();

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
    EXPECT_EQ(exporter.SaveTXT(2, path("empty.csv")), 0);
    EXPECT_EQ(contents(path("empty.csv")), "DATE;ACDC;VALUE;UNIT;AUTO\n");
}

TEST_F(RecordExporterTest, DatabaseExportCopiesTheRawColumns)
{
    fill(ThreeReadings);
    EXPECT_EQ(exporter.SaveDB(path("out.db")), 3);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(folderEntries(), QStringList{"out.db"});

    SqliteDatabase copy;
    ASSERT_TRUE(copy.open(path("out.db")));
    SqliteStatement schema = copy.prepare("SELECT sql FROM sqlite_master WHERE type = 'table';");
    ASSERT_EQ(schema.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(schema.columnText(0).toStdString(),
              "CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, UNIT INT, "
              "RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT)");
    EXPECT_EQ(schema.step(), SqliteStatement::Step::Done);

    SqliteStatement rows = copy.prepare(
        "SELECT ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO, typeof(SDATE), "
        "typeof(MULTIPLY) FROM Records;");
    for (std::size_t i = 0; i < ThreeReadings.size(); ++i) {
        const Reading &r = ThreeReadings[i];
        ASSERT_EQ(rows.step(), SqliteStatement::Step::Row) << i;
        EXPECT_TRUE(rows.columnIsNull(0)) << i;
        EXPECT_EQ(rows.columnText(1), Start.addSecs(int(i)).toString("yyyy-MM-dd HH:mm:ss")) << i;
        EXPECT_EQ(rows.columnInt(2), r.UT_ACDC) << i;
        EXPECT_EQ(rows.columnInt(3), r.UT_Digits) << i;
        EXPECT_EQ(rows.columnInt(4), r.UT_Unit) << i;
        EXPECT_EQ(rows.columnInt(5), r.UT_Range) << i;
        EXPECT_EQ(rows.columnDouble(6), r.UT_Sign) << i;
        EXPECT_EQ(rows.columnDouble(7), r.UT_Multiply) << i;
        EXPECT_EQ(rows.columnInt(8), r.UT_AUTO) << i;
        EXPECT_EQ(rows.columnText(9).toStdString(), "text") << i;
        EXPECT_EQ(rows.columnText(10).toStdString(), "real") << i;
    }
    EXPECT_EQ(rows.step(), SqliteStatement::Step::Done);
}

// The store keeps its count and what it knows of its rows across a
// database export, which writes through its connection: reading the whole
// table again would stall the next sample of a long recording.
TEST_F(RecordExporterTest, DatabaseExportLeavesTheStoreKnowingItsRows)
{
    fill(ThreeReadings);
    ASSERT_NE(store.plotRowsInTimeOrder(), nullptr);
    ASSERT_EQ(store.GetRecordCount(), 3);
    ASSERT_EQ(exporter.SaveDB(path("out.db")), 3);

    std::vector<std::string> statements;
    const auto trace = [](unsigned, void *context, void *statement, void *) {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        static_cast<std::vector<std::string> *>(context)->push_back(sql ? sql : "");
        return 0;
    };
    sqlite3_trace_v2(store.database().handle(), SQLITE_TRACE_STMT, trace, &statements);
    EXPECT_EQ(store.GetRecordCount(), 3);
    ASSERT_NE(store.plotRowsInTimeOrder(), nullptr);
    EXPECT_EQ(store.plotRowsInTimeOrder()->size(), 3u);
    EXPECT_EQ(store.pageRecords(1, 100, 1).size(), 3u);
    sqlite3_trace_v2(store.database().handle(), 0, nullptr, nullptr);
    for (const std::string &sql : statements) {
        EXPECT_EQ(sql.find("count(*)"), std::string::npos) << sql;
        EXPECT_EQ(sql.find("typeof(SDATE)"), std::string::npos) << sql;
    }
}

TEST_F(RecordExporterTest, DatabaseExportReplacesAnExistingFile)
{
    fill(ThreeReadings);
    ASSERT_EQ(exporter.SaveDB(path("out.db")), 3);
    writeFile(path("notes.db"), "not a database at all");
    store.deleteAll();
    fill({ThreeReadings[1]});

    for (const char *name : {"out.db", "notes.db"}) {
        EXPECT_EQ(exporter.SaveDB(path(name)), 1) << name;
        SqliteDatabase copy;
        ASSERT_TRUE(copy.open(path(name)));
        SqliteStatement count = copy.prepare("SELECT count(*), max(UNIT) FROM Records;");
        ASSERT_EQ(count.step(), SqliteStatement::Step::Row) << name;
        EXPECT_EQ(count.columnInt(0), 1) << name;
        EXPECT_EQ(count.columnInt(1), 7) << name;
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(RecordExporterTest, DatabaseExportOfAnEmptyStoreHoldsTheEmptyTable)
{
    EXPECT_EQ(exporter.SaveDB(path("empty.db")), 0);
    SqliteDatabase copy;
    ASSERT_TRUE(copy.open(path("empty.db")));
    SqliteStatement count = copy.prepare("SELECT count(*) FROM Records;");
    ASSERT_EQ(count.step(), SqliteStatement::Step::Row);
    EXPECT_EQ(count.columnInt(0), 0);
}

TEST_F(RecordExporterTest, AWorkbookOfAnEmptyStoreIsNotWritten)
{
    EXPECT_EQ(exporter.Save(path("empty.xlsx")), 0);
    EXPECT_TRUE(folderEntries().isEmpty());

    writeFile(path("kept.xlsx"), "earlier export");
    EXPECT_EQ(exporter.Save(path("kept.xlsx")), 0);
    EXPECT_EQ(contents(path("kept.xlsx")), "earlier export");
    EXPECT_EQ(folderEntries(), QStringList{"kept.xlsx"});
    EXPECT_TRUE(messages.isEmpty());
}

// One row more than a worksheet takes below its header is refused with a
// reason before anything is written.
TEST_F(RecordExporterTest, AWorkbookRefusesMoreRowsThanASheetHolds)
{
    fill({ThreeReadings[0]});
    ASSERT_TRUE(store.database().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1048575) "
        "INSERT INTO SampleRecords SELECT s.* FROM SampleRecords AS s, n;"));
    ASSERT_EQ(store.GetRecordCount(), RecordExporter::MaxWorkbookRows + 1);

    EXPECT_EQ(exporter.Save(path("big.xlsx")), -1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("1048575")) << messages[0].toStdString();
    EXPECT_TRUE(folderEntries().isEmpty());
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

// A locale whose decimal mark is a comma, made from the system's locale
// sources when it is not installed; empty when neither works.
QByteArray commaLocale()
{
    static const QByteArray name = [] {
        const QByteArray wanted = "de_DE.UTF-8";
        const auto usable = [&wanted] {
            const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
            const bool made = std::setlocale(LC_NUMERIC, wanted.constData()) != nullptr;
            std::setlocale(LC_NUMERIC, previous.constData());
            return made;
        };
        if (usable())
            return wanted;
        static QTemporaryDir compiled;
        if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", compiled.filePath(wanted)}) < 0)
            return QByteArray();
        qputenv("LOCPATH", QFile::encodeName(compiled.path()));
        return usable() ? wanted : QByteArray();
    }();
    return name;
}

// Sets LC_NUMERIC for the life of the object, as a Qt program does from the
// user's environment at start.
class NumericLocale
{
public:
    explicit NumericLocale(const QByteArray &name) : mPrevious(std::setlocale(LC_NUMERIC, nullptr))
    {
        mSet = std::setlocale(LC_NUMERIC, name.constData()) != nullptr;
    }
    ~NumericLocale() { std::setlocale(LC_NUMERIC, mPrevious.constData()); }
    bool isSet() const { return mSet; }

private:
    QByteArray mPrevious;
    bool mSet = false;
};

// The workbook and the CSV export of one store, read back by openpyxl.
class WorkbookReadBack : public RecordExporterTest
{
protected:
    // Runs the reader; its output names every cell that differs.
    static std::string check(const QString &book, const QString &csv, const QStringList &about = {})
    {
        QStringList arguments{QStringLiteral(WORKBOOK_CHECK_SCRIPT), book, csv};
        for (const QString &item : about)
            arguments << "--about" << item;
        QProcess reader;
        reader.setProcessChannelMode(QProcess::MergedChannels);
        // Debian's interpreter, which has the python3-openpyxl package.
        reader.start("/usr/bin/python3", arguments);
        if (!reader.waitForFinished(120000))
            return "the reader did not finish: " + reader.errorString().toStdString();
        const std::string said = reader.readAll().toStdString();
        return reader.exitCode() == 0 ? std::string() : "exit " + std::to_string(reader.exitCode()) + "\n" + said;
    }

    // Every kind of row: both couplings and none, auto and manual range, the
    // micro and ohm signs, a value whose product has a binary artefact, an
    // overload, a negative zero, and an hour's gap halfway.
    void fillVaried(int rows)
    {
        const std::vector<Reading> kinds = {
            ThreeReadings[0], ThreeReadings[1], ThreeReadings[2],
            reading(0, 110130, 4, 5, 1.0, 0.01, 1),
            reading(2, 1, 3, 0, -1.0, 0.001, 2),
            reading(2, 0, 1, 1, -1.0, 0.001, 1),
            reading(0, 19999, 12, 4, 1.0, 1000.0, 5),
            reading(3, 9999, 10, 2, 1.0, 0.0001, 1),
        };
        for (int i = 0; i < rows; ++i) {
            const int gap = i >= rows / 2 ? 3600 : 0;
            ASSERT_TRUE(store.insertSample(kinds[std::size_t(i) % kinds.size()], Start.addSecs(i * 5 + gap)));
        }
    }
};

struct LocaleCase
{
    const char *name;
    bool comma;
    // With a progress callback the workbook is closed on a thread of its own.
    bool progress;
    RecordExporter::WorkbookCells cells;
};

class WorkbookUnderLocale : public WorkbookReadBack, public ::testing::WithParamInterface<LocaleCase> {};

// Every cell holds what the CSV export says, as a date-time, number or
// text, whatever decimal mark the user's locale has, whether the rows go
// straight into libxlsxwriter's file of rows or through its own calls.
TEST_P(WorkbookUnderLocale, ReadsBackAsTheCsvExport)
{
    const QByteArray locale = GetParam().comma ? commaLocale() : QByteArray("C");
    if (locale.isEmpty())
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    fillVaried(3000);
    state.RecordInterval = 5;
    if (GetParam().progress)
        exporter.setProgress([](std::int64_t, std::int64_t) { return true; });
    {
        const NumericLocale numbers(locale);
        ASSERT_TRUE(numbers.isSet());
        ASSERT_EQ(exporter.SaveXLSX(path("run.xlsx"), QString(), GetParam().cells), 3000);
    }
    ASSERT_EQ(exporter.Save(path("run.csv")), 3000);
    EXPECT_EQ(folderEntries(), (QStringList{"run.csv", "run.xlsx"}));
    EXPECT_EQ(check(path("run.xlsx"), path("run.csv"), {"Interval (s)=5", "Device=unknown"}), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, WorkbookUnderLocale,
                         ::testing::Values(LocaleCase{"C", false, false, RecordExporter::WorkbookCells::Fastest},
                                           LocaleCase{"decimal comma", true, false,
                                                      RecordExporter::WorkbookCells::Fastest},
                                           LocaleCase{"decimal comma with progress", true, true,
                                                      RecordExporter::WorkbookCells::Fastest},
                                           LocaleCase{"C public calls", false, false,
                                                      RecordExporter::WorkbookCells::Public},
                                           LocaleCase{"decimal comma public calls", true, false,
                                                      RecordExporter::WorkbookCells::Public}),
                         caseName<LocaleCase>);

// A restored journal tells the workbook its start, interval, device and
// program version; the rows give the end.
TEST_F(WorkbookReadBack, TheAboutSheetDescribesTheJournaledRecording)
{
    const QString journal = path("journal.db");
    {
        JournalHeader header;
        header.version = "7.7";
        header.started = QDateTime(Start.date(), Start.time().addSecs(-2), Qt::OffsetFromUTC, 3600);
        header.interval = 5;
        header.device = "/dev/ttyUSB7";
        RecordingJournal recording;
        ASSERT_TRUE(recording.createAt(journal, header));
        for (std::size_t i = 0; i < ThreeReadings.size(); ++i)
            ASSERT_TRUE(recording.append(ThreeReadings[i], Start.addSecs(int(i) * 5)));
        ASSERT_TRUE(recording.finish());
    }
    ASSERT_EQ(store.restoreFrom(journal), QString());

    ASSERT_EQ(exporter.Save(path("run.xlsx"), journal), 3);
    ASSERT_EQ(exporter.Save(path("run.csv"), journal), 3);
    EXPECT_EQ(check(path("run.xlsx"), path("run.csv"),
                    {"Start=2026-03-01 09:59:58", "End=2026-03-01 10:00:10", "Interval (s)=5",
                     "Device=/dev/ttyUSB7", "Program version=7.7"}),
              "");
}

struct CellsCase
{
    const char *name;
    RecordExporter::WorkbookCells cells;
};

class WorkbookCellsReadBack : public WorkbookReadBack, public ::testing::WithParamInterface<CellsCase> {};

INSTANTIATE_TEST_SUITE_P(Paths, WorkbookCellsReadBack,
                         ::testing::Values(CellsCase{"fastest", RecordExporter::WorkbookCells::Fastest},
                                           CellsCase{"public calls", RecordExporter::WorkbookCells::Public}),
                         caseName<CellsCase>);

// A date the store holds as some other text goes into the sheet as that
// text; a missing one leaves its cell empty, and the cells after an empty
// one stay in their columns.
TEST_P(WorkbookCellsReadBack, ADateThatIsNoDateKeepsItsTextAndTheCellsTheirColumns)
{
    fill(ThreeReadings);
    fill(ThreeReadings);
    const std::vector<std::pair<int, const char *>> dates = {
        {1, " <b>1 & 2</b> "}, {2, "tab\tand\nline\x07" "bell"}, {4, "\xC2\xB5" "s > ms"}};
    SqliteStatement update = store.database().prepare("UPDATE SampleRecords SET SDATE = ?1 WHERE rowid = ?2;");
    for (const auto &[row, text] : dates) {
        update.reset();
        ASSERT_TRUE(update.bindText(1, QString::fromUtf8(text)));
        ASSERT_TRUE(update.bindInt(2, row));
        ASSERT_EQ(update.step(), SqliteStatement::Step::Done);
    }
    ASSERT_TRUE(store.database().exec("UPDATE SampleRecords SET SDATE = NULL WHERE rowid = 3;"));
    ASSERT_EQ(exporter.SaveXLSX(path("odd.xlsx"), QString(), GetParam().cells), 6);

    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import sys, openpyxl\n"
                  "for row in openpyxl.load_workbook(sys.argv[1])['Records'].iter_rows(min_row=2, max_col=6):\n"
                  "    print(repr([cell.value for cell in row]))",
                  path("odd.xlsx")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(),
              "[' <b>1 & 2</b> ', None, -12.345, 'V=', 'DC', 'AUTO']\n"
              "['tab\\tand\\nline_x0007_bell', None, 1.2345, '\xC2\xB5" "A', 'AC', 'MAN']\n"
              "[None, None, 21.5, '\xC2\xB0" "C', None, None]\n"
              "['\xC2\xB5" "s > ms', None, -12.345, 'V=', 'DC', 'AUTO']\n"
              "[datetime.datetime(2026, 3, 1, 10, 0, 1), 0, 1.2345, '\xC2\xB5" "A', 'AC', 'MAN']\n"
              "[datetime.datetime(2026, 3, 1, 10, 0, 2), 1, 21.5, '\xC2\xB0" "C', None, None]\n");
}

// A VALUE cell holds the number and shows it with the decimals the meter's
// display showed, as the text files write it.
TEST_P(WorkbookCellsReadBack, ValueCellsShowTheDecimalsTheMeterShowed)
{
    fill(DisplayedReadings);
    ASSERT_EQ(exporter.SaveXLSX(path("shown.xlsx"), QString(), GetParam().cells), 4);

    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import sys, openpyxl\n"
                  "rows = list(openpyxl.load_workbook(sys.argv[1])['Records'].iter_rows())\n"
                  "at = [cell.value for cell in rows[0]].index('VALUE')\n"
                  "for row in rows[1:]:\n"
                  "    print(repr((row[at].value, row[at].number_format)))",
                  path("shown.xlsx")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(),
              "(1.5, '0.0000')\n(0.2, '0.0000')\n(-123.45, '0.00')\n(20000, '0')\n")
        << reader.readAllStandardError().toStdString();
}

// A resistance rising from 150 Ω to 268 Ω on the auto range, which goes
// from Ω to kΩ at 200 Ω, then the cable pulled for 22 s, an overload, and
// the switch turned to direct volts going negative: BASE VALUE holds ohms
// and volts, and the chart draws it in three series, one per stretch, so
// no line crosses the gap or joins the two quantities, under an axis named
// by base units and with its time labels below the plot.
TEST_F(WorkbookReadBack, TheChartDrawsBaseUnitsAndBreaksAtGapsAndQuantities)
{
    state.RecordInterval = 1;
    int second = 0;
    for (int ohms = 150; ohms <= 268; ohms += 2, ++second)
        ASSERT_TRUE(store.insertSample(ohms < 200 ? reading(0, ohms * 100, 4, 1, 1.0, 0.01, 1)
                                                  : reading(0, ohms * 10, 4, 2, 1.0, 0.0001, 1),
                                       Start.addSecs(second)));
    second += 22;
    ASSERT_TRUE(store.insertSample(reading(0, 2700, 4, 2, 1.0, 0.0001, 1), Start.addSecs(second++)));
    ASSERT_TRUE(store.insertSample(reading(0, 110130, 4, 2, 1.0, 0.0001, 1), Start.addSecs(second++)));
    ASSERT_TRUE(store.insertSample(reading(0, 2750, 4, 2, 1.0, 0.0001, 1), Start.addSecs(second++)));
    ASSERT_TRUE(store.insertSample(reading(2, 1500, 1, 2, -1.0, 0.001, 5), Start.addSecs(second++)));
    ASSERT_EQ(exporter.Save(path("auto.xlsx")), 64);
    ASSERT_EQ(exporter.Save(path("auto.csv")), 64);
    EXPECT_EQ(check(path("auto.xlsx"), path("auto.csv"), {"Interval (s)=1"}), "");

    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import re, sys, zipfile, openpyxl\n"
                  "base = [row[0].value for row in openpyxl.load_workbook(sys.argv[1])['Records']"
                  ".iter_rows(min_row=2, min_col=7, max_col=7)]\n"
                  "print(base[0], base[24], base[25], base[59], base[60], base[61], base[62], base[63])\n"
                  "chart = zipfile.ZipFile(sys.argv[1]).read('xl/charts/chart1.xml').decode()\n"
                  "print(re.findall(r'<c:f>(Records[^<]*)</c:f>', chart))\n"
                  "print(re.findall(r'<a:t>([^<]*)</a:t>', chart))\n"
                  "print(re.findall(r'<c:tickLblPos val=\"(\\w+)\"/>', chart))\n",
                  path("auto.xlsx")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAllStandardOutput().toStdString(),
              "150 198 200 268 270 None 275 -1.5\n"
              "['Records!$B$2:$B$61', 'Records!$G$2:$G$61', 'Records!$B$62:$B$64', "
              "'Records!$G$62:$G$64', 'Records!$B$65:$B$65', 'Records!$G$65:$G$65']\n"
              "['\xE2\x84\xA6, V=', 'sec', '\xE2\x84\xA6, V=']\n"
              "['low', 'nextTo']\n");
}

// The rows written straight into libxlsxwriter's file of rows and those
// written through its own calls read back as the same cells, value, type
// and number format, in every sheet, an empty row too.
TEST_F(WorkbookReadBack, BothWaysOfWritingGiveTheSameCells)
{
    fillVaried(400);
    ASSERT_TRUE(store.database().exec("UPDATE SampleRecords SET SDATE = ' odd & <date> ' WHERE rowid = 7;"));
    // A row without a single cell: no date, an overload, a range of no unit,
    // no coupling and no range mode.
    ASSERT_TRUE(store.database().exec(
        "UPDATE SampleRecords SET SDATE = NULL, UNIT = 4, RANGE = 9, DIGITS = 110130 WHERE rowid = 3;"));
    ASSERT_EQ(exporter.SaveXLSX(path("fast.xlsx"), QString(), RecordExporter::WorkbookCells::Fastest), 400);
    ASSERT_EQ(exporter.SaveXLSX(path("public.xlsx"), QString(), RecordExporter::WorkbookCells::Public), 400);

    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import sys, openpyxl\n"
                  "def cells(name):\n"
                  "    book = openpyxl.load_workbook(name)\n"
                  "    return [(sheet.title, sheet.max_row, sheet.max_column, sheet.auto_filter.ref,\n"
                  "             [[(c.value, c.data_type, c.number_format, c.font.b) for c in row]\n"
                  "              for row in sheet.iter_rows()])\n"
                  "            for sheet in book.worksheets]\n"
                  "fast, public = cells(sys.argv[1]), cells(sys.argv[2])\n"
                  "print(fast[0][1], fast[0][2], fast[0][3])\n"
                  "print('same' if fast == public else 'differ')\n",
                  path("fast.xlsx"), path("public.xlsx")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.readAll().toStdString(), "401 7 A1:G401\nsame\n");
}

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

TEST_F(RecordExporterTest, AMissingFolderCannotBeWritten)
{
    fill(ThreeReadings);
    const QString csv = path("missing/out.csv");
    const QString db = path("missing/out.db");
    EXPECT_EQ(exporter.Save(csv), -1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(exporter.Save(db), -1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Database error: ")) << messages[0].toStdString();
    EXPECT_GT(messages[0].size(), QString("Database error: ").size());
    EXPECT_EQ(RecordExporter::ResultMessage(-1, db, exporter.errorText()),
              "ERROR: Couldn't write file " + db + ": No such file or directory");
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(RecordExporterTest, AReadOnlyFolderKeepsItsFiles)
{
    fill(ThreeReadings);
    for (const char *name : {"kept.txt", "kept.csv", "kept.db", "kept.xlsx"})
        writeFile(path(name), "earlier export");
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(folder.path(), readOnly));
    QFile probe(path("probe"));
    if (probe.open(QIODevice::WriteOnly)) {
        probe.remove();
        QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner);
        GTEST_SKIP() << "this user may write into read-only folders";
    }

    for (const char *name : {"kept.txt", "kept.csv", "kept.db", "kept.xlsx"}) {
        EXPECT_EQ(exporter.Save(path(name)), -1) << name;
        EXPECT_EQ(contents(path(name)), "earlier export") << name;
    }
    QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner);
    EXPECT_EQ(folderEntries(), (QStringList{"kept.csv", "kept.db", "kept.txt", "kept.xlsx"}));
}

#ifdef Q_OS_LINUX
struct TargetCase
{
    const char *name;
    const char *extension;
    Written written;
};

// Every format treats the file it replaces alike.
class ExportTarget : public RecordExporterTest, public ::testing::WithParamInterface<TargetCase>
{
protected:
    QString file(const QString &base) const { return path(base + '.' + GetParam().extension); }

    static mode_t mode(const QString &file)
    {
        struct stat status{};
        if (stat(QFile::encodeName(file).constData(), &status) != 0)
            return 0;
        return status.st_mode & 07777;
    }

    static void setMode(const QString &file, mode_t mode)
    {
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), mode), 0);
    }
};

TEST_P(ExportTarget, ANewFileGetsTheModeOfTheUmask)
{
    fill(ThreeReadings);
    const mode_t previous = umask(027);
    const int result = exporter.Save(file("new"));
    umask(previous);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(mode(file("new")), mode_t{0640});
}

TEST_P(ExportTarget, AnExistingFileKeepsItsMode)
{
    fill(ThreeReadings);
    writeFile(file("kept"), "earlier export");
    setMode(file("kept"), 0604);
    EXPECT_EQ(exporter.Save(file("kept")), 3);
    EXPECT_EQ(kind(file("kept")), GetParam().written);
    EXPECT_EQ(mode(file("kept")), mode_t{0604});
}

// A file that grants no one write access is refused even to root, whom the
// file system would let write it.
TEST_P(ExportTarget, AReadOnlyFileIsRefused)
{
    fill(ThreeReadings);
    writeFile(file("locked"), "earlier export");
    setMode(file("locked"), 0444);
    EXPECT_EQ(exporter.Save(file("locked")), -1);
    EXPECT_EQ(contents(file("locked")), "earlier export");
    EXPECT_EQ(mode(file("locked")), mode_t{0444});
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(file("locked")).fileName()});
}

TEST_P(ExportTarget, ALinkIsWrittenThroughToItsFile)
{
    fill(ThreeReadings);
    ASSERT_TRUE(QDir(folder.path()).mkdir("real"));
    const QString real = QStringLiteral("real/data.") + GetParam().extension;
    writeFile(path(real), "earlier export");
    setMode(path(real), 0640);
    // Relative, as links usually are: it names the file from the link's folder.
    ASSERT_EQ(symlink(QFile::encodeName(real).constData(), QFile::encodeName(file("link")).constData()), 0);

    EXPECT_EQ(exporter.Save(file("link")), 3);
    EXPECT_EQ(QFileInfo(file("link")).symLinkTarget(), path(real));
    EXPECT_EQ(kind(path(real)), GetParam().written);
    EXPECT_EQ(mode(path(real)), mode_t{0640});
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(real).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportTarget,
                         ::testing::Values(TargetCase{"tab separated", "txt", Written::TabText},
                                           TargetCase{"CSV", "csv", Written::Csv},
                                           TargetCase{"database", "db", Written::Database},
                                           TargetCase{"workbook", "xlsx", Written::Workbook}),
                         caseName<TargetCase>);

// A small export stays in Qt's write buffer until the file is closed, so
// only the last write fails.
struct FailedWriteCase
{
    const char *name;
    const char *file;
    std::size_t rows;
    rlim_t limit;
    int expectedMessages;
};

class FailedWrite : public RecordExporterTest, public ::testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, ReportsFailureAndKeepsTheEarlierFile)
{
    const FailedWriteCase &c = GetParam();
    std::vector<Reading> many(c.rows, ThreeReadings[1]);
    fill(many);
    writeFile(path(c.file), "earlier export");

    int result = 0;
    {
        FileSizeLimit limit(c.limit);
        result = exporter.Save(path(c.file));
    }
    EXPECT_EQ(result, -1) << c.name;
    EXPECT_EQ(contents(path(c.file)), "earlier export") << c.name;
    EXPECT_EQ(folderEntries(), QStringList{c.file}) << c.name;
    ASSERT_EQ(messages.size(), c.expectedMessages) << c.name;
    // SQLite's text for the failed copy, not for a statement after it.
    for (const QString &message : messages)
        EXPECT_EQ(message, "DB Error: disk I/O error") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedWrite,
                         ::testing::Values(FailedWriteCase{"tab separated", "full.txt", 5000, 16 * 1024, 0},
                                           FailedWriteCase{"CSV", "full.csv", 5000, 16 * 1024, 0},
                                           FailedWriteCase{"database", "full.db", 5000, 16 * 1024, 1},
                                           FailedWriteCase{"small tab separated", "full.txt", 3, 40, 0},
                                           FailedWriteCase{"small CSV", "full.csv", 3, 40, 0},
                                           FailedWriteCase{"small database", "full.db", 3, 40, 1},
                                           FailedWriteCase{"workbook", "full.xlsx", 5000, 16 * 1024, 0},
                                           FailedWriteCase{"small workbook", "full.xlsx", 3, 40, 0}),
                         caseName<FailedWriteCase>);

struct ReasonCase
{
    const char *name;
    const char *file;
    rlim_t limit;  // RLIM_INFINITY for none
    const char *reason;
};

class FailureReason : public RecordExporterTest, public ::testing::WithParamInterface<ReasonCase> {};

// Each way an export can fail gives a reason without the file's name, for
// the message that names it.
TEST_P(FailureReason, SaysWhyTheFileCouldNotBeWritten)
{
    const ReasonCase &c = GetParam();
    fill(std::vector<Reading>(3, ThreeReadings[1]));
    ASSERT_TRUE(QDir(folder.path()).mkpath("folder.txt"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("folder.db"));
    ASSERT_TRUE(QDir(folder.path()).mkpath("folder.xlsx"));
    for (const char *extension : {"txt", "db", "xlsx"}) {
        const QString a = path(QStringLiteral("loop-a.") + extension);
        const QString b = path(QStringLiteral("loop-b.") + extension);
        ASSERT_EQ(symlink(QFile::encodeName(b).constData(), QFile::encodeName(a).constData()), 0);
        ASSERT_EQ(symlink(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()), 0);
    }

    int result = 0;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (c.limit != RLIM_INFINITY)
            limit = std::make_unique<FileSizeLimit>(c.limit);
        result = exporter.Save(path(c.file));
    }
    EXPECT_EQ(result, -1) << c.name;
    EXPECT_EQ(exporter.errorText().toStdString(), c.reason) << c.name;
    EXPECT_EQ(exporter.Save(path("fine.csv")), 3);
    EXPECT_TRUE(exporter.errorText().isEmpty()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailureReason,
    ::testing::Values(ReasonCase{"missing folder", "missing/out.txt", RLIM_INFINITY, "No such file or directory"},
                      ReasonCase{"missing folder of a database", "missing/out.db", RLIM_INFINITY,
                                 "No such file or directory"},
                      ReasonCase{"missing folder of a workbook", "missing/out.xlsx", RLIM_INFINITY,
                                 "No such file or directory"},
                      ReasonCase{"folder", "folder.txt", RLIM_INFINITY, "it is a folder"},
                      ReasonCase{"folder for a database", "folder.db", RLIM_INFINITY, "it is a folder"},
                      ReasonCase{"folder for a workbook", "folder.xlsx", RLIM_INFINITY, "it is a folder"},
                      ReasonCase{"link loop", "loop-a.txt", RLIM_INFINITY, "Too many levels of symbolic links"},
                      ReasonCase{"link loop of a database", "loop-a.db", RLIM_INFINITY,
                                 "Too many levels of symbolic links"},
                      ReasonCase{"link loop of a workbook", "loop-a.xlsx", RLIM_INFINITY,
                                 "Too many levels of symbolic links"},
                      ReasonCase{"full disk", "full.txt", 40, "File too large"},
                      ReasonCase{"full disk under a database", "full.db", 40, "disk I/O error"},
                      ReasonCase{"full disk under a workbook", "full.xlsx", 40, "File too large"}),
    caseName<ReasonCase>);

// libxlsxwriter's own calls do not look at the outcome of their writes
// either: a file of rows cut short by a full disk leaves the workbook
// without its last rows, which the count of rows read back finds.
TEST_F(RecordExporterTest, AWorkbookOfPublicCallsWithRowsCutShortIsNotKept)
{
    fill(std::vector<Reading>(5000, ThreeReadings[1]));
    writeFile(path("full.xlsx"), "earlier export");
    int result = 0;
    {
        FileSizeLimit limit(16 * 1024);
        result = exporter.SaveXLSX(path("full.xlsx"), QString(), RecordExporter::WorkbookCells::Public);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(contents(path("full.xlsx")), "earlier export");
    EXPECT_EQ(folderEntries(), QStringList{"full.xlsx"});
}

// The rows fit into libxlsxwriter's temporary file, but the worksheet part it
// assembles from them at the end does not; the library still says the
// workbook was written.
TEST_F(RecordExporterTest, AWorkbookCutShortWhileAssembledIsNotKept)
{
    fill(std::vector<Reading>(5000, ThreeReadings[1]));
    ASSERT_EQ(exporter.Save(path("whole.xlsx")), 5000);
    QProcess reader;
    reader.start("/usr/bin/python3", {"-c",
                                      "import sys, zipfile\n"
                                      "print(zipfile.ZipFile(sys.argv[1]).getinfo('xl/worksheets/sheet1.xml').file_size)",
                                      path("whole.xlsx")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const rlim_t sheetSize = reader.readAllStandardOutput().trimmed().toULongLong();
    ASSERT_GT(sheetSize, 100000u);
    writeFile(path("cut.xlsx"), "earlier export");

    int result = 0;
    {
        // Less than the part, more than its rows.
        FileSizeLimit limit(sheetSize - 50);
        result = exporter.Save(path("cut.xlsx"));
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(contents(path("cut.xlsx")), "earlier export");
    EXPECT_EQ(folderEntries(), (QStringList{"cut.xlsx", "whole.xlsx"}));
}
#endif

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

// A store of 200,000 rows, the size where an export takes long enough to
// be watched, exported to each format.
class LongExport : public RecordExporterTest, public ::testing::WithParamInterface<const char *>
{
protected:
    static constexpr std::int64_t Rows = 200000;

    void SetUp() override
    {
        RecordExporterTest::SetUp();
        ASSERT_TRUE(writeLargeRecording(store.database(), Rows));
    }
    QString target() const { return path(QStringLiteral("long.") + QLatin1String(GetParam())); }
};

TEST_P(LongExport, TellsItsProgressThroughout)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> told;
    exporter.setProgress([&](std::int64_t done, std::int64_t total) {
        told.emplace_back(done, total);
        return true;
    });
    ASSERT_EQ(exporter.Save(target()), Rows);
    // Every few thousand rows, rising to the end; a workbook counts a few
    // steps more for its closing.
    ASSERT_GE(told.size(), 20u);
    const std::int64_t total = told.front().second;
    EXPECT_GE(total, Rows);
    EXPECT_LE(total, Rows * 2);
    EXPECT_LT(told.front().first, total / 10);
    EXPECT_GT(told.back().first, total * 9 / 10);
    for (std::size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].second, total);
        EXPECT_LE(told[i].first, total);
        if (i > 0) {
            EXPECT_GE(told[i].first, told[i - 1].first);
        }
    }
}

TEST_P(LongExport, AStopLeavesTheEarlierFileAndNoTemporaryFile)
{
    const QByteArray earlier = "the earlier export\n";
    writeFile(target(), earlier);
    int reports = 0;
    exporter.setProgress([&](std::int64_t done, std::int64_t total) {
        ++reports;
        return done < total / 2;
    });
    EXPECT_EQ(exporter.Save(target()), RecordExporter::Cancelled);
    EXPECT_GT(reports, 2);
    EXPECT_EQ(contents(target()), earlier.toStdString());
    EXPECT_EQ(folderEntries(), QStringList{QFileInfo(target()).fileName()});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(RecordExporter::ResultMessage(RecordExporter::Cancelled, target()), QString());

    // The next export goes through.
    exporter.setProgress({});
    EXPECT_EQ(exporter.Save(target()), Rows);
}

INSTANTIATE_TEST_SUITE_P(Formats, LongExport, ::testing::Values("txt", "csv", "db", "xlsx"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
} // namespace metrolog
