#pragma once

#include "store/RecordingControls.h"

#include <QString>

namespace metrolog {

// The outcome of a recording button for the main window.
struct RecordingUpdate
{
    // False when the action was refused: the window changes nothing.
    bool accepted = false;
    // The controls to apply when accepted.
    RecordingControls controls;
    // Text for a message box; empty for none.
    QString message;
};

} // namespace metrolog
