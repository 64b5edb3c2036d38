/*
 * Runs the main window against a real local MQTT broker, started for each test. It covers the MQTT
 * dialog, the samples, live readings, events and retained status the window publishes, the status
 * line under the display, and what happens when the broker goes away, comes back, or is replaced
 * by another. SetUp skips the test when the broker program is not installed. openPublishing writes
 * the [MQTT] section before the window opens. The tests see what reached the broker through
 * MqttWatch subscriptions and retainedMessage, and wait for delivery, which is asynchronous, by
 * polling with waitUntil or statusLineReads.
 */
#include "MainWindowFixture.h"
#include "MosquittoBroker.h"

#include "app/winMqtt.h"
#include "mqtt/MqttPublisher.h"
#include "plot/Figure.h"
#include "settings/Settings.h"
#include "store/RecordStore.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <set>

namespace metrolog {
namespace {

using namespace std::chrono_literals;

class MainWindowBrokerTest : public MainWindowFixture
{
protected:
    // The fixture's own SetUp runs first; GTEST_SKIP here skips the test body, so the tests can
    // assume a running broker.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (!MosquittoBroker::available())
            GTEST_SKIP() << MosquittoBroker::Program << " is not installed (scripts/install-deps.sh)";
        ASSERT_TRUE(broker.start());
    }

    // The broker's own port; the path lab/bench1 is the prefix of every topic the tests watch:
    // status, sample, reading and event.
    QString url() const { return QStringLiteral("mqtt://127.0.0.1:%1/lab/bench1").arg(broker.port()); }

    // Opens the window on the simulated meter with `mqtt` as the settings
    // file's [MQTT] section.
    void openPublishing(const QByteArray &mqtt)
    {
        ASSERT_TRUE(meter.open()) << meter.errorText().toStdString();
        ports = {{QStringLiteral("Simulated meter"), meter.devicePath(), meter.devicePath()}};
        writeFile(settingsPath, "[Serial]\nSerialPort = " + meter.devicePath().toUtf8() + "\n[MQTT]\n" + mqtt);
        makeWindow();
        window->Event_Open();
        ASSERT_TRUE(window->link().Connected());
    }

    QString statusLine() const { return window->brokerStatusLine()->text(); }

    // Polls until the status line reads exactly `text` or the limit passes, then returns false, so
    // the caller can print the last text.
    bool statusLineReads(const QString &text, std::chrono::milliseconds limit = 20s)
    {
        return waitUntil([&] { return statusLine() == text; }, limit);
    }

    MosquittoBroker broker;
};

// The first action with exactly that text, or null; it lets a test check that the menu item is the
// very action mqttAction returns.
QAction *actionNamed(const QWidget *area, const QString &text)
{
    for (QAction *action : area->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// From the display's right-click menu: a URL that does not read keeps the
// dialog open and says why; once mended, OK saves the settings, with no
// password in the file, and the window publishes at once.
TEST_F(MainWindowBrokerTest, TheDialogRefusesABadUrlThenSavesAndPublishes)
{
    // The password is in a file and another one is in the environment; the saved settings must
    // hold neither of them, only the file's path. The variable is unset again after the dialog.
    const QString passwordFile = dir.filePath(QStringLiteral("mqtt-pass"));
    writeFile(passwordFile, "s3cret-pass\n");
    qputenv(MqttPasswordVariable, "env-s3cret");
    openOnMeter();
    EXPECT_FALSE(window->brokerStatusLine()->isVisibleTo(window.get()));
    // The designed size, while the status line is hidden.
    EXPECT_EQ(window->size(), QSize(466, 531));
    for (const QWidget *area : {static_cast<QWidget *>(window->controls().GroupBox1),
                                static_cast<QWidget *>(window->controls().Figure1)})
        ASSERT_EQ(actionNamed(area, QStringLiteral("MQTT broker…")), window->mqttAction());

    QString refusal;
    bool acceptedBadUrl = true;
    // The first OK, with a URL that has no topic, is refused and the dialog stays open; its reason
    // is kept. The second OK, with a topic, is accepted. `this->broker` is needed because the
    // local `broker` hides the member.
    modal.answer = [&](QDialog &dialog) {
        auto &broker = dynamic_cast<winMqtt &>(dialog);
        broker.enabledBox()->setChecked(true);
        broker.urlEdit()->setText(QStringLiteral("mqtt://bench@127.0.0.1:%1").arg(this->broker.port()));
        broker.passwordFileEdit()->setText(passwordFile);
        broker.discoveryBox()->setChecked(true);
        QTest::mouseClick(broker.okButton(), Qt::LeftButton);
        refusal = broker.problemLabel()->text();
        acceptedBadUrl = dialog.result() == QDialog::Accepted;
        broker.urlEdit()->setText(QStringLiteral("mqtt://bench@127.0.0.1:%1/lab/bench1").arg(this->broker.port()));
        QTest::mouseClick(broker.okButton(), Qt::LeftButton);
    };
    window->mqttAction()->trigger();
    qunsetenv(MqttPasswordVariable);
    EXPECT_FALSE(acceptedBadUrl);
    EXPECT_TRUE(refusal.contains(QStringLiteral("no topic"))) << refusal.toStdString();

    const QString file = readFile(settingsPath);
    EXPECT_TRUE(file.contains(QStringLiteral("url=mqtt://bench@127.0.0.1"))) << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("passwordfile=") + passwordFile)) << file.toStdString();
    EXPECT_FALSE(file.contains(QStringLiteral("s3cret"))) << file.toStdString();
    const Settings saved = Settings::load(settingsPath);
    EXPECT_TRUE(saved.mqttEnabled);
    EXPECT_TRUE(saved.mqttDiscovery);
    EXPECT_FALSE(saved.mqttInsecure);

    // Enabling shows the status line, which makes the window taller.
    EXPECT_TRUE(window->brokerStatusLine()->isVisibleTo(window.get()));
    EXPECT_GT(window->height(), 531);
    EXPECT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
    // Connected, the window leaves "online" as the retained status; with discovery checked it also
    // publishes retained messages under homeassistant/.
    EXPECT_TRUE(waitUntil([&] { return retainedMessage(broker, QStringLiteral("lab/bench1/status")) == "online"; },
                          10s));
    EXPECT_TRUE(
        waitUntil([&] { return !retainedMessage(broker, QStringLiteral("homeassistant/#")).isEmpty(); }, 10s));
    EXPECT_TRUE(window->brokerStatusLine()->toolTip().contains(QStringLiteral("lab/bench1")));

    // Switched off again: the bench goes offline and the window is as designed.
    modal.answer = [](QDialog &dialog) {
        auto &broker = dynamic_cast<winMqtt &>(dialog);
        broker.enabledBox()->setChecked(false);
        QTest::mouseClick(broker.okButton(), Qt::LeftButton);
    };
    window->mqttAction()->trigger();
    EXPECT_EQ(retainedMessage(broker, QStringLiteral("lab/bench1/status")), "offline");
    EXPECT_FALSE(window->brokerStatusLine()->isVisibleTo(window.get()));
    EXPECT_EQ(window->size(), QSize(466, 531));
    EXPECT_FALSE(Settings::load(settingsPath).mqttEnabled);
    // No error reached the user while the settings changed twice.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().toStdString();
}

// Each sample of a recording in the window arrives once at least, seq
// 1..N in order, with the value the CSV export writes and the journal's
// name; the window's close ends with a clean "offline".
TEST_F(MainWindowBrokerTest, ARecordingInTheWindowPublishesEverySample)
{
    // Subscribed before the window opens, so no message is missed.
    MqttWatch watch(broker, QStringLiteral("lab/bench1/sample"));
    MqttWatch readings(broker, QStringLiteral("lab/bench1/reading"));
    openPublishing("enabled=1\nurl=" + url().toUtf8() + "\n");
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();

    // The start takes sample 1 and the loop's 39 ticks take the rest, 40 in all.
    constexpr int Samples = 40;
    receive(meterFrameBytes(countDigits(1000), 4, 1, 0, 1));
    window->UpdateUI();
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    for (int i = 1; i < Samples; ++i) {
        // An overload now and then: its value is null.
        receive(meterFrameBytes(i % 13 == 5 ? QByteArray(OverloadDigits) : countDigits(1000 + 37 * i), 4, 1, 0, 1));
        window->UpdateUI();
        clock.advance(1);
        window->Timer3_Interval_Action();
    }
    const std::vector<SampleRecord> rows = window->store().recordingRecords();
    ASSERT_EQ(rows.size(), std::size_t{Samples});
    ASSERT_EQ(rows.at(5).valueText(window->state().MaxCounts), QStringLiteral("OL"));
    const QString journal = QFileInfo(window->recorder().journalPath()).fileName();
    ASSERT_FALSE(journal.isEmpty());

    // While the recording runs, not only once it stops.
    ASSERT_TRUE(watch.waitFor([&] {
        std::set<qint64> seqs;
        for (const QJsonObject &sample : watch.json(QStringLiteral("lab/bench1/sample")))
            seqs.insert(sample.value(QStringLiteral("seq")).toInteger());
        return seqs.size() >= std::size_t{Samples};
    }));
    window->bvlStop_Action();
    std::map<qint64, QJsonObject> bySeq;
    qint64 newest = 0;
    for (const QJsonObject &sample : watch.json(QStringLiteral("lab/bench1/sample"))) {
        const qint64 seq = sample.value(QStringLiteral("seq")).toInteger();
        // Delivery may repeat a sample; only the first arrival of each seq counts, and it must be
        // the one after the last, so first arrivals come in order and with no gaps.
        if (bySeq.emplace(seq, sample).second) {
            EXPECT_EQ(seq, newest + 1);
            newest = seq;
        }
    }
    ASSERT_EQ(bySeq.size(), std::size_t{Samples});
    EXPECT_EQ(bySeq.begin()->first, 1);
    for (const auto &[seq, sample] : bySeq) {
        const SampleRecord &row = rows.at(static_cast<std::size_t>(seq - 1));
        const QString csv = row.valueText(window->state().MaxCounts);
        if (csv == QStringLiteral("OL"))
            EXPECT_TRUE(sample.value(QStringLiteral("value")).isNull()) << seq;
        else
            EXPECT_DOUBLE_EQ(sample.value(QStringLiteral("value")).toDouble(), csv.toDouble()) << seq;
        // Samples are one second apart from second 0, so seq 1 is second 0 and seq 40 is second
        // 39.
        EXPECT_EQ(sample.value(QStringLiteral("seconds")).toInteger(), seq - 1);
        EXPECT_EQ(sample.value(QStringLiteral("recording")).toString(), journal);
    }
    EXPECT_TRUE(statusLineReads(QStringLiteral("MQTT: connected")));
    // The live readings too, the last one that of the last sample.
    const double last = rows.back().valueText(window->state().MaxCounts).toDouble();
    ASSERT_NE(last, 0.0);
    EXPECT_TRUE(readings.waitFor([&] {
        const std::vector<QJsonObject> live = readings.json(QStringLiteral("lab/bench1/reading"));
        return !live.empty() && live.back().value(QStringLiteral("value")).toDouble() == last;
    }, 10s));

    // Closing the window leaves "offline" as the retained status.
    window->Event_Close();
    EXPECT_EQ(retainedMessage(broker, QStringLiteral("lab/bench1/status")), "offline");
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().toStdString();
}

// An alarm raised while the window records is published as the event the
// recording keeps, without waiting for the next sample.
TEST_F(MainWindowBrokerTest, AnAlarmDuringARecordingIsPublishedAsAnEvent)
{
    MqttWatch watch(broker, QStringLiteral("lab/bench1/event"));
    openPublishing("enabled=1\nurl=" + url().toUtf8() + "\n[Alarms]\nalarm1=below 100V\n");
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
    receive(meterFrameBytes(countDigits(12345), 4, 1, 0, 1));
    window->UpdateUI();
    // No second sample comes to carry the event along.
    window->controls().txtInterval->setText(QStringLiteral("999"));
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    // The first sample delivered: nothing else is on its way.
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
    // Low raises the alarm in the recording, which keeps it as its one event.
    receive(meterFrameBytes(countDigits(295), 4, 1, 0, 1));
    ASSERT_EQ(window->store().events().size(), 1u);

    ASSERT_TRUE(watch.waitFor([&] { return !watch.json(QStringLiteral("lab/bench1/event")).empty(); }, 10s));
    const QJsonObject event = watch.json(QStringLiteral("lab/bench1/event")).front();
    EXPECT_EQ(event.value(QStringLiteral("kind")).toString(), QStringLiteral("raised"));
    // The published event carries the same text as the stored one and the journal's file name.
    EXPECT_EQ(event.value(QStringLiteral("text")).toString(), window->store().events().front().TEXT);
    EXPECT_EQ(event.value(QStringLiteral("recording")).toString(),
              QFileInfo(window->recorder().journalPath()).fileName());
}

// The status line says when the broker goes away, how many samples wait
// meanwhile, and when it is back and they are delivered.
TEST_F(MainWindowBrokerTest, TheStatusLineFollowsTheBrokerStoppedAndStartedAgain)
{
    openPublishing("enabled=1\nurl=" + url().toUtf8() + "\n");
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
    receive(meterFrameBytes(countDigits(1000), 4, 1, 0, 1));
    window->UpdateUI();

    // Away, the broker shows as "reconnecting", and the tooltip names the host and port the window
    // tries.
    broker.stop();
    EXPECT_TRUE(statusLineReads(QStringLiteral("MQTT: reconnecting"))) << statusLine().toStdString();
    EXPECT_TRUE(window->brokerStatusLine()->toolTip().contains(QStringLiteral("127.0.0.1:%1").arg(broker.port())))
        << window->brokerStatusLine()->toolTip().toStdString();
    // The recording goes on while the broker is away.
    window->bvlStart_Action();
    ASSERT_TRUE(window->state().Record);
    // The start's sample and two ticks make the three waiting samples.
    for (int i = 0; i < 2; ++i) {
        clock.advance(1);
        window->Timer3_Interval_Action();
    }
    EXPECT_EQ(statusLine().toStdString(), "MQTT: reconnecting, 3 samples waiting");

    // The URL is unchanged, so the window reconnects by itself and sends what was waiting, leaving
    // nothing.
    ASSERT_TRUE(broker.start());
    EXPECT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
    EXPECT_EQ(window->publisher().status().waiting, 0);
    EXPECT_TRUE(window->brokerStatusLine()->toolTip().startsWith(url().section(QLatin1Char('/'), 0, 2)))
        << window->brokerStatusLine()->toolTip().toStdString();
    EXPECT_FALSE(window->brokerStatusLine()->toolTip().contains(QLatin1Char('\n')));
}

// A recording that ended while its broker was away goes, whole, to the
// broker chosen after.
TEST_F(MainWindowBrokerTest, ARecordingNotDeliveredGoesToTheBrokerChosenAfter)
{
    openPublishing("enabled=1\nurl=" + url().toUtf8() + "\n");
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
    receive(meterFrameBytes(countDigits(1000), 4, 1, 0, 1));
    window->UpdateUI();
    // Stopped before the start, so none of the recording's three samples reach the first broker.
    broker.stop();
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: reconnecting")));
    window->bvlStart_Action();
    for (int i = 0; i < 2; ++i) {
        clock.advance(1);
        window->Timer3_Interval_Action();
    }
    window->bvlStop_Action();

    MosquittoBroker second;
    ASSERT_TRUE(second.start());
    // Subscribed on the second broker before it is chosen, so its first deliveries are seen.
    MqttWatch watch(second, QStringLiteral("lab/bench1/sample"));
    modal.answer = [&](QDialog &dialog) {
        auto &choice = dynamic_cast<winMqtt &>(dialog);
        choice.urlEdit()->setText(QStringLiteral("mqtt://127.0.0.1:%1/lab/bench1").arg(second.port()));
        QTest::mouseClick(choice.okButton(), Qt::LeftButton);
    };
    window->mqttAction()->trigger();
    ASSERT_TRUE(watch.waitFor([&] { return watch.json(QStringLiteral("lab/bench1/sample")).size() >= 3; }, 20s));
    std::vector<qint64> seqs;
    for (const QJsonObject &sample : watch.json(QStringLiteral("lab/bench1/sample")))
        seqs.push_back(sample.value(QStringLiteral("seq")).toInteger());
    // Exactly seqs 1 to 3, in order and once each: the whole recording goes to the new broker.
    EXPECT_EQ(seqs, (std::vector<qint64>{1, 2, 3}));
    EXPECT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
}

// A window closed while its broker is away says how many samples did not
// reach it and where they are kept.
TEST_F(MainWindowBrokerTest, ClosingWhileTheBrokerIsAwaySaysWhatWasNotDelivered)
{
    openPublishing("enabled=1\nurl=" + url().toUtf8() + "\n");
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: connected"))) << statusLine().toStdString();
    receive(meterFrameBytes(countDigits(1000), 4, 1, 0, 1));
    window->UpdateUI();
    broker.stop();
    ASSERT_TRUE(statusLineReads(QStringLiteral("MQTT: reconnecting")));
    window->bvlStart_Action();
    // The start's sample and one tick: two samples that were not delivered.
    clock.advance(1);
    window->Timer3_Interval_Action();
    window->bvlStop_Action();

    window->Event_Close();
    ASSERT_EQ(messages.shown.size(), 1u);
    const QString &message = messages.shown.front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("2 of the recording's samples were not delivered")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(window->recorder().journalPath())) << message.toStdString();
    // Once closed, the status line reads off.
    EXPECT_EQ(statusLine(), QStringLiteral("MQTT: off"));
}

// Settings the window cannot publish with are said once at the start; the
// status line stays, reading off.
TEST_F(MainWindowBrokerTest, UnusableStoredSettingsAreSaid)
{
    // The password file does not exist, so these settings cannot be used to publish.
    openPublishing("enabled=1\nurl=mqtt://bench@127.0.0.1:" + QByteArray::number(broker.port())
                   + "/lab/bench1\npasswordfile=/nonexistent/mqtt-pass\n");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown.front().contains(QStringLiteral("/nonexistent/mqtt-pass")))
        << messages.shown.front().toStdString();
    EXPECT_EQ(statusLine().toStdString(), "MQTT: off");
    EXPECT_TRUE(window->brokerStatusLine()->isVisibleTo(window.get()));
    EXPECT_TRUE(window->brokerStatusLine()->toolTip().contains(QStringLiteral("/nonexistent/mqtt-pass")));
}

} // namespace
} // namespace metrolog
