/*
 * Splits the command once, at construction, into a program and its arguments. Each run() then
 * starts a QProcess with the alarm's details in its environment. Each process is a child of the
 * runner and owns a single-shot timer that kills it after the limit. It deletes itself when it
 * finishes. running() and finish() find the live processes by walking those children. Only the
 * first failure to start is reported through failed().
 */
#include "recording/AlarmProgramRunner.h"

#include "recording/ShellWords.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace metrolog {

AlarmProgramRunner::AlarmProgramRunner(const QString &command, std::chrono::milliseconds limit, QObject *parent)
    : QObject(parent)
    , mLimit(limit)
{
    // A command that cannot be split gives an empty list, so mProgram stays empty and run() does
    // nothing; commandProblem() says why.
    QStringList words = splitShellWords(command).value_or(QStringList());
    if (!words.isEmpty())
        mProgram = words.takeFirst();
    mArguments = words;
}

AlarmProgramRunner::~AlarmProgramRunner()
{
    // With no grace, each process still running is killed and given up to a second to end.
    finish(std::chrono::milliseconds(0));
}

QString AlarmProgramRunner::commandProblem(const QString &command)
{
    const std::optional<QStringList> words = splitShellWords(command);
    if (!words)
        return QStringLiteral("has an unclosed quote or ends in a backslash");
    // A command of just an empty quoted word splits into one empty word, which names no program
    // either.
    if (words->isEmpty() || words->front().isEmpty())
        return QStringLiteral("names no program");
    return QString();
}

void AlarmProgramRunner::run(const QString &condition, const QString &readingText, const QDateTime &time)
{
    if (mProgram.isEmpty())
        return;
    // The text splits at its first space: "2.95 V" gives value "2.95" and unit "V", while "OL"
    // gives value "OL" and an empty unit.
    const int space = readingText.indexOf(QLatin1Char(' '));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The MQTT broker's password is for this program alone; what an alarm
    // starts may log or pass on its environment.
    environment.remove(QStringLiteral("METROLOG_MQTT_PASSWORD"));
    environment.insert(QStringLiteral("METROLOG_ALARM"), condition);
    environment.insert(QStringLiteral("METROLOG_VALUE"), space < 0 ? readingText : readingText.left(space));
    environment.insert(QStringLiteral("METROLOG_UNIT"), space < 0 ? QString() : readingText.mid(space + 1));
    environment.insert(QStringLiteral("METROLOG_TIME"), time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));

    auto *process = new QProcess(this);
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    // Its standard output could fall into the samples streamed on ours; its
    // errors are for the user.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, process, &QProcess::kill);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // A process that fails to start emits no finished(), so this handler deletes it instead.
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        if (!mFailureSaid) {
            mFailureSaid = true;
            emit failed(QStringLiteral("cannot run %1: %2").arg(mProgram, process->errorString()));
        }
        process->deleteLater();
    });
    process->start(mProgram, mArguments);
    // The timer is a child of the process, so it is destroyed along with it whether the process
    // ended, was killed or never started.
    limit->start(mLimit);
}

int AlarmProgramRunner::running() const
{
    int count = 0;
    for (const QProcess *process : findChildren<QProcess *>()) {
        if (process->state() != QProcess::NotRunning)
            ++count;
    }
    return count;
}

void AlarmProgramRunner::finish(std::chrono::milliseconds grace)
{
    // One deadline covers all processes, so the grace is a total: with 2000 ms, if the first takes
    // 1500 the next gets 500.
    const QDeadlineTimer deadline(grace);
    for (QProcess *process : findChildren<QProcess *>()) {
        if (process->state() == QProcess::NotRunning)
            continue;
        if (!process->waitForFinished(static_cast<int>(deadline.remainingTime()))) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
}

} // namespace metrolog
