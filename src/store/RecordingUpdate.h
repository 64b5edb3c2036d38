#pragma once

#include "store/RecordingPermissions.h"

#include <QString>

namespace metrolog {

// The outcome of a request to the recorder.
struct RecordingUpdate
{
    // What became of the recording in the store, for the views that show
    // it: a new one begun, one opened from a file, or the store emptied.
    enum class Change { None, Started, Restored, Cleared };

    // False when the request was refused: nothing changed.
    bool accepted = false;
    // What the recording allows when accepted.
    RecordingPermissions permissions;
    // None unless accepted.
    Change change = Change::None;
    // Text for the user; empty for none.
    QString message;
};

} // namespace metrolog
