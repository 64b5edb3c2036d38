// A recording program for the crash test: the main window with the
// production serial layer and clock, recording from the meter named in its
// settings file into the given journal folder, until it is killed. It
// prints the record count after every sample, so the test knows what was
// recorded before the kill.
//
//   metrolog_recording_child SETTINGS-FILE JOURNAL-FOLDER

#include "app/MessageReporter.h"
#include "app/ModalRunner.h"
#include "app/SaveFileDialog.h"
#include "app/winMain.h"

#include "meter/MeterLink.h"
#include "meter/QtPortList.h"
#include "meter/QtSerialControl.h"
#include "store/SystemClock.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

class StderrMessages : public metrolog::MessageReporter
{
public:
    void showMessage(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool askYesNo(const QString &) override { return false; }
    bool askYesNoDefaultNo(const QString &) override { return false; }
    metrolog::SaveChoice askSaveDiscardCancel(const QString &) override { return metrolog::SaveChoice::Cancel; }
};

class NoModal : public metrolog::ModalRunner
{
public:
    void runModal(QDialog &) override {}
};

class NoSaveDialog : public metrolog::SaveFileDialog
{
public:
    std::optional<QString> chooseExportFile(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<metrolog::PictureFileAnswer> choosePictureFile(QWidget *, const QString &) override
    {
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    StderrMessages messages;
    NoModal modal;
    NoSaveDialog saveDialog;
    metrolog::SystemClock clock;

    metrolog::MainWindowServices services;
    services.serial = std::make_unique<metrolog::QtSerialControl>();
    services.portList = [] { return std::make_unique<metrolog::QtPortList>(); };
    services.messages = &messages;
    services.modal = &modal;
    services.saveDialog = &saveDialog;
    services.clock = &clock;
    services.settingsPath = QString::fromLocal8Bit(argv[1]);
    services.journalFolder = QString::fromLocal8Bit(argv[2]);
    services.quit = [] { QCoreApplication::quit(); };

    metrolog::winMain window(std::move(services));
    window.Event_Open();
    if (!window.link().Connected())
        return 1;
    // Start once a reading is live, as a user would.
    QTimer start;
    QObject::connect(&start, &QTimer::timeout, [&] {
        if (window.reading().UT_Multiply == 0.0 || window.link().TimeOut())
            return;
        start.stop();
        window.bvlStart_Action();
        QObject::connect(window.controls().Timer3_Interval, &metrolog::IntervalTimer::timeout, [&] {
            std::printf("%d\n", window.store().GetRecordCount());
            std::fflush(stdout);
        });
        std::printf("%d\n", window.store().GetRecordCount());
        std::fflush(stdout);
    });
    start.start(50);
    return app.exec();
}
