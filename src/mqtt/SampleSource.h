#pragma once

#include "store/RecordingEvent.h"
#include "store/SampleRecord.h"
#include "store/SqliteDatabase.h"
#include "store/SqliteStatement.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace metrolog {

class Recorder;
class RecordStore;

// The samples and events of the running recording as its journal file (or,
// without one, the record store) holds them, read by rowid: what the
// publisher sends comes from there, not from a copy in memory, so that a
// broker away for days costs no memory and a sample is sent again after a
// break exactly as it was recorded.
class SampleSource
{
public:
    struct Sample
    {
        std::int64_t rowid = 0;
        // SECONDS since the recording's first sample.
        SampleRecord row;
    };
    struct Event
    {
        std::int64_t rowid = 0;
        RecordingEvent event;
    };

    // Reads the journal at `path` on a connection of its own, read only,
    // while the recorder writes it. Nothing, with `error`, when it cannot be
    // opened.
    static std::unique_ptr<SampleSource> ofJournal(const QString &path, QString *error);
    // Reads the store's own connection; the store must outlive the source,
    // keep that connection (no RecordStore::open() meanwhile) and hold the
    // recording from its first sample (not a lean store).
    static std::unique_ptr<SampleSource> ofStore(RecordStore &store);

    // The source of the recording `recorder` just started: its journal,
    // or the store when it has none. Nothing, with `error`, when the
    // journal cannot be read.
    static std::unique_ptr<SampleSource> ofRecording(Recorder &recorder, RecordStore &store, QString *error);
    // The name samples carry as "recording": the journal's file name, or
    // without one the name a journal started now would have.
    static QString recordingName(const Recorder &recorder);

    ~SampleSource();
    SampleSource(const SampleSource &) = delete;
    SampleSource &operator=(const SampleSource &) = delete;

    // Up to `most` samples from rowid `from` on, in rowid order; fewer (or
    // none) when the file holds no more yet or cannot be read.
    std::vector<Sample> samplesFrom(std::int64_t from, int most);
    std::vector<Event> eventsFrom(std::int64_t from, int most);
    // The highest rowid of a sample, 0 for none.
    std::int64_t lastSampleRowid();
    // SQLite's text for the last failed read, else empty.
    QString errorText() const { return mError; }

private:
    explicit SampleSource(SqliteDatabase *database);
    bool prepare();
    bool readFirstSecond();

    std::unique_ptr<SqliteDatabase> mOwned;
    SqliteDatabase *mDatabase = nullptr;
    SqliteStatement mSamples;
    SqliteStatement mEvents;
    SqliteStatement mLast;
    SqliteStatement mFirst;
    bool mHaveFirst = false;
    std::int64_t mFirstSecond = 0;
    QString mError;
};

} // namespace metrolog
