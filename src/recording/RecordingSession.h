#pragma once

#include "meter/Reading.h"
#include "recording/IntervalTimer.h"
#include "store/ProgressCallback.h"
#include "store/RecordStore.h"
#include "store/Recorder.h"
#include "store/RecordingUpdate.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace metrolog {

class Clock;
class MeterLink;
class SerialControl;

// One recording of the meter, without a window: the link with its
// reconnect, the reading decoded from its frames, the record store, the
// recorder with its journal, and the interval timer that takes the samples.
// The main window and `metrolog-cli record` each own one, so the two record
// by the same rules:
//
// - the first sample is taken at start, the next ones on whole seconds of
//   the clock, one interval apart;
// - no sample is taken while the link is timed out;
// - a lost port is opened again by the link.
class RecordingSession : public QObject
{
    Q_OBJECT

public:
    // `clock` must outlive the session; it dates the samples and sets the
    // whole seconds they fall on. Without `timer` the session keeps time on
    // a Qt timer.
    RecordingSession(std::unique_ptr<SerialControl> serial, const Clock &clock,
                     std::chrono::milliseconds timeOutPeriod, std::unique_ptr<IntervalTimer> timer = nullptr,
                     QObject *parent = nullptr);
    ~RecordingSession() override;

    MeterLink &link() { return *mLink; }
    RecordStore &store() { return mStore; }
    Recorder &recorder() { return mRecorder; }
    RecordingState &state() { return mRecorder.state(); }
    // The timer that takes the samples.
    IntervalTimer &intervalTimer() { return *mInterval; }

    // The reading of the newest frame; all zero before the first.
    const Reading &reading() const { return mReading; }
    // Frames are coming: the port is open and the link not timed out.
    bool live() const;
    // Decodes the link's last frame into reading().
    void decode();

    // Opens the record store; on failure the start-up message, "Database
    // error: " and why, else an empty text.
    QString openStore();

    // Start would go ahead.
    bool mayStart();
    RecordingUpdate start();
    RecordingUpdate stop();
    RecordingUpdate clear();
    RecordingUpdate restore(const QString &path, const ProgressCallback &progress = {});

    // Takes one sample now; the update carries the recorder's message (empty
    // for none) and the controls as they stand, since the sample that fills
    // the store stops the recording. The owner calls it on sampleDue().
    RecordingUpdate takeSample();

signals:
    // The interval timer says a sample is due.
    void sampleDue();

private:
    void applyTimer(const RecordingUpdate &update);
    void intervalElapsed();

    const Clock &mClock;
    std::unique_ptr<MeterLink> mLink;
    RecordStore mStore;
    Recorder mRecorder;
    Reading mReading;
    std::unique_ptr<IntervalTimer> mInterval;
    // True while the timer waits for the first whole second after start.
    bool mAligning = false;
};

} // namespace metrolog
