/*
 * Opens a HID cable by its device name and feeds its characters through the SerialControl
 * interface. Open() resolves the name to a known, supported model and a present node, then opens
 * the node through the backend. It then hands the handle to a HidReader, whose queued signals fill
 * mReceived or close the port. Every open and close bumps mSession, so signals queued by an
 * earlier reader are ignored. ReadAll() empties the buffer.
 */
#include "HidSerialControl.h"

#include "HidCable.h"
#include "HidReader.h"
#include "SerialErrorText.h"

#include <utility>

namespace metrolog {

namespace {

// Codes as QtSerialControl gives them for Qt's open, write and resource
// errors.
constexpr int OpenFailed = 6;
constexpr int WriteFailed = 7;
constexpr int DeviceLost = 9;

// The CH9329 gets a message naming its fixed baud rate; any other unsupported model gets a generic
// one.
QString unsupportedText(const HidCableModel &model)
{
    if (model.chip == HidChip::CH9329)
        return QStringLiteral("This USB cable (%1) runs at 9600 baud and cannot talk to this meter, "
                              "which sends at 2400 baud.")
            .arg(model.chipName);
    return QStringLiteral("This USB cable (%1) cannot talk to this meter.").arg(model.chipName);
}

} // namespace

HidSerialControl::HidSerialControl(std::shared_ptr<HidBackend> backend, QObject *parent)
    : SerialControl(parent)
    , mBackend(std::move(backend))
{
}

HidSerialControl::~HidSerialControl()
{
    stopReader();
}

void HidSerialControl::setSerialPort(const SerialPortEntry &port)
{
    mEntry = port;
}

SerialPortEntry HidSerialControl::serialPort() const
{
    return mEntry;
}

// Records the error for LastErrorCode and LastErrorText and returns false, so Open() can return
// its result directly.
bool HidSerialControl::fail(int code, const QString &text)
{
    mLastErrorCode = code;
    mLastErrorText = text;
    return false;
}

bool HidSerialControl::Open()
{
    // Any earlier reader is stopped first, so a repeated Open() starts from a closed port; the
    // last attempt's error is cleared.
    stopReader();
    mLastErrorCode = SerialNoError;
    mLastErrorText.clear();

    // The output driver name is preferred; the input name is used only when it is empty.
    const QString device = mEntry.OutputDriverName.isEmpty() ? mEntry.InputDriverName : mEntry.OutputDriverName;
    const std::optional<HidDeviceName> name = parseHidDeviceName(device);
    if (!name)
        return fail(SerialPortNotFound, QString());
    const std::optional<HidCableModel> model = hidCableFor(name->vendorId, name->productId);
    if (!model)
        return fail(SerialPortNotFound, QString());
    if (!model->supported)
        return fail(SerialUnsupportedCable, unsupportedText(*model));

    QString path;
    for (const HidDeviceInfo &info : mBackend->enumerate()) {
        if (info.vendorId != name->vendorId || info.productId != name->productId)
            continue;
        // The first matching node is kept unless a later one equals the saved path. With hidraw2
        // and hidraw3 present and a name ending "@/dev/hidraw3", hidraw3 is chosen; if that node
        // is gone, hidraw2 is used.
        if (path.isEmpty() || info.path == name->path)
            path = info.path;
    }
    if (path.isEmpty())
        return fail(SerialPortNotFound, QString());

    HidOpenResult opened = mBackend->open(path);
    if (!opened.handle) {
        // Only access and missing-device refusals map to their own serial codes; every other
        // failure is reported as a generic open failure.
        switch (opened.error) {
        case HidOpenError::AccessDenied: return fail(SerialAccessDenied, opened.errorText);
        case HidOpenError::NotFound: return fail(SerialPortNotFound, opened.errorText);
        case HidOpenError::None:
        case HidOpenError::Other: break;
        }
        return fail(OpenFailed, opened.errorText);
    }
    mOpenPath = path;
    mReader = std::make_unique<HidReader>(std::move(opened.handle), model->chip);
    // The handlers capture this open's session; stopReader increments mSession, so a chunk or
    // failure queued before a Close() or reopen is dropped.
    const quint64 session = mSession;
    connect(
        mReader.get(), &HidReader::received, this,
        [this, session](const QByteArray &payload) {
            if (session != mSession)
                return;
            mReceived += payload;
            emit DataAvailable();
        },
        Qt::QueuedConnection);
    connect(
        mReader.get(), &HidReader::configurationFailed, this,
        [this, session](const QString &text) {
            if (session != mSession)
                return;
            // The reader is dropped before the error is set, so isOpen() is already false when
            // PortLost is handled.
            stopReader();
            mLastErrorCode = WriteFailed;
            mLastErrorText = QStringLiteral("Couldn't configure the USB cable: %1").arg(text);
            emit PortLost();
        },
        Qt::QueuedConnection);
    connect(
        mReader.get(), &HidReader::failed, this,
        [this, session](const QString &text) {
            if (session != mSession)
                return;
            stopReader();
            mLastErrorCode = DeviceLost;
            mLastErrorText = text.isEmpty() ? QStringLiteral("The USB cable was unplugged") : text;
            emit PortLost();
        },
        Qt::QueuedConnection);
    mReader->start();
    return true;
}

void HidSerialControl::stopReader()
{
    ++mSession;
    // Destroying the reader runs its stop(), which either waits for the worker or lets it go.
    mReader.reset();
    mOpenPath.clear();
    // Characters not yet read are discarded with the port.
    mReceived.clear();
}

void HidSerialControl::Close()
{
    stopReader();
}

bool HidSerialControl::isOpen() const
{
    return mReader != nullptr;
}

int HidSerialControl::LastErrorCode() const
{
    return mLastErrorCode;
}

QString HidSerialControl::LastErrorText() const
{
    return serialErrorText(mLastErrorCode, mLastErrorText);
}

bool HidSerialControl::LastErrorIsPortInUse() const
{
    // hidraw lets several programs open a device at once.
    return false;
}

QString HidSerialControl::ReadAll()
{
    // std::exchange hands back the buffered bytes and leaves the buffer empty; Latin-1 turns each
    // byte into one character.
    return QString::fromLatin1(std::exchange(mReceived, QByteArray()));
}

} // namespace metrolog
