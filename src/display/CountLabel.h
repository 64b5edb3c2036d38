#pragma once

#include <QFont>
#include <QLabel>

namespace metrolog {

// A label for a number that may outgrow the label's designed width (the
// record count can reach ten digits, the page label reads "1234 of 5678"):
// the text keeps the designed font while it fits and is set in a smaller
// size when it does not, so that no digit is cut off.
class CountLabel : public QLabel {
public:
    CountLabel(const QFont &designedFont, QWidget *parent = nullptr);

    void setCount(qint64 count);
    // A text of numbers, fitted as a count is. Where `text` would have to
    // be set smaller than is easily read, `shorter` is shown instead when
    // one is given ("1234/5678" for "1234 of 5678").
    void setFittedText(const QString &text, const QString &shorter = QString());

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The designed font, made smaller until `text` fits.
    QFont fittedFont(const QString &text) const;
    void fitFont();

    QFont mDesignedFont;
    QString mText;
    QString mShorter;
};

} // namespace metrolog
