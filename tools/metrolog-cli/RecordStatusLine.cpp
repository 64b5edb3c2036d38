/*
 * Builds the recorder's status text from the sample count, elapsed time, reading and meter state,
 * and writes it to standard error through writeError. On a terminal the line is redrawn in place;
 * otherwise it is printed as a new line when forced, when the meter state changes, or when a new
 * minute begins. message() and finish() keep an in-place line intact around other output.
 */
#include "RecordStatusLine.h"

#include "OutputFiles.h"

namespace metrolog {

namespace {

QString elapsedText(qint64 seconds)
{
    // Hours are neither padded nor wrapped: 3725 seconds gives 1:02:05, and 90000 gives 25:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "1 sample", "2 samples".
QString samplesText(std::int64_t samples)
{
    return QString::number(samples) + (samples == 1 ? QStringLiteral(" sample") : QStringLiteral(" samples"));
}

QString meterStateText(MeterState state)
{
    switch (state) {
    case MeterState::Waiting:
        return QStringLiteral("waiting for the meter");
    case MeterState::Connected:
        return QStringLiteral("meter connected");
    case MeterState::Silent:
        // Silent falls through to the return below, which also covers any value outside the enum.
        break;
    }
    return QStringLiteral("meter silent");
}

} // namespace

RecordStatusLine::RecordStatusLine(bool inPlace) : mInPlace(inPlace)
{
    mClock.start();
}

void RecordStatusLine::update(std::int64_t samples, qint64 elapsed, const QString &reading, MeterState meter,
                              bool force)
{
    const QString line = QStringLiteral("%1, %2, %3, %4")
                             .arg(samplesText(samples))
                             .arg(elapsedText(elapsed))
                             .arg(reading.isEmpty() ? QStringLiteral("no reading yet") : reading)
                             .arg(meterStateText(meter));
    if (mInPlace) {
        mLine = line;
        // A carriage return and the erase-to-end-of-line sequence redraw the line; mLine keeps the
        // text so message() can reprint it.
        writeError(QStringLiteral("\r\033[K") + line);
        return;
    }
    // The minute counts from construction, not from the first sample. Because mLastMinute starts
    // at 0, the first unforced update in minute 0 prints nothing, and meterChanged is false on the
    // first call.
    const qint64 minute = mClock.elapsed() / 60000;
    const bool meterChanged = mHaveMeter && meter != mMeter;
    if (force || meterChanged || minute != mLastMinute)
        writeError(line + QLatin1Char('\n'));
    mLastMinute = minute;
    mMeter = meter;
    mHaveMeter = true;
}

void RecordStatusLine::message(const QString &text)
{
    if (mInPlace)
        writeError(QStringLiteral("\r\033[K") + text + QLatin1Char('\n') + mLine);
    else
        writeError(text + QLatin1Char('\n'));
}

void RecordStatusLine::finish()
{
    if (mInPlace)
        writeError(QStringLiteral("\n"));
}

} // namespace metrolog
