#pragma once

#include "store/RecordingControls.h"
#include "store/RecordingState.h"
#include "store/RecordingUpdate.h"

#include <QString>

#include <optional>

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
    QString RecordValue(const Reading &reading);

    // Starts a recording when the meter is connected and the store is not
    // full (else refused, nothing changes): empties the store, sets Record,
    // RecordInterval = Interval, Page = 1, the value limits to
    // -/+ MaxCounts * UT_Multiply, and takes the first sample at once. The
    // message is that of the first sample.
    RecordingUpdate Start(bool Connected, const Reading &reading);
    // Ends the recording, whether or not one runs; the rows stay.
    RecordingUpdate Stop();
    // Empties the store and sets Page = 1, only while not recording.
    RecordingUpdate Clear();

    // Takes the interval field's new text: Interval becomes its leading
    // decimal number truncated toward zero ("2.9" gives 2), at least 1.
    // Returns the text the field must show instead ("1" for text below 1
    // or without a number), or nothing to leave the field alone. The
    // running recording keeps its RecordInterval.
    std::optional<QString> SetIntervalText(const QString &text);

private:
    RecordStore &mStore;
    const Clock &mClock;
    RecordingState mState;
};

} // namespace metrolog
