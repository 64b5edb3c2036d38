#include "store/RecordingFile.h"

#include <QFile>
#include <QFileInfo>

namespace metrolog {

namespace {
constexpr const char *SampleColumns = "ID, SDATE, ACDC, DIGITS, UNIT, RANGE, SIGN, MULTIPLY, AUTO";
}

RecordingFile::~RecordingFile()
{
    close();
}

void RecordingFile::close()
{
    if (!mDatabase.isOpen())
        return;
    mDatabase.close();
    // A reader of a journal in WAL mode makes its -wal and -shm files, and
    // cannot remove them again as a writer would on closing; those it made
    // go, so that the folder is left as it was. A -wal with content is
    // another's.
    const QString wal = mPath + QStringLiteral("-wal");
    if (!mHadWal && QFileInfo(wal).size() == 0)
        QFile::remove(wal);
    if (!mHadShm && !mHadWal)
        QFile::remove(mPath + QStringLiteral("-shm"));
}

QString RecordingFile::open(const QString &path)
{
    close();
    mTable.clear();
    mPath = path;
    mHadWal = QFileInfo::exists(path + QStringLiteral("-wal"));
    mHadShm = QFileInfo::exists(path + QStringLiteral("-shm"));
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (!info.isFile())
        return QStringLiteral("it is not a file");
    if (!mDatabase.openReadOnly(path))
        return mDatabase.errorText();

    QString error;
    {
        // A journal holds SampleRecords, an exported database Records.
        SqliteStatement tables = mDatabase.prepare(
            "SELECT name FROM sqlite_master WHERE type = 'table' "
            "AND name IN ('SampleRecords', 'Records') ORDER BY name DESC;");
        const SqliteStatement::Step step = tables.step();
        if (step == SqliteStatement::Step::Row)
            mTable = tables.columnText(0).toUtf8();
        else if (step == SqliteStatement::Step::Done)
            error = QStringLiteral("it holds no recorded samples");
        else
            error = mDatabase.errorText();
    }
    if (error.isEmpty()) {
        const QByteArray probe = QByteArray("SELECT ") + SampleColumns + " FROM " + mTable + " LIMIT 0;";
        if (!mDatabase.prepare(probe.constData()).isValid())
            error = QStringLiteral("its table %1 lacks the sample columns").arg(QString::fromUtf8(mTable));
    }
    if (!error.isEmpty())
        close();
    return error;
}

SqliteStatement RecordingFile::selectRows()
{
    const QByteArray sql = QByteArray("SELECT ") + SampleColumns + " FROM " + mTable + " ORDER BY rowid;";
    return mDatabase.prepare(sql.constData());
}

std::int64_t RecordingFile::rowCount()
{
    SqliteStatement count = mDatabase.prepare(("SELECT count(*) FROM " + mTable + ";").constData());
    if (count.step() != SqliteStatement::Step::Row)
        return -1;
    return count.columnInt64(0);
}

} // namespace metrolog
