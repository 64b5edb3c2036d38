#pragma once

// A real MQTT broker for the tests: Debian's mosquitto, on a free port of
// 127.0.0.1 only, with a configuration written here, in a folder of its
// own. It can be stopped and started again on the same port, and keeps
// its subscribers' sessions over that (persistence), so that a subscriber
// misses nothing published while it reconnects. MqttWatch reads what is
// published with mosquitto_sub.

#include "EventLoopWait.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <pwd.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace metrolog {

class MosquittoBroker
{
public:
    static constexpr const char *Program = "/usr/sbin/mosquitto";
    static bool available() { return QFileInfo(QString::fromLatin1(Program)).isExecutable(); }

    // `listenerLines` go after the listener line (TLS files), `lines`
    // before it (password_file, allow_anonymous).
    explicit MosquittoBroker(QStringList lines = {}, QStringList listenerLines = {})
        : mLines(std::move(lines)), mListenerLines(std::move(listenerLines)), mPort(freePort())
    {
    }
    ~MosquittoBroker() { stop(); }
    MosquittoBroker(const MosquittoBroker &) = delete;
    MosquittoBroker &operator=(const MosquittoBroker &) = delete;

    std::uint16_t port() const { return mPort; }
    QString folder() const { return mFolder.path(); }
    QString filePath(const QString &name) const { return mFolder.filePath(name); }
    QByteArray log() const
    {
        QFile file(mFolder.filePath(QStringLiteral("broker.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts it and waits until it takes connections; false when it does
    // not within seconds.
    bool start()
    {
        // Run as root, mosquitto would become the user "mosquitto", who may
        // not write this folder.
        const passwd *user = ::getpwuid(::getuid());
        QStringList config{
            QStringLiteral("user %1").arg(QString::fromLocal8Bit(user ? user->pw_name : "root")),
            QStringLiteral("persistence true"),
            QStringLiteral("persistence_location %1/").arg(mFolder.path()),
            QStringLiteral("max_queued_messages 0"),
            QStringLiteral("log_dest file %1").arg(mFolder.filePath(QStringLiteral("broker.log"))),
            QStringLiteral("log_type all"),
        };
        if (!mLines.join(QLatin1Char('\n')).contains(QStringLiteral("allow_anonymous")))
            config << QStringLiteral("allow_anonymous true");
        config << mLines << QStringLiteral("listener %1 127.0.0.1").arg(mPort) << mListenerLines;
        QFile file(mFolder.filePath(QStringLiteral("mosquitto.conf")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write((config.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0)
            return false;
        file.close();
        mProcess = std::make_unique<QProcess>();
        mProcess->setStandardErrorFile(mFolder.filePath(QStringLiteral("stderr.txt")));
        mProcess->start(QString::fromLatin1(Program), {QStringLiteral("-c"), file.fileName()});
        if (!mProcess->waitForStarted(5000))
            return false;
        return waitUntil([this] { return accepts(); }, std::chrono::seconds(10));
    }

    // Stops it as a service manager does (SIGTERM); it saves its sessions.
    void stop()
    {
        if (!mProcess)
            return;
        mProcess->terminate();
        if (!mProcess->waitForFinished(10000)) {
            mProcess->kill();
            mProcess->waitForFinished(5000);
        }
        mProcess.reset();
    }

    bool accepts() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(mPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    // A port of 127.0.0.1 that nothing listens on now.
    static std::uint16_t freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        std::uint16_t port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

private:
    QStringList mLines;
    QStringList mListenerLines;
    QTemporaryDir mFolder;
    std::uint16_t mPort = 0;
    std::unique_ptr<QProcess> mProcess;
};

// What is published under a topic filter, as mosquitto_sub receives it with
// a session that outlives a restart of the broker (QoS 1, clean session
// off), so nothing published while it reconnects is missed.
class MqttWatch
{
public:
    struct Message
    {
        QString topic;
        QByteArray payload;
    };

    MqttWatch(const MosquittoBroker &broker, const QString &filter, const QStringList &extra = {})
    {
        static int watches = 0;
        const QString id = QStringLiteral("watch-%1-%2-%3").arg(::getpid()).arg(broker.port()).arg(++watches);
        mProcess.start(QStringLiteral("mosquitto_sub"),
                       QStringList{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                   QString::number(broker.port()), QStringLiteral("-i"), id, QStringLiteral("-c"),
                                   QStringLiteral("-q"), QStringLiteral("1"), QStringLiteral("-v"),
                                   QStringLiteral("-t"), filter}
                           + extra);
        mProcess.waitForStarted(5000);
        // Subscribed once the broker lists the subscription in its log.
        waitUntil([&] { return broker.log().contains(id.toUtf8() + " 1 " + filter.toUtf8()); },
                  std::chrono::seconds(10));
    }
    ~MqttWatch()
    {
        mProcess.terminate();
        mProcess.waitForFinished(5000);
    }

    // Every message so far, in the order received.
    const std::vector<Message> &messages()
    {
        mBuffer += mProcess.readAllStandardOutput();
        qsizetype end;
        while ((end = mBuffer.indexOf('\n')) >= 0) {
            const QByteArray line = mBuffer.left(end);
            mBuffer.remove(0, end + 1);
            const qsizetype space = line.indexOf(' ');
            mMessages.push_back(space < 0 ? Message{QString::fromUtf8(line), QByteArray()}
                                          : Message{QString::fromUtf8(line.left(space)), line.mid(space + 1)});
        }
        return mMessages;
    }

    std::vector<QJsonObject> json(const QString &topic)
    {
        std::vector<QJsonObject> objects;
        for (const Message &message : messages()) {
            if (message.topic == topic)
                objects.push_back(QJsonDocument::fromJson(message.payload).object());
        }
        return objects;
    }

    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return waitUntil([&] {
            messages();
            return done();
        }, limit);
    }

    QByteArray errors() { return mProcess.readAllStandardError(); }

private:
    QProcess mProcess;
    QByteArray mBuffer;
    std::vector<Message> mMessages;
};

// The retained message of `topic` now, read by a mosquitto_sub of its own;
// empty when there is none.
inline QByteArray retainedMessage(const MosquittoBroker &broker, const QString &topic,
                                  const QStringList &extra = {})
{
    QProcess sub;
    sub.start(QStringLiteral("mosquitto_sub"),
              QStringList{QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                          QString::number(broker.port()), QStringLiteral("-t"), topic, QStringLiteral("-C"),
                          QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("3"),
                          QStringLiteral("--retained-only")}
                  + extra);
    sub.waitForFinished(10000);
    return sub.readAllStandardOutput().trimmed();
}

} // namespace metrolog
