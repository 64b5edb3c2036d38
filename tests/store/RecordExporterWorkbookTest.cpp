#include "CaseName.h"
#include "FileContents.h"
#include "RecordExporterFixture.h"
#include "Readings.h"
#include "store/RecordExporter.h"
#include "store/RecordingJournal.h"
#include "store/SqliteStatement.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace metrolog {
namespace {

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

} // namespace
} // namespace metrolog
