#include "store/Recorder.h"

#include "meter/Reading.h"
#include "store/Clock.h"
#include "store/JournalFolder.h"
#include "store/RecordStore.h"

#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace metrolog {

namespace {

// The leading decimal number of a text ("2.9s" gives 2.9), 0 without one.
double leadingNumber(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    int end = 0;
    while (end < latin.size() && (latin[end] == ' ' || latin[end] == '\t'))
        ++end;
    const int start = end;
    if (end < latin.size() && (latin[end] == '+' || latin[end] == '-'))
        ++end;
    int digits = 0;
    for (; end < latin.size() && std::isdigit(static_cast<unsigned char>(latin[end])); ++end)
        ++digits;
    if (end < latin.size() && latin[end] == '.') {
        ++end;
        for (; end < latin.size() && std::isdigit(static_cast<unsigned char>(latin[end])); ++end)
            ++digits;
    }
    if (digits == 0)
        return 0.0;
    return latin.mid(start, end - start).toDouble();
}

} // namespace

Recorder::Recorder(RecordStore &store, const Clock &clock) : mStore(store), mClock(clock) {}

RecordingControls Recorder::controls() const
{
    RecordingControls controls;
    controls.startEnabled = !mState.Record;
    controls.clearAndSaveEnabled = !mState.Record;
    controls.intervalReadOnly = mState.Record;
    controls.timerOn = mState.Record;
    // Held at the timer's 32-bit limit, some 24 days.
    controls.timerPeriodMs = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t(mState.RecordInterval) * 1000,
                               std::numeric_limits<std::int32_t>::max()));
    return controls;
}

QString Recorder::journalFailureMessage(const QString &why)
{
    return QStringLiteral("Couldn't keep the recording on disk: ") + why
        + QStringLiteral("\nThe recording goes on in memory only; save it before you quit.");
}

QString Recorder::journalFailure(const QString &why)
{
    if (mJournalFailureShown)
        return QString();
    mJournalFailureShown = true;
    return journalFailureMessage(why);
}

QString Recorder::RecordValue(const Reading &reading, bool timedOut)
{
    if (timedOut || mStore.GetRecordCount() >= mState.MaxRecords)
        return QString();
    const QDateTime taken = mClock.now();
    if (!mStore.insertSample(reading, taken))
        return QStringLiteral("DB Error: ") + mStore.errorText();
    if (mJournal.isOpen() && !mJournal.append(reading, taken))
        return journalFailure(mJournal.errorText());
    return QString();
}

RecordingUpdate Recorder::Start(bool Connected, const Reading &reading, bool timedOut)
{
    RecordingUpdate update;
    if (!Connected || mStore.GetRecordCount() >= mState.MaxRecords)
        return update;
    mStore.deleteAll();
    mState.Record = true;
    mJournal.close();
    mJournalPath.clear();
    mJournalOwn = false;
    mJournalFailureShown = false;
    QString journalMessage;
    if (!mJournalFolder.isEmpty() || !mJournalFile.isEmpty()) {
        JournalHeader header;
        header.version = mJournalVersion;
        header.started = mClock.now();
        header.interval = mState.Interval;
        header.device = mJournalDevice;
        const bool created = mJournalFile.isEmpty() ? mJournal.create(mJournalFolder, header)
                                                     : mJournal.createAt(mJournalFile, header);
        mJournalFile.clear();
        if (created) {
            mJournalPath = mJournal.filePath();
            mJournalOwn = true;
        }
        else
            journalMessage = journalFailure(mJournal.errorText());
    }
    const double limit = static_cast<double>(mState.MaxCounts) * reading.UT_Multiply;
    mState.LineRangeMin = -limit;
    mState.LineRangeMax = limit;
    mState.RecordInterval = mState.Interval;
    mState.Page = 1;
    update.message = RecordValue(reading, timedOut);
    if (!journalMessage.isEmpty())
        update.message = update.message.isEmpty() ? journalMessage
                                                  : update.message + QLatin1Char('\n') + journalMessage;
    update.accepted = true;
    update.controls = controls();
    return update;
}

RecordingUpdate Recorder::Stop()
{
    mState.Record = false;
    if (mJournal.isOpen())
        mJournal.finish();
    RecordingUpdate update;
    update.accepted = true;
    update.controls = controls();
    return update;
}

RecordingUpdate Recorder::Restore(const QString &path)
{
    RecordingUpdate update;
    const QString name = QFileInfo(path).fileName();
    if (mState.Record) {
        update.message = QStringLiteral("Couldn't open the recording %1: a recording is running.").arg(name);
        return update;
    }
    const QString why = mStore.restoreFrom(path);
    if (!why.isEmpty()) {
        update.message = QStringLiteral("Couldn't open the recording %1: %2.").arg(name, why);
        return update;
    }
    const std::vector<SampleRecord> rows = mStore.recordingRecords();
    const std::optional<JournalSummary> journal = JournalFolder::read(path);
    mState.RecordInterval = journal ? journal->interval : smallestStep(rows);
    mJournalPath = journal ? path : QString();
    mJournalOwn = false;
    mState.Page = 1;
    fitLimits(rows);
    if (const std::int64_t skipped = mStore.skippedRows(); skipped > 0)
        update.message = skippedRowsMessage(skipped, name);
    update.accepted = true;
    update.controls = controls();
    return update;
}

QString Recorder::skippedRowsMessage(std::int64_t rows, const QString &file)
{
    return rows == 1 ? QStringLiteral("1 row of %1 was not readable and was left out").arg(file)
                     : QStringLiteral("%1 rows of %2 were not readable and were left out").arg(rows).arg(file);
}

std::int32_t Recorder::smallestStep(const std::vector<SampleRecord> &rows)
{
    std::int64_t step = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::int64_t gap = rows[i].SECONDS - rows[i - 1].SECONDS;
        if (gap > 0 && (step == 0 || gap < step))
            step = gap;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(step, 1, std::numeric_limits<std::int32_t>::max()));
}

void Recorder::fitLimits(const std::vector<SampleRecord> &rows)
{
    // The steps the range buttons take from the full scale of the first
    // sample's range, so that Up, Down and Fit go on from here as usual.
    double largest = 0.0;
    double multiply = 0.0;
    for (const SampleRecord &row : rows) {
        if (row.DIGITS > mState.MaxCounts)
            continue;
        if (multiply == 0.0)
            multiply = row.MULTIPLY;
        largest = std::max(largest, std::abs(row.value()));
    }
    if (multiply == 0.0 && !rows.empty())
        multiply = rows.front().MULTIPLY;
    const double maxCounts = static_cast<double>(mState.MaxCounts);
    double limit = maxCounts * multiply;
    for (int i = 0; i < 12 && limit > 0.0 && largest > limit && limit < maxCounts; ++i)
        limit *= 10.0;
    for (int i = 0; i < 12 && limit > 0.0 && largest <= limit * 0.1 && limit > maxCounts / 10000.0; ++i)
        limit *= 0.1;
    mState.LineRangeMax = limit;
    mState.LineRangeMin = -limit;
}

RecordingUpdate Recorder::Clear()
{
    RecordingUpdate update;
    if (mState.Record)
        return update;
    mStore.deleteAll();
    mState.Page = 1;
    update.accepted = true;
    update.controls = controls();
    return update;
}

std::optional<QString> Recorder::SetIntervalText(const QString &text)
{
    const double number = std::trunc(leadingNumber(text));
    if (number < 1.0) {
        mState.Interval = 1;
        return QStringLiteral("1");
    }
    const double largest = std::numeric_limits<std::int32_t>::max();
    mState.Interval = static_cast<std::int32_t>(number > largest ? largest : number);
    return std::nullopt;
}

} // namespace metrolog
