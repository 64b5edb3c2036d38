#pragma once

#include "mqtt/MqttOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

namespace metrolog {

class MqttConnection;
class SampleSource;
struct Reading;

// Publishes one bench to an MQTT broker, for both front ends:
//   TOPIC/status   "online" (retained) while connected; "offline" from the
//                  broker's last will, or published at a clean stop()
//   TOPIC/reading  every reading, QoS 0
//   TOPIC/sample   every sample of the recording, QoS 1, in seq order
//   TOPIC/event    every event of the recording, QoS 1
// Samples and events are read from the recording's SampleSource and count
// as delivered only once the broker acknowledged them; after a break every
// one not acknowledged is read and sent again, in order (at least once).
// At most InflightWindow samples are handed to the network at a time.
// Nothing here waits for the network, except waitForDelivery() when asked.
//
//   publisher.start(options);               // connects in the background
//   publisher.publishReading(reading, maxCounts);
//   publisher.beginRecording(SampleSource::ofJournal(path, &error), name, maxCounts);
//   publisher.recordingGrew();              // after each sample or event
//   publisher.waitForDelivery(10s);         // the broker's last chance
//   publisher.stop();
class MqttPublisher : public QObject
{
    Q_OBJECT
public:
    enum class State {
        // Not started, or stopped.
        Off,
        // Started; no connection yet.
        Connecting,
        Connected,
        // The connection broke or was refused; trying again.
        Reconnecting
    };
    struct Status
    {
        State state = State::Off;
        // Samples of the recording not yet acknowledged by the broker.
        std::int64_t waiting = 0;
        // Why the last attempt failed, while not connected; else empty.
        QString problem;

        bool operator==(const Status &other) const
        {
            return state == other.state && waiting == other.waiting && problem == other.problem;
        }
        bool operator!=(const Status &other) const { return !(*this == other); }
    };

    // Samples handed to the network and not yet acknowledged, at most:
    // enough for thousands of samples a second over a link of some
    // milliseconds, bounded so that a broker away costs no memory.
    static constexpr int InflightWindow = 2000;
    // How long a clean stop waits for "offline" to be acknowledged.
    static constexpr std::chrono::milliseconds OfflineWait{2000};

    explicit MqttPublisher(QObject *parent = nullptr);
    // Stops it as stop() does; call stop() before the application object
    // goes, since stop() runs the event loop while it waits.
    ~MqttPublisher() override;

    // Connects with `options` in the background (a running connection is
    // stopped first). An empty text when it began, else why it cannot.
    QString start(const MqttOptions &options);
    // Publishes "offline" (waiting up to OfflineWait for it), disconnects
    // and forgets the recording; samples not delivered stay in its journal.
    void stop();

    // Publishes a reading taken at `time` (QoS 0; dropped while not
    // connected: it is a live view).
    void publishReading(const Reading &reading, std::int32_t maxCounts,
                        const QDateTime &time = QDateTime::currentDateTime());

    // A recording began: its samples and events are read from `source`
    // (from its first rowid on) and published with `recording` as the
    // recording's name, seq counting from 1. Call it once the recording's
    // first rows can be in the source (after the recorder's Start).
    void beginRecording(std::unique_ptr<SampleSource> source, const QString &recording,
                        std::int32_t maxCounts);
    // New samples or events may be in the source.
    void recordingGrew();
    // Forgets the recording: its rows not yet delivered stay in its source
    // only. Until then (or the next beginRecording()) the rows of a
    // recording that ended go on being delivered.
    void endRecording();
    // Runs the event loop until every sample and event of the recording is
    // acknowledged, or the broker has been away for `awayLimit` in all, or
    // no acknowledgement came for `awayLimit` while connected. Returns the
    // samples not delivered.
    std::int64_t waitForDelivery(std::chrono::milliseconds awayLimit);

    Status status() const { return mStatus; }
    // "connected", "reconnecting", "connecting", "off", followed by
    // ", N samples waiting" when samples wait: for a status line.
    static QString statusText(const Status &status);
    // The broker as the user named it, without a password.
    QString brokerText() const { return mOptions.url.text(); }

signals:
    void statusChanged(const metrolog::MqttPublisher::Status &status);

private:
    struct Inflight
    {
        std::int64_t rowid = 0;
        bool acked = false;
    };
    // Rows of one kind (samples or events) on their way: handed to the
    // network in rowid order, acknowledged in any order.
    struct Stream
    {
        std::int64_t nextRowid = 1;
        std::deque<Inflight> inflight;
        // Entries of `inflight` acknowledged.
        std::int64_t acked = 0;
        // Whether `rowid` was acknowledged; pops the acknowledged head.
        void acknowledge(std::int64_t rowid);
        // After a break: what was not acknowledged goes again.
        void rewind();
    };
    enum class Kind { Sample, Event };
    struct Sent
    {
        Kind kind;
        std::int64_t rowid;
    };

    void onConnected();
    void onConnectionLost(const QString &why);
    void onDelivered(int mid);
    // Hands rows from the source to the network while the window allows.
    void pump();
    void pumpSamples();
    void pumpEvents();
    std::int64_t waitingSamples();
    void setStatus(State state, const QString &problem);
    void updateStatus();
    QByteArray topic(const char *leaf) const;

    std::unique_ptr<MqttConnection> mConnection;
    MqttOptions mOptions;
    Status mStatus;
    bool mConnected = false;
    std::unique_ptr<SampleSource> mSource;
    QString mRecording;
    std::int32_t mMaxCounts = 0;
    std::int64_t mFirstSampleRowid = 0;
    Stream mSamples;
    Stream mEvents;
    std::unordered_map<int, Sent> mSent;
    // The message id of the "offline" a stop waits for.
    int mOfflineMid = -1;
    Status mLastEmitted;
};

} // namespace metrolog
