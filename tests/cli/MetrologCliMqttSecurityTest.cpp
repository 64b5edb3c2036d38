#include "MqttCliHarness.h"

#include <QDirIterator>

namespace metrolog {
namespace {

// Runs a command of the test's own (openssl, mosquitto_passwd); false when it
// failed.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A CA of its own, and a broker certificate it signs for `names`
// ("IP:127.0.0.1,DNS:127.0.0.1"), made by openssl in `folder`.
bool makeCertificates(const QString &folder, const QString &ca, const QString &names)
{
    const auto at = [&](const QString &name) { return folder + QLatin1Char('/') + name; };
    QFile extensions(at(QStringLiteral("san.cnf")));
    if (!extensions.open(QIODevice::WriteOnly) || extensions.write("subjectAltName=" + names.toUtf8() + "\n") < 0)
        return false;
    extensions.close();
    const QString openssl = QStringLiteral("openssl");
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    return run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey
                            + QStringList{QStringLiteral("-keyout"), at(ca + QStringLiteral(".key")),
                                          QStringLiteral("-out"), at(ca + QStringLiteral(".pem")),
                                          QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                          QStringLiteral("/CN=Metrolog test ") + ca})
        && run(openssl, QStringList{QStringLiteral("req")} + ecKey
                            + QStringList{QStringLiteral("-keyout"), at(QStringLiteral("broker.key")),
                                          QStringLiteral("-out"), at(QStringLiteral("broker.csr")),
                                          QStringLiteral("-subj"), QStringLiteral("/CN=broker")})
        && run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                         at(QStringLiteral("broker.csr")), QStringLiteral("-CA"), at(ca + QStringLiteral(".pem")),
                         QStringLiteral("-CAkey"), at(ca + QStringLiteral(".key")), QStringLiteral("-CAcreateserial"),
                         QStringLiteral("-out"), at(QStringLiteral("broker.pem")), QStringLiteral("-days"),
                         QStringLiteral("2"), QStringLiteral("-extfile"), at(QStringLiteral("san.cnf"))});
}

// The CA the recorder is given: the one that signed the broker's
// certificate, another, or none (the system's CAs, which know neither).
enum class Ca { Signer, Other, System };

struct TlsCase
{
    const char *name;
    // The broker's certificate is for these names.
    const char *names;
    Ca ca;
    bool insecure;
    bool delivered;
    const char *said;
};

void recordOverTls(const QTemporaryDir &dir, const std::vector<TlsCase> &cases)
{
    const auto file = [&](const QString &name) { return dir.filePath(name); };
    for (const TlsCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir certificates;
        ASSERT_TRUE(makeCertificates(certificates.path(), QStringLiteral("right"), QString::fromLatin1(c.names)));
        QTemporaryDir other;
        ASSERT_TRUE(makeCertificates(other.path(), QStringLiteral("wrong"), QString::fromLatin1(c.names)));
        // Plain for the watch, TLS for the recorder.
        const std::uint16_t tlsPort = MosquittoBroker::freePort();
        MosquittoBroker broker({}, {QStringLiteral("listener %1 127.0.0.1").arg(tlsPort),
                                    QStringLiteral("certfile ") + certificates.filePath(QStringLiteral("broker.pem")),
                                    QStringLiteral("keyfile ") + certificates.filePath(QStringLiteral("broker.key"))});
        ASSERT_TRUE(broker.start());
        MqttWatch watch(broker, QStringLiteral("lab/tls/sample"));
        const QString link = file(QStringLiteral("meter-%1").arg(tlsPort));
        SimulatedMeter meter(link);
        QStringList arguments{link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--journal"),
                              file(QStringLiteral("run-%1.db").arg(tlsPort)), QStringLiteral("--mqtt"),
                              QStringLiteral("mqtts://127.0.0.1:%1/lab/tls").arg(tlsPort)};
        if (c.insecure)
            arguments << QStringLiteral("--mqtt-insecure");
        else if (c.ca != Ca::System)
            arguments << QStringLiteral("--mqtt-cafile")
                      << (c.ca == Ca::Signer ? certificates.filePath(QStringLiteral("right.pem"))
                                             : other.filePath(QStringLiteral("wrong.pem")));
        RecorderRun recorder(dir, arguments);
        ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
        const QString err = QString::fromUtf8(recorder.standardError());
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.said))) << err.toStdString();
        if (c.delivered) {
            EXPECT_TRUE(watch.waitFor([&] { return seqsOf(watch, QStringLiteral("lab/tls/sample")) == oneTo(2); }));
        } else {
            EXPECT_TRUE(err.contains(QStringLiteral("2 of the recording's samples were not delivered")))
                << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("--mqtt-cafile"))) << err.toStdString();
            EXPECT_TRUE(watch.messages().empty());
        }
    }
}

TEST_F(MetrologCliMqtt, TlsDeliversToABrokerWhoseCertificateIsChecked)
{
    recordOverTls(mDir, {
        {"the CA that signed it", "IP:127.0.0.1,DNS:127.0.0.1", Ca::Signer, false, true, "connected to mqtts://"},
        {"another CA, insecure as asked", "IP:127.0.0.1,DNS:127.0.0.1", Ca::Other, true, true,
         "connected to mqtts://"},
    });
}

TEST_F(MetrologCliMqtt, TlsRefusesAnotherCaOrAnotherHostSayingWhy)
{
    recordOverTls(mDir, {
        {"another CA", "IP:127.0.0.1,DNS:127.0.0.1", Ca::Other, false, false, "certificate verify failed"},
        {"a certificate for another host", "DNS:broker.elsewhere.example", Ca::Signer, false, false,
         "certificate verify failed"},
    });
}

TEST_F(MetrologCliMqtt, TlsWithoutACaFileTrustsTheSystemsCasOnly)
{
    recordOverTls(mDir, {
        {"the system's CAs", "IP:127.0.0.1,DNS:127.0.0.1", Ca::System, false, false, "certificate verify failed"},
    });
}

struct PasswordCase
{
    const char *name;
    const char *topic;
    std::map<QString, QString> environment;
    // --mqtt-password-file FILE, the file holding this
    const char *file;
    bool delivered;
};

constexpr const char *Password = "Pa55-Secret-Word";

void recordWithPasswords(const QTemporaryDir &dir, const std::vector<PasswordCase> &cases)
{
    const auto file = [&](const QString &name) { return dir.filePath(name); };
    const QString password = QString::fromLatin1(Password);
    const QString passwords = file(QStringLiteral("broker-passwords"));
    ASSERT_TRUE(run(QStringLiteral("mosquitto_passwd"),
                    {QStringLiteral("-c"), QStringLiteral("-b"), passwords, QStringLiteral("bench"), password}));
    ASSERT_TRUE(run(QStringLiteral("mosquitto_passwd"),
                    {QStringLiteral("-b"), passwords, QStringLiteral("watch"), QStringLiteral("watching")}));
    MosquittoBroker broker({QStringLiteral("allow_anonymous false"), QStringLiteral("password_file ") + passwords});
    ASSERT_TRUE(broker.start());
    MqttWatch watch(broker, QStringLiteral("lab/#"),
                    {QStringLiteral("-u"), QStringLiteral("watch"), QStringLiteral("-P"), QStringLiteral("watching")});
    for (const PasswordCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList options;
        QString passwordFile;
        if (c.file) {
            passwordFile = file(QStringLiteral("password-") + QString::fromLatin1(c.topic));
            writeFile(passwordFile, QByteArray(c.file) + "\n");
            options << QStringLiteral("--mqtt-password-file") << passwordFile;
        }
        const QString topic = QStringLiteral("lab/") + QString::fromLatin1(c.topic);
        const QString link = file(QStringLiteral("meter-") + QString::fromLatin1(c.topic));
        SimulatedMeter meter(link);
        RecorderRun recorder(dir,
                             QStringList{link, QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--mqtt"),
                                         QStringLiteral("mqtt://bench@127.0.0.1:%1/%2").arg(broker.port()).arg(topic)}
                                 + options,
                             c.environment);
        ASSERT_EQ(recorder.exitCode(), 0) << recorder.standardError().toStdString();
        const QString err = QString::fromUtf8(recorder.standardError());
        const QString out = QString::fromUtf8(recorder.standardOutput());
        EXPECT_FALSE(err.contains(password) || out.contains(password)) << err.toStdString();
        if (c.delivered) {
            EXPECT_TRUE(watch.waitFor([&] { return seqsOf(watch, topic + QStringLiteral("/sample")) == oneTo(2); }))
                << err.toStdString();
        } else {
            EXPECT_TRUE(err.contains(QStringLiteral("refused the connection"))) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("password"))) << err.toStdString();
            EXPECT_TRUE(seqsOf(watch, topic + QStringLiteral("/sample")).empty());
        }
    }
    // Nor in any file the recorder wrote: journals, settings.
    QDirIterator written(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (written.hasNext()) {
        const QString path = written.next();
        if (path.contains(QStringLiteral("password")))
            continue;
        EXPECT_FALSE(readAll(path).contains(Password)) << path.toStdString();
    }
}

TEST_F(MetrologCliMqtt, APasswordFromTheEnvironmentOrAFileIsUsedAndNeverShown)
{
    recordWithPasswords(mDir, {
        {"from the environment", "env", {{QStringLiteral("METROLOG_MQTT_PASSWORD"), QString::fromLatin1(Password)}},
         nullptr, true},
        {"from a file", "file", {}, Password, true},
        {"a file over the environment", "both", {{QStringLiteral("METROLOG_MQTT_PASSWORD"), QStringLiteral("wrong")}},
         Password, true},
    });
}

TEST_F(MetrologCliMqtt, AWrongOrMissingPasswordIsRefusedSayingWhy)
{
    recordWithPasswords(mDir, {
        {"a wrong one", "wrong", {}, "not-the-Pa55-Secret-Word", false},
        {"none", "none", {}, nullptr, false},
    });
}

} // namespace
} // namespace metrolog
