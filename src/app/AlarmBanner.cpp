/*
 * Builds the banner hidden, with a bold, wrapping message that takes the spare width beside the
 * acknowledge button. showAlarm() sets the text and shows the banner; acknowledge(), run by the
 * button's click or called directly, hides it before emitting acknowledged().
 */
#include "AlarmBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace metrolog {

AlarmBanner::AlarmBanner(QWidget *parent)
    : QFrame(parent)
    , mText(new QLabel(this))
    , mAcknowledge(new QPushButton(QStringLiteral("Acknowledge"), this))
{
    setObjectName(QStringLiteral("AlarmBanner"));
    // Without auto-fill, the Window colour set below would not be painted behind the children.
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 236, 179));
    colours.setColor(QPalette::WindowText, QColor(160, 0, 0));
    setPalette(colours);
    QFont bold = mText->font();
    bold.setBold(true);
    mText->setFont(bold);
    mText->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->addWidget(mText, 1);
    layout->addWidget(mAcknowledge);
    connect(mAcknowledge, &QPushButton::clicked, this, &AlarmBanner::acknowledge);
    hide();
}

void AlarmBanner::showAlarm(const QString &text)
{
    mText->setText(text);
    show();
    raise();
}

void AlarmBanner::acknowledge()
{
    hide();
    emit acknowledged();
}

QString AlarmBanner::text() const
{
    return mText->text();
}

} // namespace metrolog
