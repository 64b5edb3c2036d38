/*
 * Opens a recording file to read it without changing it or the files beside it, then finds its
 * table of samples and counts and selects only the rows shaped as the program writes them. open
 * picks one of three ways: a journal made here is read in place with its log counted in the size,
 * a file with no side files is opened immutable, and any other is copied with its log or rollback
 * journal into a temporary folder and brought to its last commit there. openRecording runs open,
 * sampleTable and two counts in that order, and closes on any failure, so a copy goes too. mSize
 * is handed to boundWork before the queries.
 */
#include "store/RecordingFile.h"

#include "files/FileNameBytes.h"
#include "store/SqliteStatement.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace metrolog {

namespace {

// The side files SQLite keeps beside a database; any one of them present sends a file not made
// here through a copy.
constexpr const char *SideFiles[] = {"-wal", "-journal", "-shm"};
// In the order of SampleColumns, which is the order selectRows returns.
constexpr const char *SampleColumnList = "ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO";
// Bound as ?1 to ?5 of SampleRowSql, so a MULTIPLY must equal one of these values exactly.
constexpr double MultiplierConstants[] = {1, 0.1, 0.01, 0.001, 0.0001};

// True for anything at the path, not only a regular file.
bool exists(const QByteArray &path)
{
    struct stat status {};
    return ::stat(path.constData(), &status) == 0;
}

// QFile::copy would open the source by its name as text, which is another
// name where the name is not text.
bool copyFile(const QByteArray &from, const QString &to)
{
    // Opening by the name's bytes reaches exactly the file named; O_CLOEXEC keeps the descriptor
    // out of child processes.
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    QFile in;
    // Once QFile has taken the descriptor it closes it itself (AutoCloseHandle); only when that
    // open fails is it closed here.
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    QFile out(to);
    // NewOnly refuses a target that already exists, so nothing there is overwritten.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    for (;;) {
        // Reading 1 MiB at a time keeps memory the same for a file of any size.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty())
            return in.error() == QFileDevice::NoError && out.flush();
        if (out.write(chunk) != chunk.size())
            return false;
    }
}

} // namespace

bool RecordingFile::open(const QString &path, Origin origin)
{
    mError.clear();
    mCopy.reset();
    const QByteArray name = fileNameBytes(path);
    struct stat status {};
    // stat follows a symbolic link, so a link to a regular file is accepted as that file.
    if (::stat(name.constData(), &status) != 0) {
        mError = QStringLiteral("the file does not exist");
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        mError = QStringLiteral("it is not a file");
        return false;
    }
    bool sideFiles = false;
    // Stops looking once one side file is found.
    for (const char *side : SideFiles)
        sideFiles = sideFiles || exists(name + side);
    mSize = status.st_size;
    if (origin == Origin::MadeHere) {
        // The program's own journal, perhaps still being written: read in
        // place, where a copy would take as much room again on a disk
        // that may be full. Its log holds rows too.
        mRead = path;
        mImmutable = false;
        struct stat log {};
        // The log's rows count toward the work allowed: a 4 MB file with a 1 MB log gives mSize 5
        // MB.
        if (::stat((name + "-wal").constData(), &log) == 0)
            mSize += log.st_size;
        if (!mDatabase.openForReading(path, false)) {
            mError = mDatabase.errorText();
            return false;
        }
        mDatabase.boundWork(mSize);
        return true;
    }
    if (!sideFiles) {
        mRead = path;
        // With no log or rollback journal beside it, the file is opened immutable so SQLite makes
        // no side files.
        mImmutable = true;
        if (!mDatabase.openForReading(path, true)) {
            mError = mDatabase.errorText();
            return false;
        }
        return true;
    }
    // The temporary folder and the copies in it are removed when mCopy is reset, by close or by
    // the next open.
    mCopy = std::make_unique<QTemporaryDir>();
    const QString copy = mCopy->filePath(QStringLiteral("recording.db"));
    bool copied = mCopy->isValid() && copyFile(name, copy);
    // The shared-memory file is left behind: SQLite rebuilds it from the log.
    for (const char *side : {"-wal", "-journal"}) {
        const QByteArray from = name + side;
        if (copied && exists(from))
            copied = copyFile(from, copy + QLatin1String(side));
    }
    if (!copied) {
        mError = QStringLiteral("it cannot be copied to be read (%1)").arg(mCopy->path());
        return false;
    }
    mRead = copy;
    mImmutable = false;
    // The copy is brought to its last commit first, which takes writing: a
    // rollback journal is played back, a log checkpointed into it.
    {
        // Scoped so that this writing connection is closed before the read-only one opens the
        // copy.
        SqliteDatabase recovered;
        if (!recovered.openExisting(copy) || !recovered.exec("SELECT count(*) FROM sqlite_master;")) {
            mError = recovered.errorText();
            return false;
        }
    }
    // The rows of the log are in the copy now.
    mSize = QFileInfo(copy).size();
    if (!mDatabase.openForReading(copy, false)) {
        mError = mDatabase.errorText();
        return false;
    }
    return true;
}

bool RecordingFile::hasTable(const char *table, std::initializer_list<const char *> columns)
{
    // Names are matched without case, as SQLite matches table names.
    SqliteStatement kind = mDatabase.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE;");
    kind.bindText(1, QString::fromLatin1(table));
    const SqliteStatement::Step found = kind.step();
    if (found == SqliteStatement::Step::Error) {
        mError = mDatabase.errorText();
        return false;
    }
    if (found == SqliteStatement::Step::Done) {
        mError = QStringLiteral("it has no table %1").arg(QLatin1String(table));
        return false;
    }
    // A virtual table is also of type 'table', but its text begins CREATE VIRTUAL TABLE and is
    // refused here.
    if (!kind.columnText(0).trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)) {
        mError = QStringLiteral("its table %1 is not an ordinary table").arg(QLatin1String(table));
        return false;
    }
    kind = SqliteStatement();

    // table_xinfo also lists the computed (generated) columns, with hidden
    // 2 or 3; hidden 1 is a virtual table's.
    const QByteArray pragma = QByteArray("SELECT name, hidden FROM pragma_table_xinfo('") + table + "');";
    SqliteStatement listed = mDatabase.prepare(pragma.constData());
    QStringList names;
    SqliteStatement::Step step;
    while ((step = listed.step()) == SqliteStatement::Step::Row) {
        // Any nonzero hidden value refuses the table: computed columns and a virtual table's
        // hidden ones alike.
        if (listed.columnInt64(1) != 0) {
            mError = QStringLiteral("its table %1 has computed columns").arg(QLatin1String(table));
            return false;
        }
        names.push_back(listed.columnText(0));
    }
    if (step != SqliteStatement::Step::Done) {
        mError = mDatabase.errorText();
        return false;
    }
    for (const char *column : columns) {
        if (!names.contains(QLatin1String(column), Qt::CaseInsensitive)) {
            mError = QStringLiteral("its table %1 lacks the column %2").arg(QLatin1String(table), QLatin1String(column));
            return false;
        }
    }
    return true;
}

QByteArray RecordingFile::sampleTable()
{
    // A journal holds SampleRecords, an exported database Records.
    for (const char *table : {"SampleRecords", "Records"}) {
        SqliteStatement present =
            mDatabase.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE;");
        present.bindText(1, QString::fromLatin1(table));
        const SqliteStatement::Step step = present.step();
        if (step == SqliteStatement::Step::Error) {
            mError = mDatabase.errorText();
            return QByteArray();
        }
        if (step == SqliteStatement::Step::Row)
            return hasTable(table, SampleColumns) ? QByteArray(table) : QByteArray();
    }
    mError = QStringLiteral("it holds no recorded samples");
    return QByteArray();
}

void RecordingFile::bindSampleRowValues(SqliteStatement &statement)
{
    for (int i = 0; i < 5; ++i)
        statement.bindDouble(i + 1, MultiplierConstants[i]);
}

QString RecordingFile::openRecording(const QString &path, Origin origin)
{
    close();
    // mTable is assigned only when open succeeds; an empty result takes sampleTable's error.
    if (!open(path, origin) || (mTable = sampleTable()).isEmpty()) {
        const QString why = errorText();
        close();
        return why;
    }
    // Readable rows are counted only when the full count worked: 1000 rows of which 990 pass
    // SampleRowSql give mRows 990 and mSkipped 10.
    const std::int64_t all = countRows(false);
    mRows = all < 0 ? -1 : countRows(true);
    if (mRows < 0) {
        const QString why = mDatabase.errorText();
        close();
        return why;
    }
    mSkipped = all - mRows;
    return QString();
}

void RecordingFile::close()
{
    mDatabase.close();
    // A copy made to be read goes with it.
    mCopy.reset();
    mTable.clear();
    mRows = 0;
    mSkipped = 0;
}

std::int64_t RecordingFile::countRows(bool readable)
{
    mDatabase.boundWork(mSize);
    const QByteArray sql =
        "SELECT count(*) FROM " + mTable + (readable ? QByteArray(" WHERE ") + SampleRowSql : QByteArray()) + ";";
    SqliteStatement count = mDatabase.prepare(sql.constData());
    if (readable)
        bindSampleRowValues(count);
    if (count.step() != SqliteStatement::Step::Row)
        return -1;
    return count.columnInt64(0);
}

std::vector<RecordingEvent> RecordingFile::events()
{
    std::vector<RecordingEvent> events;
    // A file without events is not wrong: its error stays as it was.
    const QString error = mError;
    const bool present = hasTable("Events", RecordingEventSql::Columns);
    mError = error;
    if (!present)
        return events;
    mDatabase.boundWork(mSize);
    const QByteArray sql = QByteArray("SELECT SDATE, SECONDS, KIND, TEXT FROM Events WHERE ")
        + RecordingEventSql::ReadableRow + " ORDER BY rowid LIMIT "
        + QByteArray::number(qlonglong(RecordingEventSql::MaxEvents)) + ";";
    SqliteStatement select = mDatabase.prepare(sql.constData());
    SqliteStatement::Step step;
    while ((step = select.step()) == SqliteStatement::Step::Row)
        events.push_back(eventOfRow(select));
    // A read that fails partway gives no events at all, not the first few.
    if (step != SqliteStatement::Step::Done)
        events.clear();
    return events;
}

SqliteStatement RecordingFile::selectRows()
{
    mDatabase.boundWork(mSize);
    const QByteArray sql = QByteArray("SELECT ") + SampleColumnList + " FROM " + mTable + " WHERE " + SampleRowSql
        + " ORDER BY rowid;";
    SqliteStatement rows = mDatabase.prepare(sql.constData());
    // The multipliers must be bound before the first step, or ?1 to ?5 would be null and match no
    // row.
    bindSampleRowValues(rows);
    return rows;
}

} // namespace metrolog
