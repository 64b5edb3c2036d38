#pragma once

#include <QString>

namespace metrolog {

// A desktop notification through the freedesktop notification service on
// the session bus. Without a session bus or the service nothing is shown
// and nothing fails: the banner in the window says it all the same.
class DesktopNotifier
{
public:
    static void notify(const QString &summary, const QString &body);
};

} // namespace metrolog
