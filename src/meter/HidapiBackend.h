#pragma once

#include "HidBackend.h"

namespace metrolog {

// The system's HID devices through hidapi's hidraw backend (Linux).
class HidapiBackend : public HidBackend
{
public:
    HidapiBackend();

    std::vector<HidDeviceInfo> enumerate() override;
    HidOpenResult open(const QString &path) override;
};

} // namespace metrolog
