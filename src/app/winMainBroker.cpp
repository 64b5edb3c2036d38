// The main window's publishing to an MQTT broker: the dialog, the
// publisher restarted with its settings, readings, the recording's samples
// and events handed to it, and the status line under the chart.

#include "winMain.h"

#include "BrokerSetup.h"
#include "MessageReporter.h"
#include "ModalRunner.h"
#include "winMqtt.h"

#include "mqtt/MqttPublisher.h"
#include "mqtt/SampleSource.h"
#include "plot/Figure.h"
#include "settings/Settings.h"
#include "store/Clock.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>

namespace metrolog {

namespace {

// The window as designed, and with the status line below the chart's
// buttons.
constexpr QSize DesignedSize(466, 531);
// The status line runs from y 529 to 547. That fits in the 551-pixel height but would be cut off
// at the designed 531.
constexpr QRect StatusLine(8, 529, 450, 18);
constexpr QSize SizeWithStatusLine(466, 551);

// How long a closing window waits for a broker that is away, as the
// command line's recording does at its end.
constexpr std::chrono::seconds BrokerGrace{10};

} // namespace

// Creates the publisher and the menu action that opens the broker dialog. The action is added to
// both the display's group box and the chart. The status label starts hidden; applyBroker shows it
// only while publishing is enabled.
void winMain::createBrokerControls()
{
    mPublisher = std::make_unique<MqttPublisher>();
    mMqttAction = new QAction(QStringLiteral("MQTT broker…"), this);
    for (QWidget *area : {static_cast<QWidget *>(mUi.GroupBox1), static_cast<QWidget *>(mUi.Figure1)})
        area->addAction(mMqttAction);
    mBrokerStatus = new QLabel(this);
    mBrokerStatus->setObjectName(QStringLiteral("BrokerStatus"));
    mBrokerStatus->setGeometry(StatusLine);
    mBrokerStatus->setStyleSheet(QStringLiteral("color: #4C4C4C;"));
    mBrokerStatus->hide();
}

// Runs the broker dialog with the current settings. On OK, the settings are saved and applied. A
// failed save is reported, but the new settings still take effect.
void winMain::Mqtt_Action()
{
    winMqtt dialog(mBroker, this);
    mServices.modal->runModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    const Settings settings = dialog.brokerSettings();
    if (const QString failure = settings.saveMqtt(mServices.settingsPath); !failure.isEmpty())
        showMessage(QStringLiteral("Couldn't save the broker's settings: ") + failure);
    applyBroker(settings);
}

// Restarts publishing from the settings. The running publisher is always stopped, and the window
// is resized for the status line. When publishing is enabled, a failure from building the options
// or from starting the publisher is shown and kept for the tooltip. After a successful start, the
// recording is handed over again if one is running or was published before the restart.
void winMain::applyBroker(const Settings &settings)
{
    mBroker = settings;
    mPublisher->stop();
    mBrokerStatus->setVisible(settings.mqttEnabled);
    setFixedSize(settings.mqttEnabled ? SizeWithStatusLine : DesignedSize);
    // An earlier failure is cleared so it does not linger in the tooltip after a successful
    // restart or after publishing is switched off.
    mBrokerFailure.clear();
    if (settings.mqttEnabled) {
        const std::optional<MqttOptions> options = brokerOptions(settings, &mBrokerFailure);
        if (options)
            mBrokerFailure = mPublisher->start(*options);
        if (!mBrokerFailure.isEmpty())
            showMessage(QStringLiteral("Couldn't publish to the MQTT broker: ") + mBrokerFailure);
        else if (state().Record || mRecordingPublished)
            publishRecording();
    }
    showBrokerStatus();
}

// Hands the current recording's samples to the publisher. It does nothing while the publisher is
// off. If no sample source can be built from the recorder and store, the reason is shown and
// nothing is published.
void winMain::publishRecording()
{
    if (mPublisher->status().state == MqttPublisher::State::Off)
        return;
    QString why;
    std::unique_ptr<SampleSource> source = SampleSource::ofRecording(recorder(), store(), &why);
    if (!source) {
        showMessage(QStringLiteral("The recording's samples cannot be published: ") + why);
        return;
    }
    mPublisher->beginRecording(std::move(source), SampleSource::recordingName(recorder()), state().MaxCounts);
    // The flag lets applyBroker hand over a stopped but still loaded recording again after the
    // broker restarts.
    mRecordingPublished = true;
}

// Called when the recording in memory is replaced or cleared, so the publisher stops sending the
// old one and a broker restart does not bring it back.
void winMain::forgetPublishedRecording()
{
    mPublisher->endRecording();
    mRecordingPublished = false;
}

void winMain::showBrokerStatus()
{
    const MqttPublisher::Status status = mPublisher->status();
    mBrokerStatus->setText(QStringLiteral("MQTT: ") + MqttPublisher::statusText(status));
    // The tooltip shows the last start failure if there is one, otherwise the broker, with any
    // current problem from the status on its own line.
    QString tip = mBrokerFailure.isEmpty() ? mPublisher->brokerText() : mBrokerFailure;
    if (!status.problem.isEmpty())
        tip += QLatin1Char('\n') + status.problem;
    mBrokerStatus->setToolTip(tip);
}

// Called when the window closes. It waits up to BrokerGrace for outstanding samples, stops the
// publisher, and reports how many were not delivered and where they still are: in the journal when
// the recorder has one, otherwise only in the recording.
void winMain::finishPublishing()
{
    if (mPublisher->status().state == MqttPublisher::State::Off)
        return;
    const std::int64_t undelivered = mPublisher->waitForDelivery(BrokerGrace);
    const QString broker = mPublisher->brokerText();
    mPublisher->stop();
    if (undelivered > 0)
        showMessage(QStringLiteral("%1 of the recording's samples were not delivered to the MQTT broker %2; %3")
                        .arg(undelivered)
                        .arg(broker, recorder().journalPath().isEmpty()
                                         ? QStringLiteral("they are in the recording only")
                                         : QStringLiteral("they are kept in the journal ") + recorder().journalPath()));
}

} // namespace metrolog
