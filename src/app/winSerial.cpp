/*
 * Builds the port selection dialog with its controls at fixed positions. It fills the list from
 * mChoice.listPorts() on opening and again on Refresh, and it accepts only when openChosenPort
 * succeeds with the picked row. PopupMenu1_Open replaces mPorts and then calls placeControls, so
 * the layout always follows the list just read. btnOK_Action and btnRefresh_Action index that same
 * mPorts by combo box row, so the two must list the ports in the same order.
 */
#include "winSerial.h"

#include "meter/PortList.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace metrolog {

namespace {

constexpr int kWidth = 384;
constexpr int kButtonsTop = 37;
constexpr int kButtonHeight = 20;
constexpr int kBottomMargin = 7;
constexpr int kHintLeft = 20;
constexpr int kHintTop = 34;
// 384 - 20 - 6 = 358 pixels: the hint runs from its left edge to 6 pixels short of the window's
// right side.
constexpr int kHintWidth = kWidth - kHintLeft - 6;

} // namespace

winSerial::winSerial(PortChoice choice, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mChoice(std::move(choice))
    , mPopupMenu1(new QComboBox(this))
    , mBtnOK(new QPushButton(QStringLiteral("OK"), this))
    , mBtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , mLabel1(new QLabel(QStringLiteral("Select USB I/F"), this))
    , mBtnRefresh(new QPushButton(QStringLiteral("Refresh"), this))
    , mLabHint(new QLabel(QStringLiteral("No serial port or USB cable found. Plug in the meter's "
                                         "interface cable and press Refresh."),
                          this))
{
    setWindowTitle(QStringLiteral("USB-Serial Interface"));
    setModal(true);

    mPopupMenu1->setGeometry(129, 4, 249, 24);
    // Only OK takes Return; Cancel and Refresh are kept from becoming the default when they get
    // focus.
    mBtnOK->setDefault(true);
    mBtnOK->setAutoDefault(true);
    mBtnCancel->setAutoDefault(false);
    mBtnRefresh->setAutoDefault(false);
    mLabel1->setGeometry(20, 4, 96, 20);
    mLabel1->setFont(QFont(QStringLiteral("Verdana")));
    mLabHint->setWordWrap(true);
    mLabHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(mBtnOK, &QPushButton::clicked, this, &winSerial::btnOK_Action);
    connect(mBtnCancel, &QPushButton::clicked, this, &winSerial::btnCancel_Action);
    connect(mBtnRefresh, &QPushButton::clicked, this, &winSerial::btnRefresh_Action);

    // Lists the ports and sizes the window before the dialog is first shown.
    PopupMenu1_Open();
}

winSerial::~winSerial() = default;

void winSerial::PopupMenu1_Open()
{
    // The fresh list replaces the previous one, and the combo box rows below are its rows in the
    // same order.
    mPorts = mChoice.listPorts();
    mPopupMenu1->clear();
    for (int i = 0; i < mPorts->SerialPortCount(); ++i)
        mPopupMenu1->addItem(mPorts->SerialPort(i).Name);
    mPopupMenu1->setCurrentIndex(preselectedPortRow(*mPorts, mChoice.serialPortName));
    placeControls();
}

void winSerial::placeControls()
{
    const bool empty = mPorts->SerialPortCount() == 0;
    int buttonsTop = kButtonsTop;
    mLabHint->setVisible(empty);
    if (empty) {
        // For a hint of, say, two 15-pixel lines, hintHeight is 30, the buttons move to 34 + 30 +
        // 8 = 72, and the window becomes 72 + 20 + 7 = 99 high; with ports listed it is 37 + 20 +
        // 7 = 64.
        const int hintHeight = mLabHint->heightForWidth(kHintWidth);
        mLabHint->setGeometry(kHintLeft, kHintTop, kHintWidth, hintHeight);
        buttonsTop = kHintTop + hintHeight + 8;
    }
    mBtnRefresh->setGeometry(20, buttonsTop, 80, kButtonHeight);
    mBtnOK->setGeometry(206, buttonsTop, 80, kButtonHeight);
    mBtnCancel->setGeometry(298, buttonsTop, 80, kButtonHeight);
    setFixedSize(kWidth, buttonsTop + kButtonHeight + kBottomMargin);
}

void winSerial::btnOK_Action()
{
    // On failure the dialog stays open for another pick, Refresh or Cancel.
    if (openChosenPort(mChoice, *mPorts, mPopupMenu1->currentIndex()))
        accept();
}

void winSerial::btnCancel_Action()
{
    reject();
}

void winSerial::btnRefresh_Action()
{
    // A port the user has picked stays picked while it is still listed;
    // otherwise the stored one is preselected as on opening.
    const int row = mPopupMenu1->currentIndex();
    // The driver name is kept rather than the row, since rows may shift when the list is read
    // again; with no selection (-1), picked stays empty and the preselection stands.
    const QString picked = row >= 0 ? mPorts->SerialPort(row).OutputDriverName : QString();
    PopupMenu1_Open();
    if (picked.isEmpty())
        return;
    const int again = mPorts->RowOfDeviceName(picked);
    // A port that is no longer listed leaves PopupMenu1_Open's preselection in place.
    if (again >= 0)
        mPopupMenu1->setCurrentIndex(again);
}

} // namespace metrolog
