/*
 * Implements the HID backend over hidapi. enumerate copies each hid_device_info into a
 * HidDeviceInfo. open wraps a hid_device in a HidapiHandle, which forwards the HidHandle calls to
 * hidapi and closes the device once. When an open fails, the node is checked with access() to sort
 * the failure into missing, refused or other.
 */
#include "HidapiBackend.h"

#include <QFile>
#include <cerrno>
#include <hidapi.h>
#include <unistd.h>

namespace metrolog {

namespace {

QString wideText(const wchar_t *text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// The largest input report of the known cables is 64 bytes (CP2110).
constexpr int MaxReportSize = 64;

class HidapiHandle : public HidHandle
{
public:
    explicit HidapiHandle(hid_device *device) : mDevice(device) {}
    ~HidapiHandle() override { close(); }

    int sendFeatureReport(const QByteArray &report) override
    {
        return hid_send_feature_report(mDevice, reinterpret_cast<const unsigned char *>(report.constData()),
                                       static_cast<size_t>(report.size()));
    }

    int readTimeout(QByteArray &report, int milliseconds) override
    {
        // The buffer grows to the largest report before the read and shrinks afterwards to what
        // arrived. A time-out or error leaves it empty, while 0 or -1 is still returned.
        report.resize(MaxReportSize);
        const int n = hid_read_timeout(mDevice, reinterpret_cast<unsigned char *>(report.data()),
                                       static_cast<size_t>(report.size()), milliseconds);
        report.resize(n > 0 ? n : 0);
        return n;
    }

    QString errorText() const override { return wideText(hid_error(mDevice)); }

    void close() override
    {
        // mDevice is nulled after closing, so close() followed by the destructor closes only once.
        if (mDevice)
            hid_close(mDevice);
        mDevice = nullptr;
    }

private:
    hid_device *mDevice;
};

} // namespace

HidapiBackend::HidapiBackend()
{
    hid_init();
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate()
{
    std::vector<HidDeviceInfo> devices;
    // Vendor and product id 0 ask hidapi for every HID device.
    hid_device_info *list = hid_enumerate(0, 0);
    for (const hid_device_info *d = list; d; d = d->next) {
        devices.push_back({QFile::decodeName(d->path), d->vendor_id, d->product_id, wideText(d->product_string),
                           wideText(d->serial_number)});
    }
    // The list is freed only after its strings have been copied into QStrings.
    hid_free_enumeration(list);
    return devices;
}

HidOpenResult HidapiBackend::open(const QString &path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    HidOpenResult result;
    if (hid_device *device = hid_open_path(nativePath.constData())) {
        result.handle = std::make_unique<HidapiHandle>(device);
        return result;
    }
    // hid_error with a null device gives the text of the last failed open.
    result.errorText = wideText(hid_error(nullptr));
    // hidapi keeps the system's error only as text; asking the node itself
    // tells a missing device from one closed to this user.
    if (::access(nativePath.constData(), F_OK) != 0)
        result.error = HidOpenError::NotFound;
    else if (::access(nativePath.constData(), R_OK | W_OK) != 0 && errno == EACCES)
        result.error = HidOpenError::AccessDenied;
    else
        result.error = HidOpenError::Other;
    return result;
}

} // namespace metrolog
