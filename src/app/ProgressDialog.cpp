#include "ProgressDialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <algorithm>

namespace metrolog {

namespace {

// A shorter operation only shows its result.
constexpr int ShowAfterMs = 500;
// Often enough for the windows to follow a move or a cover, seldom enough
// to cost the work nothing measurable.
constexpr qint64 RepaintMs = 40;
constexpr int Steps = 1000;

int stepOf(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 0;
    const double share = std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
    return static_cast<int>(share * Steps);
}

} // namespace

void QtProgressDialog::run(QWidget *parent, const QString &label, const Work &work)
{
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, Steps, parent);
    dialog.setWindowTitle(QCoreApplication::applicationName());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(ShowAfterMs);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Starts the dialog's clock, after which it shows itself.
    dialog.setValue(0);
    // What a dialog closed just before (the save dialog) left on the screen
    // is painted over before the work begins.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    work([&](std::int64_t done, std::int64_t total) {
        if (sinceRepaint.elapsed() >= RepaintMs) {
            sinceRepaint.restart();
            dialog.setValue(stepOf(done, total));
            QCoreApplication::processEvents(dialog.isVisible() ? QEventLoop::AllEvents
                                                               : QEventLoop::ExcludeUserInputEvents);
        }
        return !dialog.wasCanceled();
    });
}

} // namespace metrolog
