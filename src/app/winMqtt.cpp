/*
 * A modal dialog for editing the MQTT broker settings. The constructor fills its fields from a
 * Settings, and brokerSettings reads them back, trimmed, into a fresh Settings. OK first checks
 * the fields with brokerOptions. If that check fails, the dialog shows the error in a red label
 * and stays open; otherwise it accepts. Cancel rejects. The caller runs the dialog and reads
 * brokerSettings only when the result is Accepted.
 */
#include "winMqtt.h"

#include "BrokerSetup.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace metrolog {

winMqtt::winMqtt(const Settings &settings, QWidget *parent)
    : QDialog(parent)
    , mEnabled(new QCheckBox(QStringLiteral("Publish readings, samples and events to this broker"), this))
    , mUrl(new QLineEdit(settings.mqttUrl, this))
    , mCaFile(new QLineEdit(settings.mqttCaFile, this))
    , mPasswordFile(new QLineEdit(settings.mqttPasswordFile, this))
    , mVerify(new QCheckBox(QStringLiteral("Verify the broker's certificate"), this))
    , mDiscovery(new QCheckBox(QStringLiteral("Home Assistant discovery"), this))
    , mProblem(new QLabel(this))
    , mOk(new QPushButton(QStringLiteral("OK"), this))
    , mCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("MQTT broker"));
    setModal(true);
    setMinimumWidth(480);
    mEnabled->setChecked(settings.mqttEnabled);
    // The checkbox is the inverse of mqttInsecure, and brokerSettings inverts it back, so an
    // unchanged box round-trips the stored value.
    mVerify->setChecked(!settings.mqttInsecure);
    mDiscovery->setChecked(settings.mqttDiscovery);
    mUrl->setPlaceholderText(QStringLiteral("mqtt://broker.lab/lab/bench1 or mqtts://bench@broker.lab/lab/bench1"));
    mCaFile->setPlaceholderText(QStringLiteral("for mqtts://; empty trusts the system's CAs"));
    mPasswordFile->setPlaceholderText(QStringLiteral("a file whose first line is the password"));

    // The password itself has no field. It comes from the named file or from the environment
    // variable, so nothing the dialog returns carries it.
    auto *passwordNote = new QLabel(
        QStringLiteral("The password may also come from the environment variable %1. It is never kept in the "
                       "settings.")
            .arg(QLatin1String(MqttPasswordVariable)),
        this);
    passwordNote->setWordWrap(true);
    mProblem->setWordWrap(true);
    // The label's own palette is copied and only its text colour is changed, so any problem text
    // shows in dark red.
    QPalette red = mProblem->palette();
    red.setColor(QPalette::WindowText, QColor(180, 0, 0));
    mProblem->setPalette(red);

    auto *fields = new QFormLayout;
    fields->addRow(QString(), mEnabled);
    fields->addRow(QStringLiteral("URL:"), mUrl);
    fields->addRow(QStringLiteral("CA file:"), mCaFile);
    fields->addRow(QStringLiteral("Password file:"), mPasswordFile);
    fields->addRow(QString(), passwordNote);
    fields->addRow(QString(), mVerify);
    fields->addRow(QString(), mDiscovery);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(mOk);
    buttons->addWidget(mCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(mProblem);
    layout->addLayout(buttons);
    mOk->setDefault(true);

    connect(mOk, &QPushButton::clicked, this, &winMqtt::btnOK_Action);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Builds a default Settings and sets only the MQTT fields. Every other field keeps its default,
// which is why the caller saves it with saveMqtt and hands it to applyBroker rather than treating
// it as the full settings.
Settings winMqtt::brokerSettings() const
{
    Settings settings;
    settings.mqttEnabled = mEnabled->isChecked();
    settings.mqttUrl = mUrl->text().trimmed();
    settings.mqttCaFile = mCaFile->text().trimmed();
    settings.mqttPasswordFile = mPasswordFile->text().trimmed();
    settings.mqttInsecure = !mVerify->isChecked();
    settings.mqttDiscovery = mDiscovery->isChecked();
    return settings;
}

// Accepts without checking only when publishing is off and the URL is empty. A switched-off dialog
// with a mistyped URL is still checked and blocks OK.
void winMqtt::btnOK_Action()
{
    const Settings settings = brokerSettings();
    // Switched off with nothing typed: nothing to check.
    if (!settings.mqttEnabled && settings.mqttUrl.isEmpty()) {
        accept();
        return;
    }
    QString error;
    if (!brokerOptions(settings, &error)) {
        // The dialog stays open with the message. The message stays until a later OK succeeds or
        // replaces it.
        mProblem->setText(error);
        return;
    }
    accept();
}

} // namespace metrolog
