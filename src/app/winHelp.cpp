#include "winHelp.h"

#include "PixelFont.h"

#include "display/Canvas.h"
#include "display/Pictures.h"

#include <QLabel>
#include <QPushButton>

namespace metrolog {

namespace {

Canvas *pictureCanvas(QWidget *parent, const QRect &geometry, const QImage &picture)
{
    auto *canvas = new Canvas(parent);
    canvas->setGeometry(geometry);
    canvas->setBackdrop(picture);
    return canvas;
}

} // namespace

winHelp::winHelp(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , mBtnOK(new QPushButton(QStringLiteral("OK"), this))
    , mCanvas1(pictureCanvas(this, QRect(20, 17, 173, 370), UT71B_370()))
    , mCvsAnalog(pictureCanvas(this, QRect(136, 36, 154, 85), usb_plug()))
    , mLabel1(new QLabel(QStringLiteral("Metrolog"), this))
    , mLabel2(new QLabel(QStringLiteral("Version V0.10\n\n"), this))
    , mCanvas4(pictureCanvas(this, QRect(516, 17, 64, 64), Logo_KW_64()))
{
    setWindowTitle(QStringLiteral("Metrolog HELP"));
    resize(600, 404);
    setMinimumSize(64, 64);
    setModal(true);

    mBtnOK->setGeometry(500, 364, 80, 20);
    mBtnOK->setDefault(true);
    mCanvas1->setEnabled(false);

    mLabel1->setFont(pixelFont(QStringLiteral("Verdana"), 24));
    mLabel1->setGeometry(213, 119, 367, 42);

    mLabel2->setFont(pixelFont(QString(), 10));
    mLabel2->setGeometry(213, 182, 360, 138);
    mLabel2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(mBtnOK, &QPushButton::clicked, this, &winHelp::btnOK_Action);
}

void winHelp::btnOK_Action()
{
    accept();
}

} // namespace metrolog
