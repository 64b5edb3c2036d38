/*
 * Runs one broker connection on a thread of its own and reports back through signals queued to the
 * owner's thread. open() checks the options by building and then destroying a trial client, and
 * then starts run(). run() loops: it makes a fresh client, connects asynchronously, drives it in
 * serve() until it fails or close() sets mClosing, destroys it, queues connectionLost() with a
 * reason, and waits a backoff that doubles up to MaxBackoffSeconds. A generation number, raised
 * under mMutex for each client, ties the callbacks and publish() to the client they belong to.
 */
#include "mqtt/MqttConnection.h"

#include <QFile>
#include <QMetaObject>

#include <mosquitto.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>

namespace metrolog {

namespace {

// Seconds between PINGs: how soon a broker that vanished without closing
// the connection (a pulled cable) is noticed.
constexpr int KeepaliveSeconds = 15;

// mosquitto_lib_init() runs once per process, however many connections open and from whichever
// thread.
void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

MqttConnection::MqttConnection(QObject *parent) : QObject(parent) {}

MqttConnection::~MqttConnection()
{
    // Joins the network thread before the members it uses go away; destroying a still joinable
    // std::thread would call std::terminate.
    close();
}

struct mosquitto *MqttConnection::newClient(QString *why)
{
    // `this` is the userdata that the static callbacks cast back. A null id lets the library
    // choose one, and `true` asks for a clean session.
    struct mosquitto *mosq = mosquitto_new(nullptr, true, this);
    if (!mosq) {
        *why = QStringLiteral("MQTT: no client could be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return nullptr;
    }
    // Destroys the half-configured client, so a failed setup leaves no client behind.
    const auto refuse = [&](const QString &text) -> struct mosquitto * {
        mosquitto_destroy(mosq);
        *why = text;
        return nullptr;
    };
    // Messages are handed over from the caller's thread while this one
    // runs the loop.
    mosquitto_threaded_set(mosq, true);
    mosquitto_connect_callback_set(mosq, &MqttConnection::onConnect);
    mosquitto_disconnect_callback_set(mosq, &MqttConnection::onDisconnect);
    mosquitto_publish_callback_set(mosq, &MqttConnection::onPublish);
    mosquitto_log_callback_set(mosq, &MqttConnection::onLog);
    mosquitto_max_inflight_messages_set(mosq, MaxInflight);
    // The will is set on every client, QoS 1 and retained, because each connection is a new
    // client.
    mosquitto_will_set(mosq, mWillTopic.constData(), mWillPayload.size(), mWillPayload.constData(), 1, true);
    const MqttUrl &url = mOptions.url;
    if (!url.user.isEmpty()) {
        const QByteArray user = url.user.toUtf8();
        const int rc = mosquitto_username_pw_set(mosq, user.constData(),
                                                 mOptions.password.isEmpty() ? nullptr : mOptions.password.constData());
        if (rc != MOSQ_ERR_SUCCESS)
            return refuse(QStringLiteral("MQTT: the user name cannot be used: %1")
                              .arg(QString::fromUtf8(mosquitto_strerror(rc))));
    }
    if (url.tls) {
        if (!mOptions.caFile.isEmpty()) {
            QFile ca(mOptions.caFile);
            // Opening the file here gives the user QFile's reason when it cannot be read, before
            // libmosquitto sees the path.
            if (!ca.open(QIODevice::ReadOnly))
                return refuse(
                    QStringLiteral("the CA file %1 cannot be read: %2").arg(mOptions.caFile, ca.errorString()));
            const QByteArray caPath = QFile::encodeName(mOptions.caFile);
            const int rc = mosquitto_tls_set(mosq, caPath.constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS)
                return refuse(QStringLiteral("the CA file %1 cannot be used: %2")
                                  .arg(mOptions.caFile, QString::fromUtf8(mosquitto_strerror(rc))));
        } else {
            // Without a CA file, the certificates the operating system trusts are used.
            mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
        if (mOptions.insecure) {
            // Neither the certificate nor the name is checked.
            mosquitto_tls_opts_set(mosq, 0, nullptr, nullptr);
            mosquitto_tls_insecure_set(mosq, true);
        }
    }
    return mosq;
}

QString MqttConnection::open(const MqttOptions &options, const QByteArray &willTopic, const QByteArray &willPayload)
{
    // Stops any running connection first, so a second open() starts again with the new options.
    close();
    initLibrary();
    mOptions = options;
    mWillTopic = willTopic;
    mWillPayload = willPayload;
    // What cannot be used is said now, not at every attempt.
    QString why;
    // The trial client is only a check; run() builds its own client for each attempt.
    struct mosquitto *trial = newClient(&why);
    if (!trial)
        return why;
    mosquitto_destroy(trial);
    // These flags are reset before the thread starts; a stale mClosing would end run() at once.
    mClosing = false;
    mCleanClose = true;
    mUsable = 0;
    mThread = std::thread([this] { run(); });
    return QString();
}

void MqttConnection::run()
{
    const QByteArray host = mOptions.url.host.toUtf8();
    // Seconds until the next attempt: 1, 2, 4, then 5 from then on, because of the cap at
    // MaxBackoffSeconds.
    unsigned delay = 1;
    while (!mClosing) {
        QString why;
        unsigned generation = 0;
        if (struct mosquitto *client = newClient(&why)) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mClient = client;
                // Raised under mMutex because publish() compares mGeneration on the caller's
                // thread.
                generation = ++mGeneration;
            }
            // The callbacks read mServing; they run on this thread inside mosquitto_loop(), so it
            // needs no lock.
            mServing = generation;
            mRefusal.clear();
            mAccepted = false;
            mDisconnectErrno = 0;
            {
                std::lock_guard<std::mutex> lock(mLogMutex);
                mLastLogError.clear();
            }
            // Resolves the name here, on this thread, and begins connecting.
            errno = 0;
            int rc = mosquitto_connect_async(client, host.constData(), mOptions.url.port, KeepaliveSeconds);
            int savedErrno = errno;
            if (rc == MOSQ_ERR_SUCCESS) {
                rc = serve(client);
                // The errno saved by onDisconnect is preferred, since later calls may have
                // overwritten errno.
                savedErrno = mDisconnectErrno != 0 ? mDisconnectErrno : errno;
            }
            {
                std::lock_guard<std::mutex> lock(mMutex);
                // mClient is cleared under the lock before the client is destroyed, so publish()
                // cannot reach a destroyed client.
                mClient = nullptr;
            }
            // Whatever was not sent or not acknowledged goes with it.
            mosquitto_destroy(client);
            // A close() ends the thread without a connectionLost().
            if (mClosing)
                return;
            why = !mRefusal.isEmpty() ? mRefusal : failureText(rc, savedErrno);
            // The delay goes back to 1 s only after the broker accepted; repeated refusals keep
            // backing off.
            if (mAccepted)
                delay = 1;
        }
        // Also reached when newClient() failed, with its reason. mUsable is reset on the owner's
        // thread, the only one that touches it.
        QMetaObject::invokeMethod(this, [this, why] {
            mUsable = 0;
            emit connectionLost(why);
        }, Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(mMutex);
        // close() sets mClosing under mMutex before it notifies, so the wake-up cannot fall
        // between the predicate check and the wait.
        if (mWake.wait_for(lock, std::chrono::seconds(delay), [this] { return mClosing.load(); }))
            return;
        delay = std::min(delay * 2, MaxBackoffSeconds);
    }
}

int MqttConnection::serve(struct mosquitto *client)
{
    // How long a clean close waits for its DISCONNECT to be written.
    constexpr auto DisconnectWait = std::chrono::seconds(2);
    std::chrono::steady_clock::time_point disconnectBy;
    bool disconnecting = false;
    for (;;) {
        // Acts once, on the first loop that sees close().
        if (mClosing && !disconnecting) {
            // Without a DISCONNECT the socket is closed by
            // mosquitto_destroy(), and the broker publishes the will.
            if (!mCleanClose || !mAccepted || mosquitto_disconnect(client) != MOSQ_ERR_SUCCESS)
                return MOSQ_ERR_SUCCESS;
            disconnecting = true;
            disconnectBy = std::chrono::steady_clock::now() + DisconnectWait;
        }
        // Gives up on the DISCONNECT after DisconnectWait; the client is then destroyed like a
        // broken one.
        if (disconnecting && std::chrono::steady_clock::now() > disconnectBy)
            return MOSQ_ERR_SUCCESS;
        // A short timeout, so that close() is seen soon; a message handed
        // over wakes it at once.
        const int rc = mosquitto_loop(client, 100, 1);
        if (rc != MOSQ_ERR_SUCCESS)
            return rc;
    }
}

int MqttConnection::publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retain)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Refused until connected() for the current client has reached the owner's thread. mUsable is
    // 0 before that, or holds an older generation.
    if (!mClient || mUsable == 0 || mUsable != mGeneration)
        return -1;
    int mid = 0;
    const int rc = mosquitto_publish(mClient, &mid, topic.constData(), payload.size(), payload.constData(), qos,
                                     retain);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

void MqttConnection::close(bool clean)
{
    if (!mThread.joinable())
        return;
    // Set before mClosing, so that serve() reads the right mode when it sees the close.
    mCleanClose = clean;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosing = true;
    }
    mWake.notify_all();
    // Can wait up to DisconnectWait plus one loop timeout while a clean DISCONNECT is written.
    mThread.join();
    mUsable = 0;
}

void MqttConnection::onConnect(struct mosquitto *, void *self, int rc)
{
    auto *connection = static_cast<MqttConnection *>(self);
    // A nonzero rc is the broker's CONNACK refusal code; only its text is kept here.
    if (rc != 0) {
        // The broker closes the connection next; that is reported with this.
        connection->mRefusal = connection->refusalText(rc);
        return;
    }
    connection->mAccepted = true;
    // Captured now, so the queued call marks this client usable even if run() has made another
    // since.
    const unsigned generation = connection->mServing;
    QMetaObject::invokeMethod(connection, [connection, generation] {
        connection->mUsable = generation;
        emit connection->connected();
    }, Qt::QueuedConnection);
}

void MqttConnection::onDisconnect(struct mosquitto *, void *self, int rc)
{
    // 0: the disconnect this side asked for. The reason is reported when
    // the connection has ended.
    auto *connection = static_cast<MqttConnection *>(self);
    if (rc != 0)
        connection->mDisconnectErrno = errno;
}

void MqttConnection::onPublish(struct mosquitto *, void *self, int mid)
{
    auto *connection = static_cast<MqttConnection *>(self);
    const unsigned generation = connection->mServing;
    // Runs on the owner's thread, where mUsable is compared with the generation of the client that
    // acknowledged.
    QMetaObject::invokeMethod(connection, [connection, generation, mid] {
        // An id of an earlier connection would name another message now.
        if (generation == connection->mUsable)
            emit connection->delivered(mid);
    }, Qt::QueuedConnection);
}

void MqttConnection::onLog(struct mosquitto *, void *self, int level, const char *text)
{
    // Only error-level lines are kept, the latest overwriting the one before.
    if ((level & MOSQ_LOG_ERR) == 0 || !text)
        return;
    auto *connection = static_cast<MqttConnection *>(self);
    std::lock_guard<std::mutex> lock(connection->mLogMutex);
    connection->mLastLogError = QString::fromUtf8(text);
}

QString MqttConnection::refusalText(int code) const
{
    const QString broker = mOptions.url.address();
    switch (code) {
    // MQTT CONNACK codes 4 (bad user name or password) and 5 (not authorised) get a hint about the
    // credentials.
    case 4:
    case 5:
        return QStringLiteral("the MQTT broker %1 refused the connection: %2 (check the user name in the URL and "
                              "the password)")
            .arg(broker,
                 code == 4 ? QStringLiteral("wrong user name or password") : QStringLiteral("not authorised"));
    default:
        return QStringLiteral("the MQTT broker %1 refused the connection: %2")
            .arg(broker, QString::fromUtf8(mosquitto_connack_string(code)));
    }
}

QString MqttConnection::failureText(int rc, int savedErrno)
{
    const QString broker = mOptions.url.address();
    QString logged;
    {
        std::lock_guard<std::mutex> lock(mLogMutex);
        logged = mLastLogError;
    }
    // TLS failures are also recognised from the logged text, because the return code does not
    // always tell them apart.
    if (rc == MOSQ_ERR_TLS || logged.contains(QStringLiteral("OpenSSL")) || logged.contains(QStringLiteral("TLS"))) {
        QString text = QStringLiteral("the TLS connection to the MQTT broker %1 failed").arg(broker);
        if (!logged.isEmpty())
            text += QStringLiteral(": ") + logged;
        if (logged.contains(QStringLiteral("certificate verify failed")))
            text += QStringLiteral(" (the broker's certificate is not signed by a CA trusted here, or is not for the "
                                   "host name %1: give the CA that signed it with --mqtt-cafile)")
                        .arg(mOptions.url.host);
        return text;
    }
    switch (rc) {
    case MOSQ_ERR_ERRNO:
        return QStringLiteral("the MQTT broker %1 cannot be reached: %2")
            .arg(broker, QString::fromLocal8Bit(std::strerror(savedErrno)));
    case MOSQ_ERR_EAI:
        return QStringLiteral("the MQTT broker's host name %1 cannot be resolved").arg(mOptions.url.host);
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("the connection to the MQTT broker %1 was lost").arg(broker);
    case MOSQ_ERR_CONN_REFUSED:
    case MOSQ_ERR_AUTH:
        // Mapped to the same not-authorised text as CONNACK code 5.
        return refusalText(5);
    default:
        return QStringLiteral("the connection to the MQTT broker %1 failed: %2")
            .arg(broker, QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

} // namespace metrolog
