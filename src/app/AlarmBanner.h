#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace metrolog {

// The strip laid over the top of the chart while an alarm is raised: what
// was raised and by which reading, and a button that puts it away. It lies
// over the chart rather than in the window's layout, which stays as
// designed.
class AlarmBanner : public QFrame
{
    Q_OBJECT

public:
    explicit AlarmBanner(QWidget *parent);

    // Shows `text` ("Alarm: below 3 V: 2.95 V at 13:04:05") on top.
    void showAlarm(const QString &text);
    QString text() const;
    // Puts the banner away, as its button does.
    void acknowledge();
    QPushButton *acknowledgeButton() const { return mAcknowledge; }

signals:
    void acknowledged();

private:
    QLabel *mText;
    QPushButton *mAcknowledge;
};

} // namespace metrolog
