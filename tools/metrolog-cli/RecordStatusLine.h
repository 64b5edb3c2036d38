#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdint>

namespace metrolog {

// Where the meter stands, as the status line says it.
enum class MeterState { Waiting, Connected, Silent };

// What the recorder tells about itself while it runs. On a terminal of its
// own, one line kept up to date in place. Where that line could run into
// other lines (the CSV rows of --output -, or standard output on the same
// terminal) and elsewhere (a log, a service's journal): event lines, one
// at the start and the end, one a minute and one whenever the meter starts
// or stops sending.
class RecordStatusLine
{
public:
    explicit RecordStatusLine(bool inPlace);

    // `elapsed` counts the seconds since the first sample, on the clock
    // that dates the samples.
    void update(std::int64_t samples, qint64 elapsed, const QString &reading, MeterState meter,
                bool force = false);

    // A message of its own line, above the status line.
    void message(const QString &text);

    void finish();

private:
    bool mInPlace;
    QString mLine;
    QElapsedTimer mClock;
    qint64 mLastMinute = 0;
    MeterState mMeter = MeterState::Waiting;
    bool mHaveMeter = false;
};

} // namespace metrolog
