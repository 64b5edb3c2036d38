/*
 * Builds the application and reads an optional recording path from the command line. It then fills
 * MainWindowServices with the Qt dialogs, the system clock and a port control that shares its HID
 * backend with the port list. Last it centres the main window, shows it and runs the event loop.
 * The reporter, runner, dialogs and clock live on main's stack, and the window holds only pointers
 * to them.
 */
#include "MessageBoxReporter.h"
#include "ModalRunner.h"
#include "ProgressDialog.h"
#include "SaveFileDialog.h"
#include "winMain.h"

#include "files/UnfinishedFiles.h"
#include "meter/AnyPortControl.h"
#include "meter/HidapiBackend.h"
#include "meter/SystemPortList.h"
#include "settings/Settings.h"
#include "store/SystemClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QStandardPaths>

int main(int argc, char **argv)
{
    // QApplication comes first, because the option parsing and the windows need it.
    QApplication app(argc, argv);
    // A session that ends with an export or a settings write under way
    // leaves no partial file.
    metrolog::UnfinishedFiles::unlinkOnStopSignals();
    QApplication::setApplicationName(QStringLiteral("Metrolog"));
    QApplication::setApplicationVersion(QStringLiteral("0.10"));
    QApplication::setDesktopFileName(QStringLiteral("metrolog"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Data logger for multimeters of the UT71 series."));
    options.addHelpOption();
    options.addVersionOption();
    options.addPositionalArgument(QStringLiteral("RECORDING.db"),
                                  QStringLiteral("A recording to open: a journal or an exported database."));
    options.process(app);
    const QStringList recordings = options.positionalArguments();

    metrolog::MessageBoxReporter messages;
    metrolog::ExecModalRunner modal;
    metrolog::QtSaveFileDialog saveDialog;
    metrolog::QtProgressDialog progress;
    metrolog::SystemClock clock;

    metrolog::MainWindowServices services;
    // Serial ports and the meter's USB HID cables alike.
    const auto hid = std::make_shared<metrolog::HidapiBackend>();
    services.serial = std::make_unique<metrolog::AnyPortControl>(hid);
    services.portList = [hid] { return metrolog::systemPortList(*hid); };
    services.messages = &messages;
    services.modal = &modal;
    services.saveDialog = &saveDialog;
    services.progress = &progress;
    services.clock = &clock;
    // The file metrolog-cli reads too.
    services.settingsPath = metrolog::Settings::defaultPath();
    services.journalFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/recordings");
    services.quit = [] { QCoreApplication::quit(); };

    metrolog::winMain window(std::move(services));
    // The reporter gets its parent only here, because the window is built from services that
    // already point at the reporter.
    messages.setParent(&window);
    // Without a primary screen the window keeps its default position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    // Only the first positional argument is passed on; with none, an empty string is passed.
    window.showThenOpen(recordings.isEmpty() ? QString() : recordings.front());
    return app.exec();
}
