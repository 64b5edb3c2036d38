#pragma once

#include "store/ProgressCallback.h"

#include <QString>

#include <functional>

class QWidget;

namespace metrolog {

// Shows how far a long operation of the window has come, with a Cancel
// button, and keeps the windows painted meanwhile. Tests put in one that
// shows nothing and cancels when told.
class ProgressDialog {
public:
    using Work = std::function<void(const ProgressCallback &progress)>;

    virtual ~ProgressDialog() = default;
    // Runs `work` at once, giving it the callback to report through, which
    // returns false once the user has cancelled.
    virtual void run(QWidget *parent, const QString &label, const Work &work) = 0;
};

// Production: a QProgressDialog, modal to the whole program so that no
// click reaches a store in mid-change, that appears only when the work
// goes on for more than half a second. The callback repaints the windows
// every few hundredths of a second; until the dialog shows, input waits.
class QtProgressDialog : public ProgressDialog {
public:
    void run(QWidget *parent, const QString &label, const Work &work) override;
};

} // namespace metrolog
