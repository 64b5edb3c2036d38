#pragma once

#include <QString>

namespace metrolog {

// What is known about a device after Qt refused to open it with a
// permission error. Qt gives that error both for a device closed to this
// user and for one that another program holds, through Qt's lock file or
// the kernel's exclusive use (TIOCEXCL, which fails the open with EBUSY);
// only the first is mended by joining the device's group.
struct PortRefusal {
    // access(2) grants this user reading and writing the device node.
    bool readWritable = false;
    // The open failed with EBUSY.
    bool busy = false;

    // The facts for `device` (a path, or a short name under /dev) after a
    // refused open whose error text is `errorText`.
    static PortRefusal observe(const QString &device, const QString &errorText);

    // True when another program holding the port is the cause: the kernel
    // said so, or the user may open the device, so nothing but a holder
    // can have refused it.
    bool inUse() const;
};

} // namespace metrolog
