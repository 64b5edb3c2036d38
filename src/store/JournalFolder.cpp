#include "store/JournalFolder.h"

#include "store/RecordingFile.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace metrolog {

namespace {

bool isJournalName(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}(-\\d+)?\\.db$"));
    return pattern.match(name).hasMatch();
}

// "…-05.db" before "…-05-2.db" before "…-06.db": by start time, then by the
// number a second recording of the same second got.
bool startsEarlier(const QString &a, const QString &b)
{
    const QString stemA = a.left(19);
    const QString stemB = b.left(19);
    if (stemA != stemB)
        return stemA < stemB;
    const auto serial = [](const QString &name) {
        return name.size() > 22 ? name.mid(20, name.size() - 23).toInt() : 1;
    };
    return serial(a) < serial(b);
}

} // namespace

QStringList JournalFolder::journals() const
{
    QStringList names;
    const QDir dir(mFolder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        if (isJournalName(info.fileName()))
            names.push_back(info.fileName());
    }
    std::sort(names.begin(), names.end(), startsEarlier);
    QStringList paths;
    for (const QString &name : names)
        paths.push_back(dir.filePath(name));
    return paths;
}

int JournalFolder::prune(int keep) const
{
    if (keep <= 0)
        return 0;
    const QStringList all = journals();
    int deleted = 0;
    for (qsizetype i = 0; i + keep < all.size(); ++i) {
        if (QFile::remove(all[i])) {
            QFile::remove(all[i] + QStringLiteral("-wal"));
            QFile::remove(all[i] + QStringLiteral("-shm"));
            ++deleted;
        }
    }
    return deleted;
}

std::optional<JournalSummary> JournalFolder::newest() const
{
    const QStringList all = journals();
    if (all.isEmpty())
        return std::nullopt;
    return read(all.back());
}

std::optional<JournalSummary> JournalFolder::read(const QString &journalPath)
{
    // Only read: the file may be anything placed in the folder.
    RecordingFile file;
    if (!file.open(journalPath) || !file.hasTable("Recording", {"STARTED", "ENDED", "INTERVAL", "DEVICE", "VERSION"})
        || !file.hasTable("SampleRecords", RecordingFile::SampleColumns))
        return std::nullopt;
    SqliteDatabase &database = file.database();
    SqliteStatement info = database.prepare("SELECT STARTED, ENDED, INTERVAL, DEVICE, VERSION FROM Recording;");
    SqliteStatement count = database.prepare("SELECT count(*) FROM SampleRecords;");
    if (!info.isValid() || !count.isValid() || info.step() != SqliteStatement::Step::Row
        || count.step() != SqliteStatement::Step::Row)
        return std::nullopt;
    JournalSummary summary;
    summary.path = journalPath;
    summary.started = QDateTime::fromString(info.columnText(0), Qt::ISODate);
    summary.ended = info.columnInt(1) != 0;
    summary.interval = std::max(1, info.columnInt(2));
    summary.device = info.columnText(3);
    summary.version = info.columnText(4);
    summary.samples = count.columnInt64(0);
    return summary;
}

} // namespace metrolog
