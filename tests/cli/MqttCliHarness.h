#pragma once

// What the tests of metrolog-cli record --mqtt share: simulated meters,
// recorders run in a home of their own, and what they published.

#include "CliHarness.h"
#include "FileContents.h"
#include "MosquittoBroker.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>

namespace metrolog {

using namespace std::chrono_literals;

// A simulated meter of its own: `metrolog-cli simulate` on a link.
class SimulatedMeter
{
public:
    SimulatedMeter(const QString &link, const QString &scenario = QStringLiteral("dc"))
    {
        mProcess.start(QStringLiteral(METROLOG_CLI_PATH),
                       {QStringLiteral("simulate"), QStringLiteral("--scenario"), scenario, QStringLiteral("--link"),
                        link, QStringLiteral("--interval-ms"), QStringLiteral("250")});
        EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(link); }, 10s)) << link.toStdString();
    }
    ~SimulatedMeter()
    {
        mProcess.terminate();
        mProcess.waitForFinished(5000);
    }

private:
    QProcess mProcess;
};

// `metrolog-cli record` at home in `dir`, with `environment` added.
class RecorderRun
{
public:
    RecorderRun(const QTemporaryDir &dir, const QStringList &arguments,
             const std::map<QString, QString> &environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("METROLOG_MQTT_PASSWORD"));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        for (const auto &[name, value] : environment)
            env.insert(name, value);
        mProcess.setProcessEnvironment(env);
        mProcess.start(QStringLiteral(METROLOG_CLI_PATH), QStringList{QStringLiteral("record")} + arguments);
        EXPECT_TRUE(mProcess.waitForStarted(5000));
    }
    ~RecorderRun()
    {
        mProcess.kill();
        mProcess.waitForFinished(5000);
    }

    // Runs the event loop until the recorder ends; -1 when it does not
    // within a minute.
    int exitCode()
    {
        if (!waitUntil([this] { return mProcess.state() == QProcess::NotRunning; }, 60s))
            return -1;
        mOut += mProcess.readAllStandardOutput();
        mErr += mProcess.readAllStandardError();
        return mProcess.exitStatus() == QProcess::NormalExit ? mProcess.exitCode() : -1;
    }
    void signal(int number) { ::kill(static_cast<pid_t>(mProcess.processId()), number); }
    QByteArray standardError()
    {
        mErr += mProcess.readAllStandardError();
        return mErr;
    }
    QByteArray standardOutput()
    {
        mOut += mProcess.readAllStandardOutput();
        return mOut;
    }

private:
    QProcess mProcess;
    QByteArray mOut;
    QByteArray mErr;
};

inline QString url(const MosquittoBroker &broker, const QString &topic)
{
    return QStringLiteral("mqtt://127.0.0.1:%1/%2").arg(broker.port()).arg(topic);
}

// The CSV rows of an output file, split into their fields.
inline std::vector<QList<QByteArray>> csvRows(const QString &file)
{
    std::vector<QList<QByteArray>> rows;
    const QList<QByteArray> lines = readAll(file).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            rows.push_back(lines[i].split(';'));
    }
    return rows;
}

// The distinct seqs of the samples received on `topic`.
inline std::set<qint64> seqsOf(MqttWatch &watch, const QString &topic)
{
    std::set<qint64> seqs;
    for (const QJsonObject &sample : watch.json(topic))
        seqs.insert(sample.value(QStringLiteral("seq")).toInteger());
    return seqs;
}

inline std::set<qint64> oneTo(std::size_t count)
{
    std::set<qint64> seqs;
    for (std::size_t i = 1; i <= count; ++i)
        seqs.insert(static_cast<qint64>(i));
    return seqs;
}

class MetrologCliMqtt : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!MosquittoBroker::available())
            GTEST_SKIP() << MosquittoBroker::Program << " is not installed (scripts/install-deps.sh)";
    }
    QTemporaryDir mDir;
    QString file(const QString &name) const { return mDir.filePath(name); }
};

} // namespace metrolog
