#include "CaseName.h"
#include "FileContents.h"

#include "app/winMqtt.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace metrolog {
namespace {

// What is typed into the dialog before OK, and what OK does: takes the
// fields, or stays open saying why not. "CA" and "PASSWORD" stand for a
// readable file of each in a scratch folder.
struct DialogCase {
    const char *name;
    bool enabled;
    const char *url;
    const char *caFile;
    const char *passwordFile;
    bool verify;
    // Empty: OK takes the fields. Else what the refusal says.
    const char *problem;
};

const DialogCase DialogCases[] = {
    {"off and empty", false, "", "", "", true, ""},
    {"plain", true, "mqtt://127.0.0.1/lab/bench1", "", "", true, ""},
    {"tls with a CA and a user's password file", true, "mqtts://bench@127.0.0.1:8884/lab/bench1", "CA", "PASSWORD",
     true, ""},
    {"tls not verified", true, "mqtts://127.0.0.1/lab/bench1", "", "", false, ""},
    {"on without a URL", true, "  ", "", "", true, "URL is missing"},
    {"no scheme", true, "broker.lab/lab/bench1", "", "", true, "does not begin with mqtt:// or mqtts://"},
    {"another scheme", true, "http://broker.lab/lab/bench1", "", "", true, "does not begin with mqtt://"},
    {"no topic", true, "mqtt://broker.lab", "", "", true, "no topic"},
    {"wildcard topic", true, "mqtt://broker.lab/lab/#", "", "", true, "wildcards"},
    {"port out of range", true, "mqtt://broker.lab:70000/lab", "", "", true, "port must be a number"},
    {"password in the URL", true, "mqtt://bench:hunter2@broker.lab/lab", "", "", true, "password may not be given"},
    // Switched off, what is kept must still be usable when switched on.
    {"off with a bad URL", false, "mqtt://broker.lab", "", "", true, "no topic"},
    {"CA file without TLS", true, "mqtt://127.0.0.1/lab", "CA", "", true, "mqtts://"},
    {"unverified without TLS", true, "mqtt://127.0.0.1/lab", "", "", false, "Verify the broker's certificate"},
    {"CA file and unverified", true, "mqtts://127.0.0.1/lab", "CA", "", false, "clear the CA file"},
    {"missing CA file", true, "mqtts://127.0.0.1/lab", "/nonexistent/lab-ca.pem", "", true,
     "/nonexistent/lab-ca.pem"},
    {"password file without a user", true, "mqtt://127.0.0.1/lab", "", "PASSWORD", true, "user name in the URL"},
    {"missing password file", true, "mqtt://bench@127.0.0.1/lab", "", "/nonexistent/mqtt-pass", true,
     "/nonexistent/mqtt-pass"},
};

class BrokerDialogTest : public testing::TestWithParam<DialogCase>
{
protected:
    QString file(const char *field) const
    {
        const QString text = QString::fromUtf8(field);
        if (text == QStringLiteral("CA"))
            return dir.filePath(QStringLiteral("lab-ca.pem"));
        if (text == QStringLiteral("PASSWORD"))
            return dir.filePath(QStringLiteral("mqtt-pass"));
        return text;
    }

    void SetUp() override
    {
        writeFile(dir.filePath(QStringLiteral("lab-ca.pem")), "-----BEGIN CERTIFICATE-----\n");
        writeFile(dir.filePath(QStringLiteral("mqtt-pass")), "hunter2\n");
    }

    QTemporaryDir dir;
};

TEST_P(BrokerDialogTest, OkTakesOnlyUsableFields)
{
    const DialogCase &row = GetParam();
    winMqtt dialog{Settings()};
    dialog.enabledBox()->setChecked(row.enabled);
    QTest::keyClicks(dialog.urlEdit(), QString::fromUtf8(row.url));
    dialog.caFileEdit()->setText(file(row.caFile));
    dialog.passwordFileEdit()->setText(file(row.passwordFile));
    dialog.verifyBox()->setChecked(row.verify);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    const QString problem = dialog.problemLabel()->text();
    if (*row.problem == '\0') {
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << problem.toStdString();
        const Settings taken = dialog.brokerSettings();
        EXPECT_EQ(taken.mqttEnabled, row.enabled);
        EXPECT_EQ(taken.mqttUrl, QString::fromUtf8(row.url).trimmed());
        EXPECT_EQ(taken.mqttCaFile, file(row.caFile));
        EXPECT_EQ(taken.mqttPasswordFile, file(row.passwordFile));
        EXPECT_EQ(taken.mqttInsecure, !row.verify);
    } else {
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(problem.contains(QString::fromUtf8(row.problem))) << problem.toStdString();
        // Something typed by mistake in the URL is not repeated.
        EXPECT_FALSE(problem.contains(QStringLiteral("hunter2"))) << problem.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, BrokerDialogTest, testing::ValuesIn(DialogCases), caseName<DialogCase>);

TEST(BrokerDialog, ShowsTheStoredSettingsAndGivesThemBackUnchanged)
{
    const auto same = [](const Settings &a, const Settings &b) {
        return a.mqttEnabled == b.mqttEnabled && a.mqttUrl == b.mqttUrl && a.mqttCaFile == b.mqttCaFile
            && a.mqttPasswordFile == b.mqttPasswordFile && a.mqttInsecure == b.mqttInsecure
            && a.mqttDiscovery == b.mqttDiscovery;
    };
    Settings stored;
    stored.mqttEnabled = true;
    stored.mqttUrl = QStringLiteral("mqtts://bench@broker.lab/lab/bench1");
    stored.mqttCaFile = QStringLiteral("/etc/lab-ca.pem");
    stored.mqttPasswordFile = QStringLiteral("/run/secrets/mqtt");
    stored.mqttDiscovery = true;
    winMqtt dialog(stored);
    EXPECT_TRUE(dialog.enabledBox()->isChecked());
    EXPECT_TRUE(dialog.verifyBox()->isChecked());
    EXPECT_TRUE(dialog.discoveryBox()->isChecked());
    EXPECT_TRUE(same(dialog.brokerSettings(), stored));
    stored.mqttEnabled = false;
    stored.mqttInsecure = true;
    stored.mqttDiscovery = false;
    EXPECT_TRUE(same(winMqtt(stored).brokerSettings(), stored));
}

} // namespace
} // namespace metrolog
