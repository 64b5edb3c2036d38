#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace metrolog {

class Canvas;

// The about window: a picture of the meter with its interface cable, the
// program's name and version, and a short "Getting started". Closes with
// OK, Return or its close button.
class winHelp : public QDialog {
    Q_OBJECT
public:
    explicit winHelp(QWidget *parent = nullptr);

    QPushButton *btnOK() const { return mBtnOK; }
    Canvas *Canvas1() const { return mCanvas1; }
    Canvas *cvsAnalog() const { return mCvsAnalog; }
    QLabel *Label1() const { return mLabel1; }
    QLabel *Label2() const { return mLabel2; }
    Canvas *Canvas4() const { return mCanvas4; }
    QTextBrowser *txtGettingStarted() const { return mTxtGettingStarted; }

    void btnOK_Action();

private:
    QPushButton *mBtnOK;
    Canvas *mCanvas1;
    Canvas *mCvsAnalog;
    QLabel *mLabel1;
    QLabel *mLabel2;
    Canvas *mCanvas4;
    QTextBrowser *mTxtGettingStarted;
};

} // namespace metrolog
