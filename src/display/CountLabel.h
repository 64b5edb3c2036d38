#pragma once

#include <QFont>
#include <QLabel>

namespace metrolog {

// A label for a number that may outgrow the label's designed width (the
// record count can reach ten digits): the text keeps the designed font
// while it fits and is set in a smaller size when it does not, so that no
// digit is cut off.
class CountLabel : public QLabel {
public:
    CountLabel(const QFont &designedFont, QWidget *parent = nullptr);

    void setCount(qint64 count);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitFont();

    QFont mDesignedFont;
};

} // namespace metrolog
