// The main window's alarms: the stored ones watched on every reading, the
// banner over the chart and the marked display while one is raised, and
// each alarm's actions.

#include "winMain.h"

#include "AlarmBanner.h"
#include "DesktopNotifier.h"
#include "MessageReporter.h"
#include "ModalRunner.h"
#include "winAlarms.h"

#include "meter/MeterLink.h"
#include "mqtt/MqttPublisher.h"
#include "plot/Figure.h"
#include "recording/AlarmMonitor.h"
#include "recording/AlarmProgramRunner.h"
#include "settings/Settings.h"
#include "store/Clock.h"

#include <QApplication>
#include <QDateTime>
#include <QGroupBox>
#include <QKeyEvent>

namespace metrolog {

namespace {

// The period of mAlarmBeep, which showAlarmState starts while some raised alarm's beep is
// Repeating and the banner is still up.
constexpr int BeepPeriodMs = 1000;

// Formats epoch milliseconds as local wall-clock time to the second. For example, a transition at
// 14:05:09 local time becomes "14:05:09" in the banner text.
QString clockTime(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

// Rebuilds all alarm state from the texts. The old monitor, runners, setups and raised alarms are
// dropped, each text is parsed, and texts that fail to parse are left out. The failures are
// reported only when report is true. A new monitor is built over the parsed conditions, and
// showAlarmState then clears the banner, tint, title and beeping, since nothing is raised any
// more.
void winMain::applyAlarms(const QStringList &texts, bool report)
{
    mAlarmTexts = texts;
    // The old monitor goes first, so it cannot signal alarmChanged with an index into the setups
    // being cleared.
    mAlarmMonitor.reset();
    mAlarmPrograms.clear();
    mAlarmSetups.clear();
    mRaisedAlarms.clear();
    QStringList refused;
    for (const QString &text : texts) {
        const AlarmSetup::Parsed parsed = AlarmSetup::parse(text);
        if (parsed.setup)
            mAlarmSetups.push_back(*parsed.setup);
        else
            refused.push_back(QStringLiteral("\"%1\": %2").arg(text, parsed.error));
    }
    if (report && !refused.isEmpty())
        showMessage(QStringLiteral("These alarms in %1 cannot be read and are left out:\n%2")
                        .arg(mServices.settingsPath, refused.join(QLatin1Char('\n'))));
    std::vector<AlarmCondition> conditions;
    // i counts parsed setups, not texts, so a refused text shifts the ones after it. For texts A,
    // bad, C, the setups are A at 0 and C at 1, and C's runner is stored under key 1, the index
    // the monitor reports.
    for (std::size_t i = 0; i < mAlarmSetups.size(); ++i) {
        conditions.push_back(mAlarmSetups[i].condition);
        if (!mAlarmSetups[i].program.isEmpty()) {
            auto runner = std::make_unique<AlarmProgramRunner>(mAlarmSetups[i].program);
            connect(runner.get(), &AlarmProgramRunner::failed, this,
                    [this](const QString &message) { showMessage(QStringLiteral("Alarm: ") + message); });
            mAlarmPrograms.emplace(static_cast<int>(i), std::move(runner));
        }
    }
    mAlarmMonitor = std::make_unique<AlarmMonitor>(std::move(conditions), *mServices.clock, state().MaxCounts);
    connect(mAlarmMonitor.get(), &AlarmMonitor::alarmChanged, this, &winMain::alarmChanged);
    // A monitor built while the port is already open is told so here, as it would have been when
    // the port opened.
    if (link().Connected())
        mAlarmMonitor->portOpened();
    showAlarmState();
}

// Handles the monitor's transition for setup index. Both raising and clearing are noted in a
// running recording. Clearing only removes the alarm from mRaisedAlarms and refreshes the display.
// Raising stores the banner text under the index and then carries out the setup's beep,
// notification, program and recording action in that order.
void winMain::alarmChanged(int index, const AlarmTransition &transition, const QString &readingText)
{
    const AlarmSetup &setup = mAlarmSetups.at(static_cast<std::size_t>(index));
    const bool raised = transition.change == AlarmTransition::Change::Raised;
    noteAlarmEvent(raised ? QStringLiteral("raised") : QStringLiteral("cleared"),
                   AlarmMonitor::eventText(setup.condition, transition, state().MaxCounts));
    if (!raised) {
        mRaisedAlarms.erase(index);
        showAlarmState();
        return;
    }
    // With a reading text of 31.2, what becomes the condition's text, then ": 31.2". With no
    // reading text, it is the condition's text alone.
    const QString what = readingText.isEmpty()
        ? setup.condition.text()
        : QStringLiteral("%1: %2").arg(setup.condition.text(), readingText);
    const QString text = QStringLiteral("Alarm: %1 at %2").arg(what, clockTime(transition.timeMs));
    // A repeated raise of the same index replaces its earlier text rather than adding a second
    // entry.
    mRaisedAlarms[index] = text;
    mAlarmBanner->showAlarm(text);
    showAlarmState();
    // Every beep setting other than None beeps once on the raise. Repeating also keeps the timer
    // going through showAlarmState.
    if (setup.beep != AlarmSetup::Beep::None)
        QApplication::beep();
    if (setup.notify)
        DesktopNotifier::notify(QStringLiteral("Metrolog alarm"), what);
    if (const auto runner = mAlarmPrograms.find(index); runner != mAlarmPrograms.end())
        runner->second->run(setup.condition.text(), readingText, QDateTime::fromMSecsSinceEpoch(transition.timeMs));
    // The stop is noted before it, so that it is the recording's last event.
    if (setup.recording == AlarmSetup::RecordingAction::Stop && state().Record) {
        noteAlarmEvent(QStringLiteral("stopped"), setup.condition.text());
        bvlStop_Action();
    } else if (setup.recording == AlarmSetup::RecordingAction::Start && !state().Record) {
        // The recording is started first because noteAlarmEvent ignores events while nothing
        // records, so "started" becomes the new recording's first event.
        bvlStart_Action();
        noteAlarmEvent(QStringLiteral("started"), setup.condition.text());
    }
}

void winMain::noteAlarmEvent(const QString &kind, const QString &text)
{
    // Alarms are watched when nothing records too; only a running
    // recording keeps what they did.
    if (!state().Record)
        return;
    // A non-empty result from noteEvent is a message for the user. The event is still counted as
    // written to the publisher below.
    if (const QString message = recorder().noteEvent(kind, text); !message.isEmpty())
        showMessage(message);
    // The publisher is told the recording grew, as it is for each sample in
    // Timer3_Interval_Action.
    mPublisher->recordingGrew();
}

// Derives every alarm indication from mRaisedAlarms and from whether the banner is still visible.
// An acknowledged banner stays hidden here; only alarmChanged shows it again, on the next raise.
void winMain::showAlarmState()
{
    const bool raised = !mRaisedAlarms.empty();
    if (!raised) {
        mAlarmBanner->hide();
    } else if (mAlarmBanner->isVisibleTo(this)) {
        // The banner keeps telling of an alarm still raised.
        bool shown = false;
        // If the alarm the banner tells of has cleared, the banner moves to the raised alarm with
        // the highest index. For example, with alarms 0, 2 and 5 raised and the banner on alarm 2,
        // clearing 2 makes it show alarm 5's text.
        for (const auto &entry : mRaisedAlarms)
            shown = shown || entry.second == mAlarmBanner->text();
        if (!shown)
            mAlarmBanner->showAlarm(mRaisedAlarms.rbegin()->second);
    }
    // Colour and words alike: the frame round the display, and its tooltip
    // and the window's title for whoever cannot tell the colour.
    mAlarmTint->setVisible(raised);
    // Stacks the tint above its sibling widgets so the frame is not hidden behind the display's
    // contents.
    mAlarmTint->raise();
    QStringList texts;
    for (const auto &entry : mRaisedAlarms)
        texts.push_back(entry.second);
    // The tooltip is empty exactly when nothing is raised. displayAlarmed relies on this.
    mUi.GroupBox1->setToolTip(texts.join(QLatin1Char('\n')));
    setWindowTitle(raised ? QStringLiteral("Metrolog - ALARM") : QStringLiteral("Metrolog"));
    // Acknowledged, the beeping stops until the next raise.
    bool repeating = false;
    for (const auto &entry : mRaisedAlarms)
        repeating = repeating
            || mAlarmSetups.at(static_cast<std::size_t>(entry.first)).beep == AlarmSetup::Beep::Repeating;
    repeating = repeating && mAlarmBanner->isVisibleTo(this);
    // The timer starts only when it is not already running, so a refresh does not restart its
    // one-second period.
    if (repeating && !mAlarmBeep.isActive())
        mAlarmBeep.start(BeepPeriodMs);
    else if (!repeating)
        mAlarmBeep.stop();
}

void winMain::beepAgain()
{
    QApplication::beep();
}

// Runs the alarm editor. On OK, the texts are saved and applied. A failed save is reported, but
// the alarms still take effect for this session, and unreadable texts are not reported again.
void winMain::Alarms_Action()
{
    winAlarms dialog(mAlarmTexts, this);
    mServices.modal->runModal(dialog);
    if (dialog.result() != QDialog::Accepted)
        return;
    Settings settings;
    settings.alarms = dialog.alarmTexts();
    if (const QString failure = settings.saveAlarms(mServices.settingsPath); !failure.isEmpty())
        showMessage(QStringLiteral("Couldn't save the alarms: ") + failure);
    applyAlarms(settings.alarms, false);
}

// True only while the tint is shown within the display's group box and at least one alarm text is
// in its tooltip.
bool winMain::displayAlarmed() const
{
    return mAlarmTint->isVisibleTo(mUi.GroupBox1) && !mUi.GroupBox1->toolTip().isEmpty();
}

void winMain::keyPressEvent(QKeyEvent *event)
{
    // Escape acknowledges a visible banner and is consumed. Otherwise, and for every other key,
    // the base handling applies.
    if (event->key() == Qt::Key_Escape && mAlarmBanner->isVisibleTo(this)) {
        mAlarmBanner->acknowledge();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace metrolog
