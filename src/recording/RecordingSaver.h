#pragma once

#include <QString>
#include <QStringList>

namespace metrolog {

class Clock;
class RecordExporter;
class Recorder;

// Saves the recording to files the user named: a file that took samples
// counts as saved, and the journal this program wrote for the recording
// notes where it went.
class RecordingSaver
{
public:
    // Both must outlive the saver.
    RecordingSaver(Recorder &recorder, const Clock &clock);

    // Writes the recording through `exporter` (over the store or over the
    // journal) to `file`; returns what RecordExporter::Save returns.
    int save(RecordExporter &exporter, const QString &file);

    // Notes in the journal the files save() wrote since the last call.
    // Kept apart from save(): several files written from the journal must
    // all be written before it changes. A failed note costs nothing the
    // user needs and is not reported.
    void noteSaved();

private:
    Recorder &mRecorder;
    const Clock &mClock;
    // Absolute paths of the files written and not yet noted.
    QStringList mWritten;
};

} // namespace metrolog
