/*
 * Owns the meter link, record store, recorder and interval timer of one recording and wires them
 * together. Each frame from the link is decoded into mReading, and each timer expiry emits
 * sampleDue, which the owner answers with takeSample. start, stop, clear and restore pass to the
 * recorder and then set the timer from the permissions it returns. The timer runs in two phases:
 * one wait up to a whole second, then the steady sample period.
 */
#include "recording/RecordingSession.h"

#include "meter/FrameDecoder.h"
#include "meter/MeterLink.h"
#include "meter/SerialControl.h"
#include "recording/QtIntervalTimer.h"
#include "store/Clock.h"

namespace metrolog {

namespace {

// Samples are taken this long after the second ticks, so that the clock,
// read to the second, has surely moved on.
constexpr qint64 SecondMarginMs = 20;

} // namespace

// Members initialise in declaration order; mStore is declared before mRecorder, so the store
// exists when the recorder is given it.
RecordingSession::RecordingSession(std::unique_ptr<SerialControl> serial, const Clock &clock,
                                   std::chrono::milliseconds timeOutPeriod, std::unique_ptr<IntervalTimer> timer,
                                   QObject *parent)
    : QObject(parent)
    , mClock(clock)
    , mLink(std::make_unique<MeterLink>(std::move(serial), timeOutPeriod))
    , mRecorder(mStore, clock)
    , mInterval(timer ? std::move(timer) : std::make_unique<QtIntervalTimer>())
{
    connect(mInterval.get(), &IntervalTimer::timeout, this, &RecordingSession::intervalElapsed);
    connect(mLink.get(), &MeterLink::frameReceived, this, &RecordingSession::decode);
}

RecordingSession::~RecordingSession()
{
    mInterval->stop();
}

bool RecordingSession::live() const
{
    return mLink->Connected() && !mLink->TimeOut();
}

void RecordingSession::decode()
{
    mReading = DecodeStream(mLink->Data());
}

QString RecordingSession::openStore()
{
    if (mStore.open())
        return QString();
    return QStringLiteral("Database error: ") + mStore.errorText();
}

bool RecordingSession::mayStart()
{
    return mRecorder.mayStart(mLink->Connected());
}

RecordingUpdate RecordingSession::start()
{
    const RecordingUpdate update = mRecorder.Start(mLink->Connected(), mReading, mLink->TimeOut());
    // A refused start leaves the timer as it was; stop() below applies the timer whatever the
    // answer.
    if (update.accepted)
        applyTimer(update);
    return update;
}

RecordingUpdate RecordingSession::stop()
{
    const RecordingUpdate update = mRecorder.Stop();
    applyTimer(update);
    return update;
}

RecordingUpdate RecordingSession::clear()
{
    const RecordingUpdate update = mRecorder.Clear();
    if (update.accepted)
        applyTimer(update);
    return update;
}

RecordingUpdate RecordingSession::restore(const QString &path, const ProgressCallback &progress)
{
    const RecordingUpdate update = mRecorder.Restore(path, progress);
    if (update.accepted)
        applyTimer(update);
    return update;
}

RecordingUpdate RecordingSession::takeSample()
{
    RecordingUpdate update;
    // The sample is taken from the current reading; the timer is touched only when sampling has
    // ended, so a running timer is not restarted after every sample.
    update.message = mRecorder.RecordValue(mReading, mLink->TimeOut());
    update.accepted = true;
    update.permissions = mRecorder.permissions();
    if (!update.permissions.sampling)
        applyTimer(update);
    return update;
}

void RecordingSession::applyTimer(const RecordingUpdate &update)
{
    mAligning = false;
    if (!update.permissions.sampling) {
        mInterval->stop();
        return;
    }
    // The first sample was taken at start; the next falls on the first
    // whole second one interval later, and the timer keeps to whole seconds
    // from there, so samples are exactly one interval apart in SDATE.
    const qint64 now = mClock.msecsSinceEpoch();
    // Example: at a clock ending in 300 ms with a 5000 ms period, toNextSecond is 1000 - 300 + 20
    // = 720 and first is 720 + 5000 - 1000 = 4720, so the timer fires 20 ms past the whole second
    // five seconds on.
    const qint64 toNextSecond = 1000 - now % 1000 + SecondMarginMs;
    const qint64 first = toNextSecond + qint64(update.permissions.samplePeriodMs) - 1000;
    mAligning = true;
    // Clamped to at least 1 ms: a clock ending in 990 with a 500 ms period gives 30 + 500 - 1000 =
    // -470.
    mInterval->start(static_cast<int>(std::max<qint64>(first, 1)));
}

void RecordingSession::intervalElapsed()
{
    // After the aligning shot the timer restarts at the plain period, so later expiries keep the
    // same offset within the second.
    if (mAligning) {
        mAligning = false;
        mInterval->start(mRecorder.permissions().samplePeriodMs);
    }
    emit sampleDue();
}

} // namespace metrolog
