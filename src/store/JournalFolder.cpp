#include "store/JournalFolder.h"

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
        JournalLock lock;
        if (!lock.lock(all[i]) && lock.heldByAnother())
            continue;
        if (QFile::remove(all[i])) {
            QFile::remove(all[i] + QStringLiteral("-wal"));
            QFile::remove(all[i] + QStringLiteral("-shm"));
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
    std::vector<UnfinishedJournal> found;
    for (const QString &path : journals()) {
        if (!offered(read(path)))
            continue;
        // Read again under the lock: until then a recording may have been
        // running, or another window may have asked.
        UnfinishedJournal journal;
        if (!journal.lock.lock(path) && journal.lock.heldByAnother())
            continue;
        std::optional<JournalSummary> summary = read(path);
        if (!offered(summary))
            continue;
        journal.summary = std::move(*summary);
        found.push_back(std::move(journal));
    }
    // By the instant each recording started, which the names, in local
    // time, do not give across a change of the clocks or the time zone.
    std::stable_sort(found.begin(), found.end(), [](const UnfinishedJournal &a, const UnfinishedJournal &b) {
        return a.summary.started.toMSecsSinceEpoch() > b.summary.started.toMSecsSinceEpoch();
    });
    return found;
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
    if (!QFileInfo(journalPath).isFile())
        return std::nullopt;
    SqliteDatabase database;
    if (!database.openExisting(journalPath))
        return std::nullopt;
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
