/*
 * Moves a recording's samples and events from a SampleSource to an MQTT connection with
 * at-least-once delivery, and emits a status whenever it changes. pump() reads rows by rowid into
 * two Streams, one for samples and one for events, and records each message id in mSent.
 * onDelivered() maps an id back to its row, and acknowledge() pops the acknowledged head of that
 * stream. onConnected() rewinds both streams, so rows not acknowledged are read from the source
 * again. stop() blocks in a nested event loop for up to OfflineWait.
 */
#include "mqtt/MqttPublisher.h"

#include "meter/Reading.h"
#include "mqtt/MqttConnection.h"
#include "mqtt/MqttPayloads.h"
#include "mqtt/SampleSource.h"

#include <QEventLoop>
#include <QTimer>

namespace metrolog {

namespace {

// Rows read from the source at once.
constexpr int ReadBatch = 500;
// Events handed to the network and not yet acknowledged, at most.
constexpr int EventWindow = 100;

} // namespace

// Marks the row and then pops every acknowledged entry at the front, so the head is always the
// oldest row still owed. Example: with 10, 11 and 12 in flight, acking 11 sets acked to 1 and pops
// nothing; acking 10 then pops 10 and 11 and leaves acked at 0. A rowid below the head, or one
// already acknowledged, is ignored.
void MqttPublisher::Stream::acknowledge(std::int64_t rowid)
{
    if (inflight.empty() || rowid < inflight.front().rowid)
        return;
    // With consecutive rowids, rowid 12 against head 10 sits at index 2; the entry's rowid is
    // checked before the index is trusted.
    const auto index = static_cast<std::size_t>(rowid - inflight.front().rowid);
    // Rows are handed over with consecutive rowids only within one read;
    // a gap (a row the source skipped) is searched for.
    Inflight *entry = index < inflight.size() && inflight[index].rowid == rowid ? &inflight[index] : nullptr;
    for (auto it = inflight.begin(); !entry && it != inflight.end(); ++it) {
        if (it->rowid == rowid)
            entry = &*it;
    }
    if (!entry || entry->acked)
        return;
    entry->acked = true;
    ++acked;
    while (!inflight.empty() && inflight.front().acked) {
        inflight.pop_front();
        --acked;
    }
}

// Resumes from the oldest row still owed. Rows after it that were already acknowledged are sent
// again as well. With nothing in flight, nextRowid is left as it is.
void MqttPublisher::Stream::rewind()
{
    if (!inflight.empty())
        nextRowid = inflight.front().rowid;
    inflight.clear();
    acked = 0;
}

MqttPublisher::MqttPublisher(QObject *parent) : QObject(parent) {}

MqttPublisher::~MqttPublisher()
{
    stop();
}

// Topic "lab/bench1" with leaf "sample" gives "lab/bench1/sample".
QByteArray MqttPublisher::topic(const char *leaf) const
{
    return mOptions.url.topic.toUtf8() + '/' + leaf;
}

QString MqttPublisher::start(const MqttOptions &options)
{
    stop();
    mOptions = options;
    mConnection = std::make_unique<MqttConnection>();
    connect(mConnection.get(), &MqttConnection::connected, this, &MqttPublisher::onConnected);
    connect(mConnection.get(), &MqttConnection::connectionLost, this, &MqttPublisher::onConnectionLost);
    connect(mConnection.get(), &MqttConnection::delivered, this, &MqttPublisher::onDelivered);
    // The will "offline" is handed to open(), so the broker announces a connection that is lost.
    // On failure the connection is dropped and the reason is returned.
    if (const QString why = mConnection->open(options, topic("status"), QByteArrayLiteral("offline")); !why.isEmpty()) {
        mConnection.reset();
        return why;
    }
    setStatus(State::Connecting, QString());
    return QString();
}

void MqttPublisher::stop()
{
    if (!mConnection)
        return;
    // "offline" not acknowledged: the socket is closed without a
    // DISCONNECT, so that the broker publishes the will instead.
    bool offline = false;
    if (mConnected) {
        mOfflineMid = mConnection->publish(topic("status"), QByteArrayLiteral("offline"), 1, true);
        if (mOfflineMid >= 0) {
            // Blocks until the broker acknowledges "offline", the connection drops or OfflineWait
            // runs out. Both connections are removed afterwards, because the lambda refers to
            // variables that go out of scope here.
            QEventLoop loop;
            QTimer limit;
            limit.setSingleShot(true);
            connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            const QMetaObject::Connection done =
                connect(mConnection.get(), &MqttConnection::delivered, &loop, [&](int mid) {
                    if (mid == mOfflineMid) {
                        offline = true;
                        loop.quit();
                    }
                });
            const QMetaObject::Connection lost =
                connect(mConnection.get(), &MqttConnection::connectionLost, &loop, &QEventLoop::quit);
            limit.start(OfflineWait);
            loop.exec();
            disconnect(done);
            disconnect(lost);
        }
        mOfflineMid = -1;
    }
    mConnection->close(offline);
    mConnection.reset();
    mConnected = false;
    endRecording();
    setStatus(State::Off, QString());
}

void MqttPublisher::publishReading(const Reading &reading, std::int32_t maxCounts, const QDateTime &time)
{
    if (!mConnected)
        return;
    mConnection->publish(topic("reading"), MqttPayloads::reading(reading, time, maxCounts), 0, false);
}

void MqttPublisher::beginRecording(std::unique_ptr<SampleSource> source, const QString &recording,
                                   std::int32_t maxCounts)
{
    // Resets the streams to rowid 1 and clears mFirstSampleRowid, so the new source is read from
    // its start and seq begins again.
    endRecording();
    mSource = std::move(source);
    mRecording = recording;
    mMaxCounts = maxCounts;
    pump();
}

void MqttPublisher::recordingGrew()
{
    pump();
}

void MqttPublisher::endRecording()
{
    // Acknowledgements still to come for the rows of this recording are
    // not taken for those of the next.
    mSent.clear();
    mSource.reset();
    mSamples = Stream();
    mEvents = Stream();
    mFirstSampleRowid = 0;
    updateStatus();
}

std::int64_t MqttPublisher::waitingSamples()
{
    if (!mSource)
        return 0;
    // Counts the rows from the first one owed up to the source's last, minus those acknowledged
    // out of order. Example: last 120, head 101 and acked 5 give 120-101+1-5 = 15.
    const std::int64_t last = mSource->lastSampleRowid();
    // The first row not acknowledged: the head of the window, or the next
    // row to send when none is on its way.
    const std::int64_t firstWaiting = mSamples.inflight.empty() ? mSamples.nextRowid : mSamples.inflight.front().rowid;
    return std::max<std::int64_t>(0, last - firstWaiting + 1 - mSamples.acked);
}

// Wakes every Tick and pumps again. Time spent disconnected adds to `away`. Time spent connected
// without the sample count falling adds to `quiet`, which resets on each drop, so a broker that
// keeps acknowledging is waited for.
std::int64_t MqttPublisher::waitForDelivery(std::chrono::milliseconds awayLimit)
{
    if (!mSource)
        return 0;
    pump();
    constexpr std::chrono::milliseconds Tick{50};
    std::chrono::milliseconds away{0};
    std::chrono::milliseconds quiet{0};
    std::int64_t waiting = waitingSamples();
    QEventLoop loop;
    QTimer tick;
    connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(Tick);
    while ((waiting > 0 || !mEvents.inflight.empty()) && away < awayLimit && quiet < awayLimit) {
        loop.exec();
        pump();
        const std::int64_t now = waitingSamples();
        if (!mConnected) {
            away += Tick;
        } else if (now < waiting) {
            quiet = std::chrono::milliseconds{0};
        } else {
            quiet += Tick;
        }
        waiting = now;
    }
    updateStatus();
    return waiting;
}

void MqttPublisher::onConnected()
{
    mConnected = true;
    // What was on its way at the break goes again, from the source.
    mSamples.rewind();
    mEvents.rewind();
    // The rows these ids stood for were rewound and will go out under new ids.
    mSent.clear();
    mConnection->publish(topic("status"), QByteArrayLiteral("online"), 1, true);
    if (mOptions.discovery)
        mConnection->publish(MqttPayloads::discoveryTopic(mOptions.url.topic),
                             MqttPayloads::discoveryConfig(mOptions.url.topic), 1, true);
    setStatus(State::Connected, QString());
    pump();
}

void MqttPublisher::onConnectionLost(const QString &why)
{
    mConnected = false;
    setStatus(State::Reconnecting, why);
}

// Ids not in mSent, such as "online" or ids forgotten by a rewind or by endRecording(), are
// ignored. Each acknowledgement frees room in the window, so pump() follows.
void MqttPublisher::onDelivered(int mid)
{
    const auto it = mSent.find(mid);
    if (it == mSent.end())
        return;
    const Sent sent = it->second;
    mSent.erase(it);
    (sent.kind == Kind::Sample ? mSamples : mEvents).acknowledge(sent.rowid);
    pump();
}

void MqttPublisher::pump()
{
    if (mConnected && mSource) {
        pumpSamples();
        pumpEvents();
    }
    updateStatus();
}

// Fills the window in reads of at most ReadBatch rows. Example: with 1,700 in flight, room is 300,
// so up to 300 rows are read. An empty read ends the loop.
void MqttPublisher::pumpSamples()
{
    const QByteArray sampleTopic = topic("sample");
    while (static_cast<int>(mSamples.inflight.size()) < InflightWindow) {
        const int room = InflightWindow - static_cast<int>(mSamples.inflight.size());
        const std::vector<SampleSource::Sample> rows =
            mSource->samplesFrom(mSamples.nextRowid, std::min(room, ReadBatch));
        if (rows.empty())
            return;
        // seq counts from the first rowid read, so a source whose first row has rowid 5 still
        // gives that row seq 1.
        if (mFirstSampleRowid == 0)
            mFirstSampleRowid = rows.front().rowid;
        for (const SampleSource::Sample &sample : rows) {
            const std::int64_t seq = sample.rowid - mFirstSampleRowid + 1;
            const QByteArray json = MqttPayloads::sample(sample.row, seq, mRecording, mMaxCounts);
            const int mid = mConnection->publish(sampleTopic, json, 1, false);
            // Refused at once: the connection is going; the row goes
            // again after the break.
            if (mid < 0)
                return;
            mSent[mid] = Sent{Kind::Sample, sample.rowid};
            mSamples.inflight.push_back(Inflight{sample.rowid, false});
            mSamples.nextRowid = sample.rowid + 1;
        }
    }
}

void MqttPublisher::pumpEvents()
{
    const QByteArray eventTopic = topic("event");
    while (static_cast<int>(mEvents.inflight.size()) < EventWindow) {
        const int room = EventWindow - static_cast<int>(mEvents.inflight.size());
        const std::vector<SampleSource::Event> rows = mSource->eventsFrom(mEvents.nextRowid, room);
        if (rows.empty())
            return;
        for (const SampleSource::Event &event : rows) {
            const int mid = mConnection->publish(eventTopic, MqttPayloads::event(event.event, mRecording), 1, false);
            if (mid < 0)
                return;
            mSent[mid] = Sent{Kind::Event, event.rowid};
            mEvents.inflight.push_back(Inflight{event.rowid, false});
            mEvents.nextRowid = event.rowid + 1;
        }
    }
}

void MqttPublisher::setStatus(State state, const QString &problem)
{
    mStatus.state = state;
    mStatus.problem = problem;
    updateStatus();
}

// Emits only when state, problem or waiting count differ from what was last emitted.
void MqttPublisher::updateStatus()
{
    Status now = mStatus;
    now.waiting = waitingSamples();
    if (now != mLastEmitted) {
        mStatus = now;
        mLastEmitted = now;
        emit statusChanged(now);
    }
}

// Example: Connected with 3 waiting gives "connected, 3 samples waiting"; with 0 waiting it gives
// "connected".
QString MqttPublisher::statusText(const Status &status)
{
    QString text;
    switch (status.state) {
    case State::Off: text = QStringLiteral("off"); break;
    case State::Connecting: text = QStringLiteral("connecting"); break;
    case State::Connected: text = QStringLiteral("connected"); break;
    case State::Reconnecting: text = QStringLiteral("reconnecting"); break;
    }
    if (status.waiting > 0)
        text += status.waiting == 1 ? QStringLiteral(", 1 sample waiting")
                                    : QStringLiteral(", %1 samples waiting").arg(status.waiting);
    return text;
}

} // namespace metrolog
