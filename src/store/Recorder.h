#pragma once

#include "store/RecordingControls.h"
#include "store/RecordingJournal.h"
#include "store/SampleRecord.h"
#include "store/RecordingState.h"
#include "store/RecordingUpdate.h"

#include <QString>

#include <optional>
#include <vector>

namespace metrolog {

class Clock;
class RecordStore;
struct Reading;

// The recording logic behind bvlStart, bvlStop, bvlClear, txtInterval and
// Timer3_Interval, without widgets. Each handler of the main window reads
// its controls, calls one function here and applies what comes back:
//
//   bvlStart_Action:        apply(recorder.Start(Connected, reading))
//   bvlStop_Action:         apply(recorder.Stop())
//   bvlClear_Action:        apply(recorder.Clear())
//   Timer3_Interval_Action: show(recorder.RecordValue(reading))
//   txtInterval_TextChange: if (auto text = recorder.SetIntervalText(txt))
//                               txtInterval.setText(*text)
//
// The store and the clock must outlive the recorder.
class Recorder
{
public:
    Recorder(RecordStore &store, const Clock &clock);

    RecordingState &state() { return mState; }
    const RecordingState &state() const { return mState; }
    // The controls as they must stand for the current state.
    RecordingControls controls() const;

    // Takes one sample of `reading` with the clock's time, unless the store
    // already holds MaxRecords rows (the recording goes on, dropping
    // samples, until stopped). Returns "DB Error: " + the database's text
    // when the insertion failed, else an empty text. Does not look at
    // Record: the timer only runs while recording.
    //
    // While the link is timed out (no frame for the supervision period) the
    // reading is stale, so the period inserts nothing: the recording then
    // has a gap instead of copies of the last reading.
    //
    // With a journal folder set, each sample also goes to the recording's
    // journal file; when that fails the message says so once per recording
    // and the recording goes on in memory.
    QString RecordValue(const Reading &reading, bool timedOut = false);

    // Starts a recording when the meter is connected and the store is not
    // full (else refused, nothing changes): empties the store, sets Record,
    // RecordInterval = Interval, Page = 1, the value limits to
    // -/+ MaxCounts * UT_Multiply, and takes the first sample at once. The
    // message is that of the first sample.
    // With a journal folder set, a new journal file is begun first.
    RecordingUpdate Start(bool Connected, const Reading &reading, bool timedOut = false);
    // Ends the recording, whether or not one runs; the rows stay and the
    // journal is marked as ended normally.
    RecordingUpdate Stop();
    // Loads a recording file (a journal or an exported database) into the
    // store and shows it as after a Stop: Page 1, RecordInterval that of the
    // recording, the value limits the smallest step of the range buttons
    // that holds every sample. Refused while recording. On failure the
    // message says why and the store is unchanged; on success it tells of
    // rows left out as unreadable, if any.
    RecordingUpdate Restore(const QString &path);
    // Empties the store and sets Page = 1, only while not recording.
    RecordingUpdate Clear();

    // Takes the interval field's new text: Interval becomes its leading
    // decimal number truncated toward zero ("2.9" gives 2), at least 1.
    // Returns the text the field must show instead ("1" for text below 1
    // or without a number), or nothing to leave the field alone. The
    // running recording keeps its RecordInterval.
    std::optional<QString> SetIntervalText(const QString &text);

    // Where and how recordings are journaled; an empty folder keeps them in
    // memory only.
    void setJournalFolder(const QString &folder) { mJournalFolder = folder; }
    // The next recording's journal at exactly this path instead of a new
    // file in the folder.
    void setJournalFile(const QString &path) { mJournalFile = path; }
    void setJournalDevice(const QString &device) { mJournalDevice = device; }
    void setJournalVersion(const QString &version) { mJournalVersion = version; }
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

private:
    QString journalFailure(const QString &why);
    static std::int32_t smallestStep(const std::vector<SampleRecord> &rows);
    void fitLimits(const std::vector<SampleRecord> &rows);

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
    // One message per recording about its journal is enough.
    bool mJournalFailureShown = false;
};

} // namespace metrolog
