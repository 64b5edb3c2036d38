#pragma once

#include "settings/Settings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace metrolog {

// The "MQTT broker…" dialog: whether the window publishes, the broker's
// URL, a CA file and a password file, and whether the broker's certificate
// is verified and Home Assistant discovery published. OK takes the fields
// only when they can be used (BrokerSetup); otherwise what is wrong is said
// under them and the dialog stays open. brokerSettings() then gives them as
// the [MQTT] keys of a Settings.
class winMqtt : public QDialog
{
    Q_OBJECT

public:
    explicit winMqtt(const Settings &settings, QWidget *parent = nullptr);

    Settings brokerSettings() const;

    QCheckBox *enabledBox() const { return mEnabled; }
    QLineEdit *urlEdit() const { return mUrl; }
    QLineEdit *caFileEdit() const { return mCaFile; }
    QLineEdit *passwordFileEdit() const { return mPasswordFile; }
    QCheckBox *verifyBox() const { return mVerify; }
    QCheckBox *discoveryBox() const { return mDiscovery; }
    // Why OK was refused; empty until it is.
    QLabel *problemLabel() const { return mProblem; }
    QPushButton *okButton() const { return mOk; }
    QPushButton *cancelButton() const { return mCancel; }

private:
    void btnOK_Action();

    QCheckBox *mEnabled;
    QLineEdit *mUrl;
    QLineEdit *mCaFile;
    QLineEdit *mPasswordFile;
    QCheckBox *mVerify;
    QCheckBox *mDiscovery;
    QLabel *mProblem;
    QPushButton *mOk;
    QPushButton *mCancel;
};

} // namespace metrolog
