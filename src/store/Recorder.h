#pragma once

#include "store/ProgressCallback.h"
#include "store/RecordStore.h"
#include "store/RecordingPermissions.h"
#include "store/RecordingJournal.h"
#include "store/SampleRecord.h"
#include "store/RecordingState.h"
#include "store/RecordingUpdate.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace metrolog {

class Clock;
class RecordStore;
struct Reading;

// The rules of a recording: when it may start, stop and be deleted, when a
// sample is taken and what becomes of it, its interval and its journal.
// Whoever drives it (the main window, `metrolog-cli record`) calls one
// function per user request or due sample and acts on what comes back:
// an update with what the recording now allows and a message, or the text
// the interval must show instead of the one typed.
//
// The store and the clock must outlive the recorder.
class Recorder
{
public:
    Recorder(RecordStore &store, const Clock &clock);

    RecordingState &state() { return mState; }
    const RecordingState &state() const { return mState; }
    // What the recording allows as it stands.
    RecordingPermissions permissions() const;

    // Takes one sample of `reading` with the clock's time, unless the store
    // already holds MaxRecords rows. Returns "DB Error: " + the database's
    // text when the insertion failed, else an empty text. The sample that
    // fills the store to MaxRecords stops a running recording as Stop does,
    // with limitReachedMessage(), so that the user learns of it once and
    // sees it stopped.
    //
    // While the link is timed out (no frame for the supervision period) the
    // reading is stale, so the period inserts nothing: the recording then
    // has a gap instead of copies of the last reading.
    //
    // With a journal folder set, each sample also goes to the recording's
    // journal file; when that fails the message says so once and the
    // recording goes on in memory. The samples the journal could not take
    // are written, in order, as soon as it takes one again, and the
    // message then says how many came late.
    QString RecordValue(const Reading &reading, bool timedOut = false);

    // Notes an event of the recording (an alarm raised or cleared, a start
    // or stop a condition caused) at the clock's time: into the store
    // (RecordStore::events()) and the journal, with SECONDS as
    // RecordingEvent says; KIND and TEXT are cut to the lengths
    // RecordingEventSql allows. An event the journal cannot take is kept,
    // as samples are, and written with the next write that succeeds; the
    // message is that of RecordValue for such a failure or catching up,
    // else empty. While no recording runs the event waits for the next
    // Start, whose recording begins with it (a start condition awaited):
    // a stop is noted before Stop.
    QString noteEvent(const QString &kind, const QString &text);

    // Starts a recording when the meter is connected and the store is not
    // full (else refused, nothing changes; a full store gives
    // startAtLimitMessage()): empties the store, sets Record and
    // RecordInterval = Interval, and takes the first sample of `reading` at
    // once. The message is that of the first sample.
    // With a journal folder set, a new journal file is begun first.
    RecordingUpdate Start(bool Connected, const Reading &reading, bool timedOut = false);
    // Start would go ahead.
    bool mayStart(bool Connected);
    // Ends the recording, whether or not one runs; the rows stay and the
    // journal is marked as ended normally once it holds them all (the
    // message then says when samples were written late).
    RecordingUpdate Stop();
    // Loads a recording file (a journal or an exported database) into the
    // store and leaves it as after a Stop, with RecordInterval that of the
    // recording. Refused while recording. On failure the
    // message says why and the store is unchanged; on success it tells of
    // rows left out as unreadable, if any. `progress` is told how far the
    // load has come (RecordStore::restoreFrom); when it stops the load,
    // nothing changes and the message is empty.
    RecordingUpdate Restore(const QString &path, const ProgressCallback &progress = {});
    // Empties the store, only while not recording.
    RecordingUpdate Clear();

    // The recording in memory has samples that are in no file the user
    // chose: taken since the start, or restored from a journal that notes no
    // export. A recording opened from an exported file is saved.
    bool unsaved() const { return mUnsaved; }
    // The recording in memory was just written to a file the user chose.
    void markSaved() { mUnsaved = false; }

    // Takes the interval as the user typed it: Interval becomes its leading
    // decimal number truncated toward zero ("2.9" gives 2), at least 1.
    // Returns the text to show instead ("1" for text below 1 or without a
    // number), or nothing to leave the typed text alone. The running
    // recording keeps its RecordInterval.
    std::optional<QString> SetIntervalText(const QString &text);

    // Where and how recordings are journaled; an empty folder keeps them in
    // memory only.
    void setJournalFolder(const QString &folder) { mJournalFolder = folder; }
    // The next recording's journal at exactly this path instead of a new
    // file in the folder.
    void setJournalFile(const QString &path) { mJournalFile = path; }
    void setJournalDevice(const QString &device) { mJournalDevice = device; }
    void setJournalVersion(const QString &version) { mJournalVersion = version; }
    // With `lean` set, while the journal holds every sample the store keeps
    // only the last one (RecordStore::dropEarlierRows), for a recorder that
    // writes its outputs from the journal: its memory then does not grow
    // with the recording. When the journal stops taking samples the store
    // takes the journal's rows back and keeps every row until it does
    // again, so that one of the two always holds the whole recording. Off
    // by default: the window's views read the store.
    void setLean(bool lean) { mLean = lean; }
    // The journal file holds every sample of the running or last recording.
    bool journalHoldsAll() const { return mJournalHoldsAll; }

    // The journal of the running or last recording (or of a restored one);
    // empty when there is none.
    QString journalPath() const { return mJournalPath; }
    // The journal this program wrote for the recording in the store, the
    // only file an export is noted in; empty for a recording opened from a
    // file, which is never written.
    QString ownJournalPath() const { return mJournalOwn ? mJournalPath : QString(); }
    void setJournalPath(const QString &path) { mJournalPath = path; }

    // "N rows of FILE were not readable and were left out": what a restore
    // that skipped rows says with its result.
    static QString skippedRowsMessage(std::int64_t rows, const QString &file);

    // The message given when a recording cannot be journaled.
    static QString journalFailureMessage(const QString &why);
    // The message given when a recording stops at MaxRecords samples.
    static QString limitReachedMessage(std::int32_t maxRecords);
    // The message given when Start is refused because the store holds
    // `samples` rows and MaxRecords allows no more.
    static QString startAtLimitMessage(std::int64_t samples, std::int32_t maxRecords);
    // The message given when the journal holds every sample again.
    static QString journalCaughtUpMessage(std::size_t late);
    // The interval of a recording without a journal's own: the smallest
    // step between its rows in time order, at least 1 s.
    static std::int32_t smallestStep(const std::vector<RecordStore::PlotRow> &rows);

private:
    QString journalFailure(const QString &why);
    QString stopAtLimit();
    QString journalCaughtUp(std::size_t late);
    // Puts an event into the store and the journal; the message as
    // noteEvent's.
    QString recordEvent(const RecordingEvent &event);

    RecordStore &mStore;
    const Clock &mClock;
    RecordingState mState;
    RecordingJournal mJournal;
    QString mJournalFolder;
    QString mJournalFile;
    QString mJournalDevice;
    QString mJournalVersion;
    QString mJournalPath;
    bool mJournalOwn = false;
    // One message about a failing journal until it works again.
    bool mJournalFailureShown = false;
    bool mUnsaved = false;
    bool mLean = false;
    bool mJournalHoldsAll = false;
    // strftime('%s') of the earliest sample of the running recording.
    std::optional<std::int64_t> mEarliestSecond;
    // Events noted while no recording ran, for the next one.
    std::vector<RecordingEvent> mWaitingEvents;
};

} // namespace metrolog
