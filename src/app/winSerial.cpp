#include "winSerial.h"

#include "meter/PortList.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace metrolog {

winSerial::winSerial(PortChoice choice, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , mChoice(choice)
    , mPopupMenu1(new QComboBox(this))
    , mBtnOK(new QPushButton(QStringLiteral("OK"), this))
    , mBtnCancel(new QPushButton(QStringLiteral("Cancel"), this))
    , mLabel1(new QLabel(QStringLiteral("Select USB I/F"), this))
{
    setWindowTitle(QStringLiteral("USB-Serial Interface"));
    setFixedSize(384, 64);
    setModal(true);

    mPopupMenu1->setGeometry(129, 4, 249, 24);
    mBtnOK->setGeometry(206, 37, 80, 20);
    mBtnOK->setDefault(true);
    mBtnOK->setAutoDefault(true);
    mBtnCancel->setGeometry(298, 37, 80, 20);
    mBtnCancel->setAutoDefault(false);
    mLabel1->setGeometry(20, 4, 96, 20);
    mLabel1->setFont(QFont(QStringLiteral("Verdana")));

    connect(mBtnOK, &QPushButton::clicked, this, &winSerial::btnOK_Action);
    connect(mBtnCancel, &QPushButton::clicked, this, &winSerial::btnCancel_Action);

    PopupMenu1_Open();
}

void winSerial::PopupMenu1_Open()
{
    mPopupMenu1->clear();
    for (int i = 0; i < mChoice.ports.SerialPortCount(); ++i)
        mPopupMenu1->addItem(mChoice.ports.SerialPort(i).Name);
    mPopupMenu1->setCurrentIndex(preselectedPortRow(mChoice.ports, mChoice.serialPortName));
}

void winSerial::btnOK_Action()
{
    if (openChosenPort(mChoice, mPopupMenu1->currentIndex()))
        accept();
}

void winSerial::btnCancel_Action()
{
    reject();
}

} // namespace metrolog
