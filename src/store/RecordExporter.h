#pragma once

#include "store/ProgressCallback.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <functional>
#include <vector>

namespace metrolog {

class RecordStore;
class RecordingFile;
class SqliteStatement;
struct SampleRecord;
struct RecordingEvent;
struct RecordingState;

// Writes every row of the store (or of a recording file, read as it goes)
// to a file the user chose: tab-separated
// text, CSV ("DATE;ACDC;VALUE;UNIT;AUTO"), an SQLite database with the
// table Records or an Excel workbook. Every format replaces its target alike (AtomicFile): under a
// temporary name beside it, renamed over it only when complete and on disk,
// so a failed export leaves neither a partial file nor a damaged earlier
// one. A link is written through, a replaced file keeps its mode and a
// read-only file or one that is not a regular file is refused.
//
// Saving, once the user chose the file:
//   const int written = exporter.Save(file, journal);
//   show(RecordExporter::ResultMessage(written, file, exporter.errorText()))
class RecordExporter
{
public:
    // Receives the messages raised during an export ("Database error: ...",
    // "DB Error: ..."), which the window shows in a message box before the
    // result message.
    using Reporter = std::function<void(const QString &message)>;

    enum class Format { None, Text, Csv, Database, Workbook };
    // The format Save() chooses for a file name.
    static Format FormatOf(const QString &file);

    // The store and the state must outlive the exporter. The text exports
    // write "OL" as the VALUE of a sample over the state's MaxCounts, read
    // at each export so that it is the window's limit.
    RecordExporter(RecordStore &store, const RecordingState &state, Reporter reporter);
    // Exports the rows of a recording file instead, read from the file as
    // they are written, so that memory does not grow with the recording;
    // the output is that of the store the file would restore into. The
    // file must stay open while the exporter is used.
    RecordExporter(RecordingFile &file, const RecordingState &state, Reporter reporter);

    // Told how far each export from now on has come, in rows, every few
    // thousand rows. The database export tells it from within SQLite, so
    // it must not use the store. When it stops an export, the export gives
    // Cancelled and leaves the target as it was, with no temporary file.
    void setProgress(ProgressCallback progress) { mProgress = std::move(progress); }
    // The result of an export the progress callback stopped.
    static constexpr int Cancelled = -2;

    // The most rows a workbook takes: a worksheet's rows less the header.
    static constexpr std::int32_t MaxWorkbookRows = 1048575;

    // Exports by the last characters of the file name, ignoring letter
    // case and not needing a dot: "txt" tab-separated text, else "db" a
    // database, else "csv" CSV, else "xlsx" a workbook; any other name
    // writes nothing and gives 0. `journal` is the recording's journal file,
    // if any, which the workbook describes on its sheet About.
    int Save(const QString &file, const QString &journal = QString());

    // Text export, one line per row in insertion order after a header
    // line, UTF-8 with "\n" line ends; format 2 is CSV, any other
    // tab-separated text (the window passes 1). Returns the number of rows
    // written, 0 for an empty store (the file then holds the header line),
    // -1 when the file could not be written completely and Cancelled.
    int SaveTXT(int format, const QString &file);

    // Database export into a new file holding the table Records, and the
    // table Events when the recording has events (an existing file is
    // replaced, not added to). Returns as SaveTXT; a file
    // that cannot be created is reported as "Database error: " + text, a
    // failed copy of the rows as "DB Error: " + text, both then giving -1.
    int SaveDB(const QString &file);

    // Excel workbook of three sheets (four with Events), written by libxlsxwriter in its
    // constant-memory mode (a row at a time, through temporary files in a
    // folder of their own beside the target, which a stop signal removes):
    // - Records: DATE (a date-time cell), SECONDS since the first sample,
    //   VALUE (a number, as the text exports write it to the last digit),
    //   UNIT, ACDC, AUTO (texts as in the text exports), under a bold header
    //   row that stays in view, with an autofilter. An overload leaves VALUE
    //   empty: the text exports' "OL" would be drawn as zero by the chart,
    //   an empty cell leaves a gap there as in the program's own charts.
    // - Chart: a scatter chart with straight lines of VALUE over SECONDS,
    //   drawn by the spreadsheet from the cells of Records.
    // - About: start and end, samples, overloads, interval, device and
    //   program version; start, interval, device and version come from the
    //   journal when one is given and readable, else from the rows, the
    //   state's RecordInterval and this program; then the statistics of
    //   the whole recording, its gaps and per quantity what metrolog-cli
    //   stats prints, found while the rows are written.
    // - Events, only when the recording has events: DATE (a date-time cell),
    //   SECONDS, KIND and TEXT of each, under a bold header row.
    // The finished file is read back before it replaces the target, since
    // libxlsxwriter does not notice every failed write of its own.
    // Returns as SaveTXT, except that an empty store writes nothing, and a
    // store of more than MaxWorkbookRows rows is reported and gives -1.
    // `cells` Public writes every cell through libxlsxwriter's own calls,
    // the way a build or library the fast rows do not allow does (tests
    // compare the two).
    enum class WorkbookCells { Fastest, Public };
    int SaveXLSX(const QString &file, const QString &journal = QString(),
                 WorkbookCells cells = WorkbookCells::Fastest);

    // The header line and the line of one row of the text export (format as
    // SaveTXT's, row with its ACDC), each with its "\n": what a recorder
    // streaming rows as they are taken writes, line for line as SaveTXT.
    static QByteArray TextHeader(int format);
    static QByteArray TextLine(int format, const SampleRecord &row, std::int32_t maxCounts);

    // Why the last export gave -1, without the file's name ("No such file
    // or directory", "it is a folder", SQLite's "database or disk is
    // full"); empty after one that did not fail.
    QString errorText() const { return mError; }

    // The message shown after an export with the given result, none for
    // Cancelled: a success names the file by its last path component, a
    // failure by the path it was given, followed by `reason` (errorText())
    // when there is one.
    static QString ResultMessage(int result, const QString &file, const QString &reason = QString());

private:
    // Keeps the reason of a failure and gives -1, the failed result.
    int failed(const QString &reason);
    // The system's text for the last failed call, for the writes whose
    // failure shows only later (libxlsxwriter's); fallback when there is
    // none.
    static QString systemReason(const QString &fallback);
    // Whether the export goes on after `rows` of `total`: true between
    // reports and without a progress callback.
    bool goesOn(std::int64_t rows, std::int64_t total) const;
    // The rows to export in their order, with the columns of
    // RecordStore::SelectAllSql; their number, -1 when unreadable; why a
    // read of them failed.
    SqliteStatement selectRows();
    std::int64_t rowCount();
    QString readError() const;
    // The recording's events, from the store or the file.
    std::vector<RecordingEvent> recordingEvents();
    // Adds the table Events with `events` to the new database at `path`
    // when there are any; false when that failed (reported).
    bool addEvents(const QString &path, const std::vector<RecordingEvent> &events);
    // The database export's copy of the file's rows into the new database
    // at `path`; the rows copied, -1 when it failed (reported) and
    // Cancelled.
    int copyFileRows(const QString &path);

    RecordStore *mStore = nullptr;
    RecordingFile *mFile = nullptr;
    const RecordingState &mState;
    Reporter mReporter;
    QString mError;
    ProgressCallback mProgress;
};

} // namespace metrolog
