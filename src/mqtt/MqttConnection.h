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

// One client connection to a broker on libmosquitto. The network work,
// name resolution included, runs on a thread of its own, so nothing here
// waits for the network on the caller's thread; what it learns comes back
// as signals queued to the thread this object lives in. Each connection is
// a fresh libmosquitto client: what was handed to one that broke is dropped
// with it, never sent again by the library, so the caller alone decides
// what goes again after a break, and in which order. A connection that
// cannot be made or breaks is made again at growing intervals of at most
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
    // Hands one message to libmosquitto and gives its message id; -1 when
    // it is refused: outside connected() .. connectionLost(), whose
    // messages are dropped with the connection that broke.
    int publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retain);
    // Ends the connection and its thread: with `clean`, by a DISCONNECT,
    // after which the broker drops the will; without, by closing the
    // socket, so that the broker publishes the will.
    void close(bool clean = true);
    bool isOpen() const { return mThread.joinable(); }

signals:
    void connected();
    // The connection broke or could not be made, or the broker refused it;
    // `why` is a sentence for the user, naming the broker. It is tried
    // again.
    void connectionLost(const QString &why);
    // The broker acknowledged the QoS 1 message `mid` (PUBACK).
    void delivered(int mid);

private:
    static void onConnect(struct mosquitto *, void *self, int rc);
    static void onDisconnect(struct mosquitto *, void *self, int rc);
    static void onPublish(struct mosquitto *, void *self, int mid);
    static void onLog(struct mosquitto *, void *self, int level, const char *text);
    // A client set up with the options; nothing, with `why`, when it
    // cannot be made.
    struct mosquitto *newClient(QString *why);
    // The network thread: connects, serves and connects again until close().
    void run();
    // Runs one connection until it ends or close() ends it; libmosquitto's
    // code for how it ended.
    int serve(struct mosquitto *client);
    // The text for a failure `rc` of libmosquitto, with what it logged.
    QString failureText(int rc, int savedErrno);
    QString refusalText(int code) const;

    MqttOptions mOptions;
    QByteArray mWillTopic;
    QByteArray mWillPayload;
    std::thread mThread;
    std::atomic<bool> mClosing{false};
    std::atomic<bool> mCleanClose{true};
    // Guards mClient and mGeneration; never held by the network thread while
    // it calls libmosquitto, so that a callback cannot wait for it.
    std::mutex mMutex;
    std::condition_variable mWake;
    struct mosquitto *mClient = nullptr;
    // Counts the clients made, so that what one reported is not taken for
    // the next.
    unsigned mGeneration = 0;
    // The client whose connected() was emitted and no connectionLost()
    // since; 0 for none. The caller's thread only.
    unsigned mUsable = 0;
    // The network thread only: the client it serves, the broker's refusal
    // of the current attempt, whether it accepted it, and errno when it
    // broke.
    unsigned mServing = 0;
    QString mRefusal;
    bool mAccepted = false;
    int mDisconnectErrno = 0;
    // The last error libmosquitto logged, for the reason of a failure.
    std::mutex mLogMutex;
    QString mLastLogError;
};

} // namespace metrolog
