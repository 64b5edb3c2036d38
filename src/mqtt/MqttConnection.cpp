#include "mqtt/MqttConnection.h"

#include <QFile>
#include <QMetaObject>
#include <QTimer>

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

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

MqttConnection::MqttConnection(QObject *parent) : QObject(parent) {}

MqttConnection::~MqttConnection()
{
    close();
}

QString MqttConnection::open(const MqttOptions &options, const QByteArray &willTopic, const QByteArray &willPayload)
{
    close();
    initLibrary();
    mUrl = options.url;
    const QString broker = mUrl.address();
    struct mosquitto *mosq = mosquitto_new(nullptr, true, this);
    if (!mosq)
        return QStringLiteral("MQTT: no client could be made: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    const auto refuse = [&](const QString &why) {
        mosquitto_destroy(mosq);
        return why;
    };
    mosquitto_connect_callback_set(mosq, &MqttConnection::onConnect);
    mosquitto_disconnect_callback_set(mosq, &MqttConnection::onDisconnect);
    mosquitto_publish_callback_set(mosq, &MqttConnection::onPublish);
    mosquitto_log_callback_set(mosq, &MqttConnection::onLog);
    mosquitto_reconnect_delay_set(mosq, 1, MaxBackoffSeconds, true);
    mosquitto_max_inflight_messages_set(mosq, MaxInflight);
    mosquitto_will_set(mosq, willTopic.constData(), willPayload.size(), willPayload.constData(), 1, true);
    if (!mUrl.user.isEmpty()) {
        const QByteArray user = mUrl.user.toUtf8();
        const int rc = mosquitto_username_pw_set(mosq, user.constData(),
                                                 options.password.isEmpty() ? nullptr : options.password.constData());
        if (rc != MOSQ_ERR_SUCCESS)
            return refuse(QStringLiteral("MQTT: the user name cannot be used: %1")
                              .arg(QString::fromUtf8(mosquitto_strerror(rc))));
    }
    if (mUrl.tls) {
        if (!options.caFile.isEmpty()) {
            QFile ca(options.caFile);
            if (!ca.open(QIODevice::ReadOnly))
                return refuse(
                    QStringLiteral("the CA file %1 cannot be read: %2").arg(options.caFile, ca.errorString()));
            const QByteArray caPath = QFile::encodeName(options.caFile);
            const int rc = mosquitto_tls_set(mosq, caPath.constData(), nullptr, nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS)
                return refuse(QStringLiteral("the CA file %1 cannot be used: %2")
                                  .arg(options.caFile, QString::fromUtf8(mosquitto_strerror(rc))));
        } else {
            mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        }
        if (options.insecure) {
            // Neither the certificate nor the name is checked.
            mosquitto_tls_opts_set(mosq, 0, nullptr, nullptr);
            mosquitto_tls_insecure_set(mosq, true);
        }
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosing = false;
        mLoopStarted = false;
        mLastLogError.clear();
    }
    mMosquitto = mosq;
    ++mSession;
    mRestartPending = false;
    mTlsFailures = 0;
    mStarting = true;
    mStarter = std::thread([this] { connectUntilDone(); });
    return QString();
}

void MqttConnection::restartAfterTlsFailure(unsigned session)
{
    if (session != mSession || !mMosquitto)
        return;
    mRestartPending = false;
    if (mStarting)
        return;
    if (mStarter.joinable())
        mStarter.join();
    if (mLoopStarted)
        mosquitto_loop_stop(mMosquitto, true);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLoopStarted = false;
        if (mClosing)
            return;
    }
    mStarting = true;
    mStarter = std::thread([this] { connectUntilDone(); });
}

void MqttConnection::connectUntilDone()
{
    struct Done
    {
        std::atomic<bool> &starting;
        ~Done() { starting = false; }
    } done{mStarting};
    const QByteArray host = mUrl.host.toUtf8();
    unsigned delay = 1;
    for (;;) {
        errno = 0;
        const int rc = mosquitto_connect_async(mMosquitto, host.constData(), mUrl.port, KeepaliveSeconds);
        const int savedErrno = errno;
        // Once the first connection is under way, libmosquitto's network
        // thread keeps it, and makes it again after a break.
        if (rc == MOSQ_ERR_SUCCESS) {
            std::lock_guard<std::mutex> lock(mMutex);
            if (!mClosing && mosquitto_loop_start(mMosquitto) == MOSQ_ERR_SUCCESS)
                mLoopStarted = true;
            return;
        }
        const QString why = failureText(rc, savedErrno);
        QMetaObject::invokeMethod(this, [this, why] { emit connectionLost(why); }, Qt::QueuedConnection);
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, std::chrono::seconds(delay), [this] { return mClosing; }))
            return;
        delay = std::min(delay * 2, MaxBackoffSeconds);
    }
}

int MqttConnection::publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retain)
{
    if (!mMosquitto)
        return -1;
    int mid = 0;
    const int rc = mosquitto_publish(mMosquitto, &mid, topic.constData(), payload.size(), payload.constData(), qos,
                                     retain);
    return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

void MqttConnection::close(bool clean)
{
    if (!mMosquitto)
        return;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mClosing = true;
    }
    mWake.notify_all();
    if (mStarter.joinable())
        mStarter.join();
    if (mLoopStarted) {
        // A clean disconnect ends the network thread after it sent
        // DISCONNECT; without a connection the thread may be waiting to try
        // again, and is stopped.
        const bool sent = clean && mosquitto_disconnect(mMosquitto) == MOSQ_ERR_SUCCESS;
        mosquitto_loop_stop(mMosquitto, !sent);
    }
    mosquitto_destroy(mMosquitto);
    mMosquitto = nullptr;
    mLoopStarted = false;
}

void MqttConnection::onConnect(struct mosquitto *, void *self, int rc)
{
    auto *connection = static_cast<MqttConnection *>(self);
    connection->mRefused = rc != 0;
    if (rc == 0) {
        QMetaObject::invokeMethod(connection, [connection] {
            connection->mTlsFailures = 0;
            emit connection->connected();
        }, Qt::QueuedConnection);
        return;
    }
    const QString why = connection->refusalText(rc);
    QMetaObject::invokeMethod(connection, [connection, why] { emit connection->connectionLost(why); },
                              Qt::QueuedConnection);
}

void MqttConnection::onDisconnect(struct mosquitto *, void *self, int rc)
{
    // 0: the disconnect this side asked for.
    const int savedErrno = errno;
    auto *connection = static_cast<MqttConnection *>(self);
    if (rc == 0 || connection->mRefused)
        return;
    const QString why = connection->failureText(rc, savedErrno);
    QMetaObject::invokeMethod(connection, [connection, why] { emit connection->connectionLost(why); },
                              Qt::QueuedConnection);
}

void MqttConnection::onPublish(struct mosquitto *, void *self, int mid)
{
    auto *connection = static_cast<MqttConnection *>(self);
    QMetaObject::invokeMethod(connection, [connection, mid] { emit connection->delivered(mid); },
                              Qt::QueuedConnection);
}

void MqttConnection::onLog(struct mosquitto *, void *self, int level, const char *text)
{
    if ((level & MOSQ_LOG_ERR) == 0 || !text)
        return;
    auto *connection = static_cast<MqttConnection *>(self);
    const QString error = QString::fromUtf8(text);
    {
        std::lock_guard<std::mutex> lock(connection->mMutex);
        connection->mLastLogError = error;
    }
    // A failed handshake calls no callback and is not tried again.
    if (!error.startsWith(QStringLiteral("OpenSSL Error")))
        return;
    const QString why = connection->failureText(MOSQ_ERR_TLS, 0);
    QMetaObject::invokeMethod(connection, [connection, why] {
        if (connection->mRestartPending)
            return;
        connection->mRestartPending = true;
        const unsigned delay = std::min(1u << std::min(connection->mTlsFailures, 3u), MaxBackoffSeconds);
        ++connection->mTlsFailures;
        const unsigned session = connection->mSession;
        QTimer::singleShot(std::chrono::seconds(delay), connection,
                           [connection, session] { connection->restartAfterTlsFailure(session); });
        emit connection->connectionLost(why);
    }, Qt::QueuedConnection);
}

QString MqttConnection::refusalText(int code) const
{
    const QString broker = mUrl.address();
    switch (code) {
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
    const QString broker = mUrl.address();
    QString logged;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        logged = mLastLogError;
        mLastLogError.clear();
        if (logged.startsWith(QStringLiteral("OpenSSL Error")))
            mLastTlsError = logged;
        else if (rc == MOSQ_ERR_TLS && logged.isEmpty())
            logged = mLastTlsError;
    }
    if (rc == MOSQ_ERR_TLS || logged.contains(QStringLiteral("OpenSSL")) || logged.contains(QStringLiteral("TLS"))) {
        QString text = QStringLiteral("the TLS connection to the MQTT broker %1 failed").arg(broker);
        if (!logged.isEmpty())
            text += QStringLiteral(": ") + logged;
        if (logged.contains(QStringLiteral("certificate verify failed")))
            text += QStringLiteral(" (the broker's certificate is not signed by a CA trusted here, or is not for the "
                                   "host name %1: give the CA that signed it with --mqtt-cafile)")
                        .arg(mUrl.host);
        return text;
    }
    switch (rc) {
    case MOSQ_ERR_ERRNO:
        return QStringLiteral("the MQTT broker %1 cannot be reached: %2")
            .arg(broker, QString::fromLocal8Bit(std::strerror(savedErrno)));
    case MOSQ_ERR_EAI:
        return QStringLiteral("the MQTT broker's host name %1 cannot be resolved").arg(mUrl.host);
    case MOSQ_ERR_CONN_LOST:
    case MOSQ_ERR_KEEPALIVE:
        return QStringLiteral("the connection to the MQTT broker %1 was lost").arg(broker);
    case MOSQ_ERR_CONN_REFUSED:
    case MOSQ_ERR_AUTH:
        return refusalText(5);
    default:
        return QStringLiteral("the connection to the MQTT broker %1 failed: %2")
            .arg(broker, QString::fromUtf8(mosquitto_strerror(rc)));
    }
}

} // namespace metrolog
