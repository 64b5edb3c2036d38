#pragma once

#include "mqtt/MqttOptions.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;

namespace metrolog {

// One client connection to a broker on libmosquitto. The network work runs
// on libmosquitto's own thread (mosquitto_loop_start), and until the first
// connection succeeds on a starter thread, so nothing here ever waits for
// the network on the caller's thread; what the network thread learns comes
// back as signals queued to the thread this object lives in. Lost
// connections are made again by libmosquitto, and a first connection or a
// failed TLS handshake here, at growing intervals of at most
// MaxBackoffSeconds.
class MqttConnection : public QObject
{
    Q_OBJECT
public:
    // The longest wait between two attempts to connect, in seconds.
    static constexpr unsigned MaxBackoffSeconds = 5;
    // QoS 1 messages on the wire at once; more wait in libmosquitto's queue.
    static constexpr int MaxInflight = 1000;

    explicit MqttConnection(QObject *parent = nullptr);
    ~MqttConnection() override;
    MqttConnection(const MqttConnection &) = delete;
    MqttConnection &operator=(const MqttConnection &) = delete;

    // Begins connecting with `options`; the broker publishes `willPayload`
    // on `willTopic` (retained) if the connection breaks without a
    // disconnect. An empty text when it began, else why it cannot (a CA
    // file that cannot be read, no memory); nothing then runs.
    QString open(const MqttOptions &options, const QByteArray &willTopic, const QByteArray &willPayload);
    // Hands one message to libmosquitto and gives its message id, -1 when
    // it refused it at once. Call only between connected() and the next
    // connectionLost(); libmosquitto sends it again after a break itself.
    int publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retain);
    // Ends the connection and the threads: with `clean`, by a DISCONNECT,
    // after which the broker drops the will; without, by closing the
    // socket, so that the broker publishes the will.
    void close(bool clean = true);
    bool isOpen() const { return mMosquitto != nullptr; }

signals:
    void connected();
    // The connection broke or could not be made, or the broker refused it;
    // `why` is a sentence for the user, naming the broker. libmosquitto goes
    // on trying.
    void connectionLost(const QString &why);
    // The broker acknowledged the QoS 1 message `mid` (PUBACK).
    void delivered(int mid);

private:
    static void onConnect(struct mosquitto *, void *self, int rc);
    static void onDisconnect(struct mosquitto *, void *self, int rc);
    static void onPublish(struct mosquitto *, void *self, int mid);
    static void onLog(struct mosquitto *, void *self, int level, const char *text);
    void connectUntilDone();
    // After a failed TLS handshake libmosquitto's network thread gives up:
    // it is ended and a new attempt begun, after the backoff.
    void restartAfterTlsFailure(unsigned session);
    // The text for a failure `rc` of libmosquitto, with what it logged.
    QString failureText(int rc, int savedErrno);
    QString refusalText(int code) const;

    struct mosquitto *mMosquitto = nullptr;
    MqttUrl mUrl;
    std::thread mStarter;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mClosing = false;
    bool mLoopStarted = false;
    // The broker refused the last attempt: the disconnect that follows says
    // nothing more.
    std::atomic<bool> mRefused{false};
    // The starter thread is still trying: it needs no restart.
    std::atomic<bool> mStarting{false};
    // Counts open()s, so that a restart meant for an earlier connection
    // does nothing.
    unsigned mSession = 0;
    bool mRestartPending = false;
    unsigned mTlsFailures = 0;
    // The last error libmosquitto logged, for the reason of a failure.
    QString mLastLogError;
    // The last TLS error, for the attempts that fail without logging it again.
    QString mLastTlsError;
};

} // namespace metrolog
