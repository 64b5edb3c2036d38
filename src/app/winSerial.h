#pragma once

#include "PortChoice.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace metrolog {

class PortList;

// The port selection dialog: lists the system's serial ports and USB
// cables, preselects the stored one, and opens the chosen one on the main
// window's link. With nothing listed it says what to do; Refresh lists the
// ports again.
class winSerial : public QDialog {
    Q_OBJECT
public:
    winSerial(PortChoice choice, QWidget *parent = nullptr);
    ~winSerial() override;

    QComboBox *PopupMenu1() const { return mPopupMenu1; }
    QPushButton *btnOK() const { return mBtnOK; }
    QPushButton *btnCancel() const { return mBtnCancel; }
    QPushButton *btnRefresh() const { return mBtnRefresh; }
    QLabel *labHint() const { return mLabHint; }

    void PopupMenu1_Open();
    void btnOK_Action();
    void btnCancel_Action();
    void btnRefresh_Action();

private:
    // Shows the hint only while nothing is listed, with the buttons below
    // it, and fits the window around them.
    void placeControls();

    PortChoice mChoice;
    std::unique_ptr<PortList> mPorts;
    QComboBox *mPopupMenu1;
    QPushButton *mBtnOK;
    QPushButton *mBtnCancel;
    QLabel *mLabel1;
    QPushButton *mBtnRefresh;
    QLabel *mLabHint;
};

} // namespace metrolog
