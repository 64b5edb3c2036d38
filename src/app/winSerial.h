#pragma once

#include "PortChoice.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace metrolog {

// The port selection dialog: lists the system's serial ports, preselects the
// stored one, and opens the chosen one on the main window's link.
class winSerial : public QDialog {
    Q_OBJECT
public:
    winSerial(PortChoice choice, QWidget *parent = nullptr);

    QComboBox *PopupMenu1() const { return mPopupMenu1; }
    QPushButton *btnOK() const { return mBtnOK; }
    QPushButton *btnCancel() const { return mBtnCancel; }

    void PopupMenu1_Open();
    void btnOK_Action();
    void btnCancel_Action();

private:
    PortChoice mChoice;
    QComboBox *mPopupMenu1;
    QPushButton *mBtnOK;
    QPushButton *mBtnCancel;
    QLabel *mLabel1;
};

} // namespace metrolog
