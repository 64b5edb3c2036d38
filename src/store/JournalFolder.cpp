#include "store/JournalFolder.h"

#include "store/RecordingFile.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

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

std::vector<JournalFolder::Entry> JournalFolder::entries() const
{
    const QDir dir(mFolder);
    std::vector<QFileInfo> files;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        if (isJournalName(info.fileName()))
            files.push_back(info);
    }
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return startsEarlier(a.fileName(), b.fileName());
    });
    std::vector<Entry> found;
    found.reserve(files.size());
    for (const QFileInfo &info : files) {
        Entry entry;
        entry.path = dir.filePath(info.fileName());
        entry.summary = read(entry.path);
        // The names give the local time, which goes back with the clocks at
        // the end of summer time or in another time zone: the start as
        // recorded, with its offset from UTC, gives the instant.
        const bool started = entry.summary && entry.summary->started.isValid();
        entry.startedMs = started ? entry.summary->started.toMSecsSinceEpoch()
                                  : info.lastModified().toMSecsSinceEpoch();
        found.push_back(std::move(entry));
    }
    // Stable: two starts within one second keep the order of their names.
    std::stable_sort(found.begin(), found.end(),
                     [](const Entry &a, const Entry &b) { return a.startedMs < b.startedMs; });
    return found;
}

QStringList JournalFolder::journals() const
{
    QStringList paths;
    for (const Entry &entry : entries())
        paths.push_back(entry.path);
    return paths;
}

int JournalFolder::prune(int keep) const
{
    if (keep <= 0)
        return 0;
    // Only what the user no longer needs counts: a recording that ended, or
    // one whose offer to restore was answered. A crashed one waits for its
    // offer, a running one for its end; neither is ever deleted here, and a
    // file that is no journal is not this program's to delete.
    std::vector<QString> done;
    for (const Entry &entry : entries()) {
        if (entry.summary && (entry.summary->ended || entry.summary->answer != RestoreAnswer::NotAsked))
            done.push_back(entry.path);
    }
    int deleted = 0;
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < done.size(); ++i) {
        JournalLock lock;
        if (!lock.lock(done[i]) && lock.heldByAnother())
            continue;
        if (QFile::remove(done[i])) {
            QFile::remove(done[i] + QStringLiteral("-wal"));
            QFile::remove(done[i] + QStringLiteral("-shm"));
            ++deleted;
        }
    }
    return deleted;
}

std::vector<UnfinishedJournal> JournalFolder::unfinished() const
{
    const auto offered = [](const std::optional<JournalSummary> &summary) {
        return summary && !summary->ended && summary->samples > 0 && summary->answer == RestoreAnswer::NotAsked;
    };
    std::vector<Entry> all = entries();
    std::vector<UnfinishedJournal> found;
    for (auto entry = all.rbegin(); entry != all.rend(); ++entry) {
        if (!offered(entry->summary))
            continue;
        // Read again under the lock: until then a recording may have been
        // running, or another window may have asked.
        UnfinishedJournal journal;
        if (!journal.lock.lock(entry->path) && journal.lock.heldByAnother())
            continue;
        std::optional<JournalSummary> summary = read(entry->path);
        if (!offered(summary))
            continue;
        journal.summary = std::move(*summary);
        found.push_back(std::move(journal));
    }
    return found;
}

std::optional<JournalSummary> JournalFolder::newest() const
{
    std::vector<Entry> all = entries();
    for (auto entry = all.rbegin(); entry != all.rend(); ++entry) {
        if (entry->summary)
            return std::move(entry->summary);
    }
    return std::nullopt;
}

std::optional<JournalSummary> JournalFolder::read(const QString &journalPath)
{
    // Only read: the file may be anything placed in the folder.
    RecordingFile file;
    if (!file.open(journalPath) || !file.hasTable("Recording", {"STARTED", "ENDED", "INTERVAL", "DEVICE", "VERSION"})
        || !file.hasTable("SampleRecords", RecordingFile::SampleColumns))
        return std::nullopt;
    SqliteDatabase &database = file.database();
    // Journals made before the column ANSWER existed have none.
    SqliteStatement info = database.prepare("SELECT STARTED, ENDED, INTERVAL, DEVICE, VERSION, ANSWER FROM Recording;");
    const bool withAnswer = info.isValid();
    if (!withAnswer)
        info = database.prepare("SELECT STARTED, ENDED, INTERVAL, DEVICE, VERSION FROM Recording;");
    SqliteStatement count = database.prepare("SELECT count(*) FROM SampleRecords;");
    if (!info.isValid() || !count.isValid() || info.step() != SqliteStatement::Step::Row
        || count.step() != SqliteStatement::Step::Row)
        return std::nullopt;
    JournalSummary summary;
    summary.path = journalPath;
    // With its offset from UTC, or without in journals of older versions:
    // then it is the local time of this computer.
    summary.started = QDateTime::fromString(info.columnText(0), Qt::ISODate);
    summary.ended = info.columnInt(1) != 0;
    summary.interval = std::max(1, info.columnInt(2));
    summary.device = info.columnText(3);
    summary.version = info.columnText(4);
    if (withAnswer) {
        const QString answer = info.columnText(5);
        if (answer == QLatin1String("restored"))
            summary.answer = RestoreAnswer::Restored;
        else if (answer == QLatin1String("declined"))
            summary.answer = RestoreAnswer::Declined;
    }
    summary.samples = count.columnInt64(0);
    SqliteStatement exports = database.prepare("SELECT count(*) FROM Exports;");
    if (exports.isValid() && exports.step() == SqliteStatement::Step::Row)
        summary.exports = exports.columnInt64(0);
    return summary;
}

} // namespace metrolog
