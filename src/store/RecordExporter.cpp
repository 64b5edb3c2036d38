/*
 * Exports the recording, from the store or from a recording file, as tab-separated text, semicolon
 * CSV or an SQLite database; the format is chosen by how the file name ends. Output is written
 * through AtomicFile into a temporary file that replaces the target only at commit, so a failed or
 * cancelled export leaves the target as it was. Each save returns the number of rows written, 0
 * when nothing was written, -1 with the reason kept in mError by failed(), or Cancelled. A
 * database export first creates an empty Records table in the temporary file. Rows then go across
 * through an attached database on the store's connection, or through a staging table for a file,
 * and the recording's events are added last.
 */
#include "store/RecordExporter.h"

#include "files/AtomicFile.h"
#include "files/FileNameBytes.h"
#include "meter/MeasurementTexts.h"
#include "store/RecordStore.h"
#include "store/RecordingFile.h"
#include "store/RecordingState.h"
#include "store/RowTexts.h"
#include "store/SampleRecord.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QByteArray>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace metrolog {

namespace {

// CopySql and CopyStagedSql both fill this table with SELECT *, so its column order must match
// theirs.
constexpr const char *CreateRecordsSql =
    "CREATE TABLE Records (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, UNIT INT, "
    "RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);";
constexpr const char *AttachSql = "ATTACH DATABASE ?1 AS export;";
constexpr const char *DetachSql = "DETACH DATABASE export;";
// The two tables have the same columns, so SQLite copies each record as it
// stands without decoding it. ID is NULL in every stored row and so stays
// NULL in Records.
constexpr const char *CopySql = "INSERT INTO export.Records SELECT * FROM main.SampleRecords;";
// A file's rows reach Records as the store's would: through a table
// declared as the store's, which gives each value the same type, and from
// there in the same one copy, which lays out the pages of the new file
// alike. The table is temporary, on disk, so memory stays the same at any
// length, and without a rollback journal, which would protect nothing (a
// failed export throws the file away) and cost a third of the time.
constexpr const char *CreateStagingSql =
    "PRAGMA temp_store=FILE; PRAGMA temp.journal_mode=OFF; "
    "CREATE TEMP TABLE Staging (ID INT PRIMARY KEY, SDATE Date, ACDC INT, DIGITS INT, "
    "UNIT INT, RANGE INT, SIGN Number, MULTIPLY Number, AUTO INT);";
// There is one parameter for each of the SampleColumns columns of the selected rows.
constexpr const char *StageSql = "INSERT INTO temp.Staging VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9);";
constexpr const char *CopyStagedSql = "INSERT INTO main.Records SELECT * FROM temp.Staging;";
constexpr int SampleColumns = 9;

// Lines are gathered and written in blocks of about this size.
constexpr int WriteBlock = 64 * 1024;
// Rows between two reports of the progress: a few milliseconds' work.
constexpr std::int64_t ProgressRows = 4096;

} // namespace

RecordExporter::RecordExporter(RecordStore &store, const RecordingState &state, Reporter reporter)
    : mStore(&store), mState(state), mReporter(std::move(reporter))
{
}

// selectRows, rowCount, readError and recordingEvents read from the file whenever mFile is set,
// and from the store otherwise.
RecordExporter::RecordExporter(RecordingFile &file, const RecordingState &state, Reporter reporter)
    : mFile(&file), mState(state), mReporter(std::move(reporter))
{
}

SqliteStatement RecordExporter::selectRows()
{
    return mFile ? mFile->selectRows() : mStore->database().prepare(RecordStore::SelectAllSql);
}

std::int64_t RecordExporter::rowCount()
{
    return mFile ? mFile->rowCount() : mStore->GetRecordCount();
}

QString RecordExporter::readError() const
{
    return mFile ? mFile->errorText() : mStore->errorText();
}

// Only the ending is compared, with no dot and any case: "report.TXT" gives Text, and so would a
// name ending in "mydb".
RecordExporter::Format RecordExporter::FormatOf(const QString &file)
{
    if (file.endsWith(QLatin1String("txt"), Qt::CaseInsensitive))
        return Format::Text;
    if (file.endsWith(QLatin1String("db"), Qt::CaseInsensitive))
        return Format::Database;
    if (file.endsWith(QLatin1String("csv"), Qt::CaseInsensitive))
        return Format::Csv;
    if (file.endsWith(QLatin1String("xlsx"), Qt::CaseInsensitive))
        return Format::Workbook;
    return Format::None;
}

// Format 1 writes tab-separated text and format 2 writes semicolon CSV. An unknown ending returns
// 0 and writes nothing.
int RecordExporter::Save(const QString &file, const QString &journal)
{
    mError.clear();
    switch (FormatOf(file)) {
    case Format::Text: return SaveTXT(1, file);
    case Format::Database: return SaveDB(file);
    case Format::Csv: return SaveTXT(2, file);
    case Format::Workbook: return SaveXLSX(file, journal);
    case Format::None: break;
    }
    return 0;
}

bool RecordExporter::goesOn(std::int64_t rows, std::int64_t total) const
{
    // mProgress is asked only at multiples of ProgressRows, row 0 included. At 4096 rows it is
    // asked; at 4097 it is not.
    return !mProgress || rows % ProgressRows != 0 || mProgress(rows, total);
}

int RecordExporter::SaveTXT(int format, const QString &file)
{
    mError.clear();
    const char separator = format == 2 ? ';' : '\t';
    AtomicFile out(file);
    if (!out.open())
        return failed(out.reason());

    QByteArray block = TextHeader(format);
    // A block is written only once a line takes it to WriteBlock or more, so it can grow a little
    // past that size.
    block.reserve(WriteBlock + 256);

    int rows = 0;
    // Rows are counted only when there is progress to report.
    const std::int64_t total = mProgress ? rowCount() : 0;
    SqliteStatement select = selectRows();
    if (select.isValid()) {
        RowTexts texts;
        SqliteStatement::Step step;
        while ((step = select.step()) == SqliteStatement::Step::Row) {
            // Returning without commit leaves the target untouched.
            if (!goesOn(rows, total))
                return Cancelled;
            const int acdc = select.columnInt(RecordStore::ColumnACDC);
            const int status = select.columnInt(RecordStore::ColumnAUTO);
            const int unit = select.columnInt(RecordStore::ColumnUNIT);
            const int range = select.columnInt(RecordStore::ColumnRANGE);
            SampleRecord sample;
            sample.DIGITS = select.columnInt(RecordStore::ColumnDIGITS);
            sample.SIGN = select.columnDouble(RecordStore::ColumnSIGN);
            sample.MULTIPLY = select.columnDouble(RecordStore::ColumnMULTIPLY);
            int dateSize = 0;
            const char *date = select.columnUtf8(RecordStore::ColumnSDATE, &dateSize);
            // The date is copied as the stored bytes, without being parsed.
            block.append(date, dateSize);
            block += separator;
            block += texts.acdc(acdc);
            block += separator;
            block += sample.valueText(mState.MaxCounts).toUtf8();
            block += separator;
            block += texts.unit(unit, range, status);
            block += separator;
            block += texts.autoText(status);
            block += '\n';
            ++rows;
            if (block.size() >= WriteBlock) {
                if (!out.write(block))
                    return failed(out.reason());
                block.clear();
            }
        }
        // A read that breaks off would leave rows out of the file.
        if (step == SqliteStatement::Step::Error)
            return failed(QStringLiteral("the recording could not be read: ") + readError());
    }
    // This writes the last, partly filled block; when there are no rows, it is just the header.
    if (!out.write(block) || !out.commit())
        return failed(out.reason());
    return rows;
}

int RecordExporter::SaveDB(const QString &file)
{
    mError.clear();
    // SQLite builds the database in the empty temporary file.
    AtomicFile out(file);
    if (!out.open()) {
        // Errors are both reported through mReporter and kept in mError.
        mReporter(QStringLiteral("Database error: ") + out.errorString());
        return failed(out.reason());
    }

    {
        SqliteDatabase created;
        if (!created.open(out.temporaryPath())) {
            const QString why = created.errorText();
            mReporter(QStringLiteral("Database error: ") + why);
            return failed(why);
        }
        // A failed export throws the whole file away, so a rollback journal
        // would protect nothing; a stopped one would leave it behind.
        created.exec("PRAGMA journal_mode=OFF;");
        if (!created.exec(CreateRecordsSql)) {
            const QString why = created.errorText();
            mReporter(QStringLiteral("DB Error: ") + why);
            return failed(why);
        }
        // This connection is closed before the file is attached to, or opened by, another
        // connection.
        if (!created.close())
            return failed(QStringLiteral("the new database could not be closed"));
    }

    const std::vector<RecordingEvent> events = recordingEvents();
    if (mFile) {
        // When the source is a file, its rows are copied on a connection of their own. A result
        // below 0 is returned as it is.
        const int rows = copyFileRows(out.temporaryPath());
        if (rows < 0)
            return rows;
        if (!addEvents(out.temporaryPath(), events))
            return -1;
        if (!out.commit())
            return failed(out.reason());
        return rows;
    }

    // The rows go across in one statement on the store's own connection.
    SqliteDatabase &store = mStore->database();
    SqliteStatement attach = store.prepare(AttachSql);
    attach.bindTextBytes(1, fileNameBytes(out.temporaryPath()));
    if (attach.step() != SqliteStatement::Step::Done) {
        const QString why = store.errorText();
        mReporter(QStringLiteral("Database error: ") + why);
        return failed(why);
    }
    attach = SqliteStatement();
    // A failed export throws the whole file away, so a rollback journal
    // would protect nothing.
    store.exec("PRAGMA export.journal_mode=OFF;");
    std::int64_t written = 0;
    QString copyError;
    bool stopped = false;
    ProgressCallback copyProgress;
    if (mProgress) {
        // The wrapper notes whether the user stopped the copy, so that a cancel can be told apart
        // from a failure once exportRows returns.
        copyProgress = [this, &stopped](std::int64_t done, std::int64_t total) {
            stopped = !mProgress(done, total);
            return !stopped;
        };
    }
    const bool copied = mStore->exportRows(CopySql, written, copyError, copyProgress);
    const int rows = static_cast<int>(written);
    // When the user stopped the copy, no error is reported.
    if (!copied && !stopped)
        mReporter(QStringLiteral("DB Error: ") + copyError);
    // The detach runs whatever the copy's outcome, so the store's connection never keeps the
    // export file attached.
    const bool detached = store.exec(DetachSql);
    if (stopped)
        return Cancelled;
    if (!copied)
        return failed(copyError);
    if (!detached)
        return failed(store.errorText());
    if (!addEvents(out.temporaryPath(), events))
        return -1;

    // The user agreed to replace an existing file in the save dialog.
    if (!out.commit())
        return failed(out.reason());
    return rows;
}

std::vector<RecordingEvent> RecordExporter::recordingEvents()
{
    return mFile ? mFile->events() : mStore->events();
}

bool RecordExporter::addEvents(const QString &path, const std::vector<RecordingEvent> &events)
{
    // When there are no events, the file gets no events table.
    if (events.empty())
        return true;
    SqliteDatabase target;
    SqliteStatement insert;
    // Each step runs only if the one before it succeeded. Otherwise insert stays invalid and
    // nothing is written.
    if (target.openExisting(path) && target.exec("PRAGMA journal_mode=OFF;")
        && target.exec(RecordingEventSql::CreateTable) && target.exec("BEGIN;"))
        insert = target.prepare(RecordingEventSql::Insert);
    bool written = insert.isValid();
    // The loop stops at the first insert that fails.
    for (std::size_t i = 0; written && i < events.size(); ++i) {
        insert.reset();
        bindEvent(insert, events[i]);
        written = insert.step() == SqliteStatement::Step::Done;
    }
    // The statement is released before COMMIT. COMMIT is skipped once any step has failed.
    insert = SqliteStatement();
    written = written && target.exec("COMMIT;");
    if (!written) {
        const QString why = target.errorText();
        mReporter(QStringLiteral("DB Error: ") + why);
        // The -1 from failed() is dropped; only mError is wanted here.
        failed(why);
        return false;
    }
    if (!target.close()) {
        failed(QStringLiteral("the new database could not be closed"));
        return false;
    }
    return true;
}

int RecordExporter::copyFileRows(const QString &path)
{
    SqliteDatabase target;
    if (!target.openExisting(path)) {
        const QString why = target.errorText();
        mReporter(QStringLiteral("Database error: ") + why);
        return failed(why);
    }
    target.exec("PRAGMA journal_mode=OFF;");
    SqliteStatement stage;
    // Staging and all of its rows live inside one transaction, which ends at COMMIT after the copy
    // into Records.
    if (target.exec(CreateStagingSql) && target.exec("BEGIN;"))
        stage = target.prepare(StageSql);
    if (!stage.isValid()) {
        const QString why = target.errorText();
        mReporter(QStringLiteral("DB Error: ") + why);
        return failed(why);
    }
    SqliteStatement select = selectRows();
    if (!select.isValid())
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    const std::int64_t total = mProgress ? rowCount() : 0;
    int rows = 0;
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row) {
        if (!goesOn(rows, total))
            return Cancelled;
        stage.reset();
        // Each of the nine values is bound as it was read. Parameters count from 1 and columns
        // from 0, hence the column + 1.
        for (int column = 0; column < SampleColumns; ++column)
            stage.bindColumn(column + 1, select, column);
        if (stage.step() != SqliteStatement::Step::Done) {
            const QString why = target.errorText();
            mReporter(QStringLiteral("DB Error: ") + why);
            return failed(why);
        }
        ++rows;
    }
    // A read that breaks off would leave rows out of the file.
    if (step == SqliteStatement::Step::Error)
        return failed(QStringLiteral("the recording could not be read: ") + readError());
    // The staging statement is released before the single copy into Records and the COMMIT.
    stage = SqliteStatement();
    if (!target.exec(CopyStagedSql) || !target.exec("COMMIT;")) {
        const QString why = target.errorText();
        mReporter(QStringLiteral("DB Error: ") + why);
        return failed(why);
    }
    if (!target.close())
        return failed(QStringLiteral("the new database could not be closed"));
    return rows;
}

// Format 2 gives "DATE;ACDC;VALUE;UNIT;AUTO" followed by a newline; any other format separates the
// names with tabs.
QByteArray RecordExporter::TextHeader(int format)
{
    const char separator = format == 2 ? ';' : '\t';
    QByteArray header;
    for (const char *name : {"DATE", "ACDC", "VALUE", "UNIT", "AUTO"}) {
        if (!header.isEmpty())
            header += separator;
        header += name;
    }
    return header + '\n';
}

// This gives the same layout as a SaveTXT line, built from a decoded SampleRecord with the Get…txt
// texts instead of RowTexts.
QByteArray RecordExporter::TextLine(int format, const SampleRecord &row, std::int32_t maxCounts)
{
    const char separator = format == 2 ? ';' : '\t';
    QByteArray line = row.SDATE.toUtf8();
    line += separator;
    line += GetACDCtxt(row.ACDC).toUtf8();
    line += separator;
    line += row.valueText(maxCounts).toUtf8();
    line += separator;
    line += GetUNITtxt(row.UNIT, row.RANGE, row.AUTO).toUtf8();
    line += separator;
    line += GetAUTOtxt(row.AUTO).toUtf8();
    return line + '\n';
}

// Cancelled gives no message. A result of 1 gives "1 data record written to" and the name, 0 gives
// the no-records error, and a negative result gives the whole path with the reason if there is
// one.
QString RecordExporter::ResultMessage(int result, const QString &file, const QString &reason)
{
    if (result == Cancelled)
        return QString();
    const QString name = QFileInfo(file).fileName();
    if (result > 0)
        return QString::number(result)
            + (result == 1 ? QStringLiteral(" data record written to ") : QStringLiteral(" data records written to "))
            + name;
    if (result == 0)
        return QStringLiteral("ERROR: No data records to be written to ") + name;
    // The whole path: the folder may be what is wrong.
    const QString failed = QStringLiteral("ERROR: Couldn't write file ") + file;
    return reason.isEmpty() ? failed : failed + QStringLiteral(": ") + reason;
}

int RecordExporter::failed(const QString &reason)
{
    mError = reason;
    return -1;
}

QString RecordExporter::systemReason(const QString &fallback)
{
    // errno is read at the time of the call: nonzero gives the system's text for it, and zero
    // gives the fallback.
    return errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : fallback;
}

} // namespace metrolog
