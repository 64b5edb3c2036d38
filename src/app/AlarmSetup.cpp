/*
 * Reads and writes one alarm line of the settings file. parse() sends the text before the first
 * ";" to AlarmCondition::parse, then walks the remaining ";"-separated items; it sets one field
 * per action and refuses unknown or repeated ones with a message, which refused() packs with no
 * setup. text() writes the fields back in a fixed order, so an alarm parsed from actions in
 * another order comes back reordered.
 */
#include "AlarmSetup.h"

#include "recording/AlarmProgramRunner.h"

#include <QStringList>

namespace metrolog {

namespace {

const QString RunWord = QStringLiteral("run");

AlarmSetup::Parsed refused(const QString &error)
{
    return AlarmSetup::Parsed{std::nullopt, error};
}

} // namespace

AlarmSetup::Parsed AlarmSetup::parse(const QString &text)
{
    // With no ";", indexOf gives -1, left(-1) is the whole text and the loop never runs:
    // "overload" alone is an alarm with no actions.
    const int firstSeparator = text.indexOf(QLatin1Char(';'));
    const AlarmCondition::Parsed condition = AlarmCondition::parse(text.left(firstSeparator).trimmed());
    if (!condition.condition)
        return refused(condition.error);
    AlarmSetup setup;
    setup.condition = *condition.condition;
    int from = firstSeparator;
    while (from >= 0) {
        const int next = text.indexOf(QLatin1Char(';'), from + 1);
        // The item runs from after the separator at `from` to the next one, or to the end; in "x;
        // beep; notify", from 1 and next 7 give " beep", trimmed to "beep".
        const QString item = text.mid(from + 1, next < 0 ? -1 : next - from - 1).trimmed();
        const QString word = item.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLower();
        if (word == RunWord) {
            // The command runs to the end of the text.
            setup.program = text.mid(from + 1).trimmed().mid(RunWord.size()).trimmed();
            if (const QString problem = AlarmProgramRunner::commandProblem(setup.program); !problem.isEmpty())
                return refused(QStringLiteral("the program to run %1").arg(problem));
            break;
        }
        const QString action = item.simplified().toLower();
        // Empty items, as from ";;" or a trailing ";", are passed over.
        if (action.isEmpty()) {
            from = next;
            continue;
        }
        const bool isBeep = action == QLatin1String("beep") || action == QLatin1String("beep repeating");
        const bool isRecording = action == QLatin1String("start") || action == QLatin1String("stop");
        // Beep and beep repeating share one field, as do start and stop, so "beep; beep repeating"
        // is refused as given twice.
        if ((isBeep && setup.beep != Beep::None) || (isRecording && setup.recording != RecordingAction::None)
            || (action == QLatin1String("notify") && setup.notify))
            return refused(QStringLiteral("\"%1\" is given twice").arg(item));
        if (action == QLatin1String("beep"))
            setup.beep = Beep::Once;
        else if (action == QLatin1String("beep repeating"))
            setup.beep = Beep::Repeating;
        else if (action == QLatin1String("notify"))
            setup.notify = true;
        else if (action == QLatin1String("start"))
            setup.recording = RecordingAction::Start;
        else if (action == QLatin1String("stop"))
            setup.recording = RecordingAction::Stop;
        else
            return refused(QStringLiteral("unknown action \"%1\" (beep, beep repeating, notify, start, stop or "
                                          "run COMMAND)")
                               .arg(item));
        from = next;
    }
    return Parsed{setup, QString()};
}

QString AlarmSetup::text() const
{
    QStringList items{condition.text()};
    if (beep == Beep::Once)
        items.push_back(QStringLiteral("beep"));
    else if (beep == Beep::Repeating)
        items.push_back(QStringLiteral("beep repeating"));
    if (notify)
        items.push_back(QStringLiteral("notify"));
    if (recording == RecordingAction::Start)
        items.push_back(QStringLiteral("start"));
    else if (recording == RecordingAction::Stop)
        items.push_back(QStringLiteral("stop"));
    if (!program.isEmpty())
        items.push_back(RunWord + QLatin1Char(' ') + program);
    return items.join(QStringLiteral("; "));
}

} // namespace metrolog
