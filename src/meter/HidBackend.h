#pragma once

#include "HidHandle.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace metrolog {

// One HID device as the system lists it. On Linux the path is the hidraw
// node (/dev/hidraw3), which changes when the device is plugged in again.
struct HidDeviceInfo {
    QString path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString product;
    QString serial;
};

// Why a HID device did not open.
enum class HidOpenError { None, AccessDenied, NotFound, Other };

struct HidOpenResult {
    std::unique_ptr<HidHandle> handle;
    HidOpenError error = HidOpenError::None;
    QString errorText;
};

// The system's HID devices: listing them and opening one. Production code
// uses HidapiBackend; tests use a fake with scripted reports.
class HidBackend
{
public:
    virtual ~HidBackend() = default;

    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // A handle on success; otherwise why not.
    virtual HidOpenResult open(const QString &path) = 0;
};

} // namespace metrolog
