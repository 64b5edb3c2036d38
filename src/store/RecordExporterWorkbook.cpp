#include "store/RecordExporter.h"

#include "files/AtomicFile.h"
#include "files/FileNameBytes.h"
#include "files/UnfinishedFiles.h"
#include "store/JournalFolder.h"
#include "store/RecordingState.h"
#include "store/SqliteStatement.h"
#include "store/WorkbookAboutSheet.h"
#include "store/WorkbookChartSheet.h"
#include "store/WorkbookCheck.h"
#include "store/WorkbookErrors.h"
#include "store/WorkbookEventsSheet.h"
#include "store/WorkbookFastRows.h"
#include "store/WorkbookRecordsSheet.h"

#include <QByteArray>

#include <xlsxwriter.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <future>
#include <locale.h>
#include <memory>
#include <optional>

namespace metrolog {

namespace {

constexpr const char *DateTimeFormat = "yyyy-mm-dd hh:mm:ss";
// The progress counts the rows, and a quarter as many steps more for the
// closing, which compresses the sheets into the file: about the share of
// the time it takes.
constexpr std::int64_t ClosingShare = 4;
// How often the progress is told while the closing runs.
constexpr std::chrono::milliseconds ClosingReports{40};

// libxlsxwriter writes its numbers with printf, which follows the locale:
// under a locale with a decimal comma a value would go into the file as
// "12,345", which no spreadsheet reads as a number. The workbook is
// therefore written with the C locale's numbers, in this thread only.
class CNumbers
{
public:
    CNumbers()
    {
        const locale_t current = duplocale(LC_GLOBAL_LOCALE);
        if (current == static_cast<locale_t>(0))
            return;
        mLocale = newlocale(LC_NUMERIC_MASK, "C", current);
        if (mLocale == static_cast<locale_t>(0))
            freelocale(current);
        else
            mPrevious = uselocale(mLocale);
    }
    ~CNumbers()
    {
        if (mLocale == static_cast<locale_t>(0))
            return;
        uselocale(mPrevious);
        freelocale(mLocale);
    }
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t mLocale = static_cast<locale_t>(0);
    locale_t mPrevious = static_cast<locale_t>(0);
};

// libxlsxwriter's own temporary files go into a folder of their own
// beside the workbook: that folder has room for the workbook, where /tmp
// may be a small memory file system, and a stop signal removes it with
// every file in it. The library makes each file by name and unlinks it
// only just after, so a signal in between would otherwise leave it beside
// the user's file. Declared before the workbook, so removed after it.
class ScratchFolder
{
public:
    explicit ScratchFolder(const QByteArray &beside) : mPath(beside + ".XXXXXX")
    {
        mMade = UnfinishedFiles::createFolder(mPath, mPlace);
    }
    ~ScratchFolder()
    {
        if (mMade)
            UnfinishedFiles::removeFolder(mPath, mPlace);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool made() const { return mMade; }
    char *path() { return mPath.data(); }

private:
    QByteArray mPath;
    int mPlace = -1;
    bool mMade = false;
};

struct FreeWorkbook
{
    void operator()(lxw_workbook *book) const { lxw_workbook_free(book); }
};
using Workbook = std::unique_ptr<lxw_workbook, FreeWorkbook>;

} // namespace

int RecordExporter::SaveXLSX(const QString &file, const QString &journal, WorkbookCells cells)
{
    mError.clear();
    const std::int64_t count = rowCount();
    if (count < 0)
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    // Unlike a text file, a workbook has no header-only form worth keeping.
    if (count == 0)
        return 0;
    if (count > MaxWorkbookRows) {
        mReporter(QStringLiteral("A workbook holds at most %1 rows, this recording has %2; "
                                 "export it as .csv, .txt or .db instead.")
                      .arg(MaxWorkbookRows)
                      .arg(count));
        return failed(QStringLiteral("a workbook holds at most %1 rows").arg(MaxWorkbookRows));
    }

    AtomicFile out(file);
    if (!out.open())
        return failed(out.reason());
    // libxlsxwriter does not say why a write failed; errno does, when one
    // did.
    errno = 0;
    const QString unfinished = QStringLiteral("the workbook could not be written completely");
    // libxlsxwriter writes the finished workbook into the empty temporary
    // file when it is closed.
    const QByteArray temporary = fileNameBytes(out.temporaryPath());
    ScratchFolder scratch(temporary);
    if (!scratch.made())
        return failed(systemReason(unfinished));
    const CNumbers cNumbers;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = scratch.path();
    Workbook book(workbook_new_opt(temporary.constData(), &options));
    if (!book)
        return failed(systemReason(unfinished));

    lxw_worksheet *records = workbook_add_worksheet(book.get(), WorkbookRecordsSheet::Name);
    lxw_chartsheet *chartSheet = workbook_add_chartsheet(book.get(), "Chart");
    lxw_worksheet *about = workbook_add_worksheet(book.get(), "About");
    // A recording without events exports as it always did.
    const std::vector<RecordingEvent> events = recordingEvents();
    lxw_worksheet *eventsSheet = events.empty() ? nullptr : workbook_add_worksheet(book.get(), "Events");
    lxw_format *bold = workbook_add_format(book.get());
    lxw_format *dateTime = workbook_add_format(book.get());
    lxw_chart *chart = workbook_add_chart(book.get(), LXW_CHART_SCATTER_STRAIGHT);
    if (!records || !chartSheet || !about || !bold || !dateTime || !chart || (!events.empty() && !eventsSheet))
        return failed(systemReason(unfinished));
    format_set_bold(bold);
    format_set_num_format(dateTime, DateTimeFormat);

    WorkbookRecordsSheet recordsSheet(book.get(), records, bold, dateTime);
    if (!recordsSheet.writeHeader())
        return failed(systemReason(unfinished));
    const std::optional<JournalSummary> journaled =
        journal.isEmpty() ? std::nullopt : JournalFolder::read(journal);
    const std::int32_t interval = journaled ? journaled->interval : mState.RecordInterval;
    // The rows in insertion order, as the text exports write them, so that
    // row N of the sheet is line N of a CSV export of the same store.
    SqliteStatement select = selectRows();
    if (!select.isValid())
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    const std::int64_t total = count + count / ClosingShare;
    switch (recordsSheet.writeRows(select, count, interval, mState.MaxCounts, cells == WorkbookCells::Fastest,
                                   [&](std::int64_t rows) { return goesOn(rows, total); })) {
    case WorkbookRecordsSheet::Outcome::Cancelled:
        return Cancelled;
    case WorkbookRecordsSheet::Outcome::Unreadable:
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    case WorkbookRecordsSheet::Outcome::Unwritten:
        return failed(systemReason(unfinished));
    case WorkbookRecordsSheet::Outcome::Written:
        break;
    }
    const WorkbookRecordsSheet::Summary &summary = recordsSheet.summary();
    const std::int64_t rows = summary.rows;
    if (rows == 0)
        return 0;
    WorkbookErrors errors;
    if (!recordsSheet.finish(errors))
        return failed(systemReason(unfinished));
    if (!writeWorkbookChartSheet(chartSheet, chart, summary, errors))
        return failed(systemReason(unfinished));
    const std::int64_t aboutRows =
        writeWorkbookAboutSheet(about, bold, dateTime, summary, journaled, interval, errors);
    const std::int64_t eventRows =
        eventsSheet ? writeWorkbookEventsSheet(eventsSheet, bold, dateTime, events, errors) : 0;
    if (errors.failed())
        return failed(systemReason(unfinished));
    // The bytes of rows are known only where the file of rows can be looked
    // at; the rows are counted either way.
    SheetDataSize recordsPart{"xl/worksheets/sheet1.xml", 1 + recordsSheet.rowsInSheet()};
    SheetDataSize aboutPart{"xl/worksheets/sheet2.xml", aboutRows};
    if (recordsSheet.fast()) {
        recordsPart.bytes = recordsSheet.rowBytes();
        aboutPart.bytes = WorkbookFastRows::rowBytes(about);
        if (aboutPart.bytes < 0)
            return failed(systemReason(unfinished));
    }

    // The closing tells nothing while it compresses the sheets, a second
    // at a million rows, so it runs on a thread of its own while this one
    // goes on telling the progress; it cannot be stopped halfway. It uses
    // nothing of the store. workbook_close frees the workbook whether or
    // not it could write it.
    const QString temporaryPath = out.temporaryPath();
    std::vector<SheetDataSize> parts{recordsPart, aboutPart};
    if (eventsSheet)
        parts.push_back(SheetDataSize{"xl/worksheets/sheet3.xml", eventRows});
    auto closing = [book = std::move(book), temporaryPath, parts]() mutable {
        const CNumbers threadNumbers;
        return workbook_close(book.release()) == LXW_NO_ERROR && workbookIsWhole(temporaryPath, parts);
    };
    bool stopped = false;
    bool closed = false;
    if (mProgress) {
        std::future<bool> closer = std::async(std::launch::async, std::move(closing));
        while (closer.wait_for(ClosingReports) != std::future_status::ready)
            stopped = !mProgress(rows, total) || stopped;
        closed = closer.get();
        stopped = !mProgress(total, total) || stopped;
    } else {
        closed = closing();
    }
    if (stopped)
        return Cancelled;
    if (!closed)
        return failed(systemReason(unfinished));
    if (!out.commit())
        return failed(out.reason());
    return static_cast<int>(rows);
}

} // namespace metrolog
