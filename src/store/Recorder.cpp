/*
 * Runs a recording from start to stop, and restores and clears recordings, allowing each only
 * while the Record flag permits it. Each reading is written into the RecordStore and, when a
 * journal file could be created, appended to that journal too. Events noted while no recording
 * runs wait in mWaitingEvents and are written when the next recording starts. In lean mode the
 * store is trimmed through dropEarlierRows whenever the journal holds everything; if the journal
 * falls behind, the rows come back from the journal file. Each method returns text for the user,
 * where an empty string means there is nothing to report.
 */
#include "store/Recorder.h"

#include "meter/Reading.h"
#include "store/Clock.h"
#include "store/JournalFolder.h"
#include "store/RecordStore.h"
#include "store/RecordingPlotRows.h"
#include "store/SampleDate.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace metrolog {

namespace {

// The leading decimal number of a text ("2.9s" gives 2.9), 0 without one.
double leadingNumber(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    int end = 0;
    while (end < latin.size() && (latin[end] == ' ' || latin[end] == '\t'))
        ++end;
    const int start = end;
    if (end < latin.size() && (latin[end] == '+' || latin[end] == '-'))
        ++end;
    // Digits on both sides of the point are counted together, so "-3.7x" counts 2 and parses
    // "-3.7", while ".5" counts 1 and gives 0.5.
    int digits = 0;
    for (; end < latin.size() && std::isdigit(static_cast<unsigned char>(latin[end])); ++end)
        ++digits;
    if (end < latin.size() && latin[end] == '.') {
        ++end;
        for (; end < latin.size() && std::isdigit(static_cast<unsigned char>(latin[end])); ++end)
            ++digits;
    }
    if (digits == 0)
        return 0.0;
    return latin.mid(start, end - start).toDouble();
}

} // namespace

Recorder::Recorder(RecordStore &store, const Clock &clock) : mStore(store), mClock(clock) {}

RecordingPermissions Recorder::permissions() const
{
    // The three editing permissions are all the opposite of sampling, so they change together at
    // Start and Stop.
    RecordingPermissions permissions;
    permissions.mayStart = !mState.Record;
    permissions.mayClearAndSave = !mState.Record;
    permissions.intervalEditable = !mState.Record;
    permissions.sampling = mState.Record;
    // Held at a 32-bit count of milliseconds, some 24 days, which is what
    // a Qt timer takes.
    permissions.samplePeriodMs = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t(mState.RecordInterval) * 1000,
                               std::numeric_limits<std::int32_t>::max()));
    return permissions;
}

QString Recorder::journalFailureMessage(const QString &why)
{
    return QStringLiteral("Couldn't keep the recording on disk: ") + why
        + QStringLiteral("\nThe recording goes on in memory only; save it before you quit.");
}

QString Recorder::journalFailure(const QString &why)
{
    // Only the first journal failure of a stretch is reported; Start and journalCaughtUp re-arm
    // it.
    if (mJournalFailureShown)
        return QString();
    mJournalFailureShown = true;
    return journalFailureMessage(why);
}

QString Recorder::limitReachedMessage(std::int32_t maxRecords)
{
    return QStringLiteral("The recording stopped at %1 samples, the limit set by maxrecords in section [DB] "
                          "of Metrolog.ini.")
        .arg(maxRecords);
}

QString Recorder::startAtLimitMessage(std::int64_t samples, std::int32_t maxRecords)
{
    if (maxRecords <= 0)
        return QStringLiteral("Couldn't start a recording: maxrecords in section [DB] of Metrolog.ini is %1. "
                              "Set it to the most samples a recording may hold.")
            .arg(maxRecords);
    return QStringLiteral("Couldn't start a recording: the recording shown holds %1 samples and maxrecords "
                          "in section [DB] of Metrolog.ini allows %2. Delete it with Delete Records (save "
                          "it first if you need it), or raise the limit.")
        .arg(samples)
        .arg(maxRecords);
}

QString Recorder::stopAtLimit()
{
    if (!mState.Record)
        return QString();
    // Stop is called first so its caught-up text, if any, comes before the limit text.
    const QString stopped = Stop().message;
    const QString limit = limitReachedMessage(mState.MaxRecords);
    return stopped.isEmpty() ? limit : stopped + QLatin1Char('\n') + limit;
}

QString Recorder::journalCaughtUp(std::size_t late)
{
    // The next failure is news again.
    mJournalFailureShown = false;
    return journalCaughtUpMessage(late);
}

QString Recorder::journalCaughtUpMessage(std::size_t late)
{
    // Only events were late.
    if (late == 0)
        return QStringLiteral("The recording is on disk again.");
    return late == 1 ? QStringLiteral("The recording is on disk again: 1 sample written late.")
                     : QStringLiteral("The recording is on disk again: %1 samples written late.").arg(late);
}

QString Recorder::RecordValue(const Reading &reading, bool timedOut)
{
    // Checked before the timeout test, so a full store stops the recording even on a tick that
    // brought no reading.
    if (mStore.GetRecordCount() >= mState.MaxRecords)
        return stopAtLimit();
    if (timedOut)
        return QString();
    const QDateTime taken = mClock.now();
    if (!mStore.insertSample(reading, taken))
        return QStringLiteral("DB Error: ") + mStore.errorText();
    mUnsaved = true;
    // The smallest second seen rather than the first, because the clock can go back; noteEvent
    // measures event SECONDS from it.
    const QByteArray date = sampleDateText(taken).toLatin1();
    if (const std::optional<std::int64_t> second = sqliteSecond(date.constData(), int(date.size())))
        mEarliestSecond = mEarliestSecond ? std::min(*mEarliestSecond, *second) : *second;
    QString message;
    if (mJournal.isOpen()) {
        // The backlog is counted before append, which may write it out, so a drop from nonzero
        // shows the journal caught up.
        const std::size_t late = mJournal.unwritten();
        const std::size_t lateEvents = mJournal.unwrittenEvents();
        if (!mJournal.append(reading, taken))
            message = journalFailure(mJournal.errorText());
        else if (late > 0 || lateEvents > 0)
            message = journalCaughtUp(late);
        const bool heldAll = mJournalHoldsAll;
        mJournalHoldsAll = mJournal.unwritten() == 0;
        // This branch runs only when the journal has just fallen behind. The restore replaces the
        // store's rows and events with the journal's, so events are saved first and the new sample
        // is inserted again afterwards. If the restore fails, the store is left as it was.
        if (mLean && heldAll && !mJournalHoldsAll) {
            // The earlier rows are in the journal only: they come back, and
            // the sample just taken after them.
            // The events unwritten are in the store only.
            const std::vector<RecordingEvent> events = mStore.events();
            if (mStore.restoreFrom(mJournalPath, {}, RecordingFile::Origin::MadeHere).isEmpty()) {
                mStore.insertSample(reading, taken);
                mStore.replaceEvents(events);
            }
        }
        if (mLean && mJournalHoldsAll)
            mStore.dropEarlierRows();
    }
    // Checked again after the insert, so with MaxRecords 3 the third sample stops the recording at
    // once instead of on the next tick.
    if (mStore.GetRecordCount() >= mState.MaxRecords) {
        const QString limit = stopAtLimit();
        message = message.isEmpty() ? limit : message + QLatin1Char('\n') + limit;
    }
    return message;
}

bool Recorder::mayStart(bool Connected)
{
    // With MaxRecords 0 or less, even an empty store cannot start.
    return Connected && mStore.GetRecordCount() < mState.MaxRecords;
}

RecordingUpdate Recorder::Start(bool Connected, const Reading &reading, bool timedOut)
{
    RecordingUpdate update;
    if (!Connected)
        return update;
    // Connected is true here, so this fails only on the record count.
    if (!mayStart(Connected)) {
        update.message = startAtLimitMessage(mStore.GetRecordCount(), mState.MaxRecords);
        return update;
    }
    // The old recording is deleted only after every check has passed.
    mStore.deleteAll();
    mUnsaved = false;
    mState.Record = true;
    mJournal.close();
    mJournalPath.clear();
    mJournalOwn = false;
    mJournalFailureShown = false;
    mJournalHoldsAll = false;
    mEarliestSecond.reset();
    QString journalMessage;
    if (!mJournalFolder.isEmpty() || !mJournalFile.isEmpty()) {
        JournalHeader header;
        header.version = mJournalVersion;
        header.started = mClock.now();
        header.interval = mState.Interval;
        header.device = mJournalDevice;
        // A set mJournalFile takes the place of the folder for this one start and is cleared
        // either way.
        const bool created = mJournalFile.isEmpty() ? mJournal.create(mJournalFolder, header)
                                                     : mJournal.createAt(mJournalFile, header);
        mJournalFile.clear();
        mJournalHoldsAll = created;
        if (created) {
            mJournalPath = mJournal.filePath();
            mJournalOwn = true;
        }
        else
            journalMessage = journalFailure(mJournal.errorText());
    }
    mState.RecordInterval = mState.Interval;
    // Before the first sample: SECONDS 0.
    std::vector<RecordingEvent> waiting;
    // The swap empties the waiting list first, so each waiting event is written only once. It also
    // runs after mEarliestSecond is reset, so the events keep their default SECONDS.
    waiting.swap(mWaitingEvents);
    for (const RecordingEvent &event : waiting) {
        const QString eventMessage = recordEvent(event);
        if (!eventMessage.isEmpty())
            journalMessage = journalMessage.isEmpty() ? eventMessage
                                                      : journalMessage + QLatin1Char('\n') + eventMessage;
    }
    // The sample's message comes first, then the journal and event messages.
    update.message = RecordValue(reading, timedOut);
    if (!journalMessage.isEmpty())
        update.message = update.message.isEmpty() ? journalMessage
                                                  : update.message + QLatin1Char('\n') + journalMessage;
    update.accepted = true;
    update.permissions = permissions();
    update.change = RecordingUpdate::Change::Started;
    return update;
}

QString Recorder::noteEvent(const QString &kind, const QString &text)
{
    const QDateTime now = mClock.now();
    RecordingEvent event;
    event.SDATE = sampleDateText(now);
    event.KIND = kind.left(RecordingEventSql::MaxKindCharacters);
    event.TEXT = text.left(RecordingEventSql::MaxTextCharacters);
    // Queued events keep the time they were noted, not the time of the later Start.
    if (!mState.Record) {
        mWaitingEvents.push_back(event);
        return QString();
    }
    const QByteArray date = event.SDATE.toLatin1();
    const std::optional<std::int64_t> second = sqliteSecond(date.constData(), int(date.size()));
    // The offset is counted from the earliest sample and held at 0 for an event dated before it;
    // with no sample yet, or a date that does not parse, SECONDS keeps its default.
    if (second && mEarliestSecond)
        event.SECONDS = std::max<std::int64_t>(*second - *mEarliestSecond, 0);
    return recordEvent(event);
}

QString Recorder::recordEvent(const RecordingEvent &event)
{
    if (!mStore.insertEvent(event))
        return QStringLiteral("DB Error: ") + mStore.errorText();
    if (!mJournal.isOpen())
        return QString();
    const std::size_t late = mJournal.unwritten();
    const std::size_t lateEvents = mJournal.unwrittenEvents();
    QString message;
    if (!mJournal.appendEvent(event))
        message = journalFailure(mJournal.errorText());
    else if (late > 0 || lateEvents > 0)
        message = journalCaughtUp(late);
    // Samples kept back went in with the event.
    const bool heldAll = mJournalHoldsAll;
    mJournalHoldsAll = mJournal.unwritten() == 0;
    // This is the reverse change of RecordValue: the journal has just caught up, so in lean mode
    // the store can shed the earlier rows.
    if (mLean && !heldAll && mJournalHoldsAll)
        mStore.dropEarlierRows();
    return message;
}

RecordingUpdate Recorder::Stop()
{
    // Record is cleared first, so the permissions built below show a stopped recording.
    mState.Record = false;
    RecordingUpdate update;
    if (mJournal.isOpen()) {
        const std::size_t late = mJournal.unwritten();
        const std::size_t lateEvents = mJournal.unwrittenEvents();
        const bool finished = mJournal.finish();
        if (finished && (late > 0 || lateEvents > 0))
            update.message = journalCaughtUp(late);
        // A finish that wrote late samples means the journal now holds all; with no late samples
        // the earlier value stays.
        mJournalHoldsAll = mJournalHoldsAll || (finished && late > 0);
    }
    update.accepted = true;
    update.permissions = permissions();
    return update;
}

RecordingUpdate Recorder::Restore(const QString &path, const ProgressCallback &progress)
{
    RecordingUpdate update;
    const QString name = QFileInfo(path).fileName();
    if (mState.Record) {
        update.message = QStringLiteral("Couldn't open the recording %1: a recording is running.").arg(name);
        return update;
    }
    const QString why = mStore.restoreFrom(path, progress);
    // A cancelled restore returns an update that is not accepted and has no message.
    if (why == QLatin1String(RecordStore::RestoreCancelled))
        return update;
    if (!why.isEmpty()) {
        update.message = QStringLiteral("Couldn't open the recording %1: %2.").arg(name, why);
        return update;
    }
    std::vector<RecordStore::PlotRow> read;
    const std::vector<RecordStore::PlotRow> &rows = RecordingPlotRows(mStore, read);
    // A file that reads as a journal gives the interval from its header and becomes the journal
    // path, though not one this Recorder owns. It counts as unsaved if it was never exported and
    // holds rows.
    const std::optional<JournalSummary> journal = JournalFolder::read(path);
    // Otherwise the smallest gap is used: seconds 0, 2, 3, 5 give gaps 2, 1, 2 and an interval of
    // 1.
    mState.RecordInterval = journal ? journal->interval : smallestStep(rows);
    mJournalPath = journal ? path : QString();
    mJournalHoldsAll = false;
    mJournalOwn = false;
    mUnsaved = journal && journal->exports == 0 && !rows.empty();
    if (const std::int64_t skipped = mStore.skippedRows() + mStore.skippedEvents(); skipped > 0)
        update.message = skippedRowsMessage(skipped, name);
    update.accepted = true;
    update.permissions = permissions();
    update.change = RecordingUpdate::Change::Restored;
    return update;
}

QString Recorder::skippedRowsMessage(std::int64_t rows, const QString &file)
{
    return rows == 1 ? QStringLiteral("1 row of %1 was not readable and was left out").arg(file)
                     : QStringLiteral("%1 rows of %2 were not readable and were left out").arg(rows).arg(file);
}

std::int32_t Recorder::smallestStep(const std::vector<RecordStore::PlotRow> &rows)
{
    std::int64_t step = 0;
    // Zero and negative gaps, from repeated or out-of-order seconds, are skipped; fewer than two
    // rows or no positive gap leave step at 0, which the clamp raises to 1.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::int64_t gap = rows[i].second - rows[i - 1].second;
        if (gap > 0 && (step == 0 || gap < step))
            step = gap;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(step, 1, std::numeric_limits<std::int32_t>::max()));
}

RecordingUpdate Recorder::Clear()
{
    RecordingUpdate update;
    if (mState.Record)
        return update;
    // Clearing is refused while a recording runs.
    mStore.deleteAll();
    mUnsaved = false;
    update.accepted = true;
    update.permissions = permissions();
    update.change = RecordingUpdate::Change::Cleared;
    return update;
}

std::optional<QString> Recorder::SetIntervalText(const QString &text)
{
    // The number is cut to whole seconds: "2.9s" sets 2 and returns nullopt. Anything below 1 sets
    // 1 and returns "1" as the corrected text, and values above the int32 range are held at its
    // maximum.
    const double number = std::trunc(leadingNumber(text));
    if (number < 1.0) {
        mState.Interval = 1;
        return QStringLiteral("1");
    }
    const double largest = std::numeric_limits<std::int32_t>::max();
    mState.Interval = static_cast<std::int32_t>(number > largest ? largest : number);
    return std::nullopt;
}

} // namespace metrolog
