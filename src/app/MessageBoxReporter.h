#pragma once

#include "MessageReporter.h"

class QWidget;

namespace metrolog {

// Production reporter: a modal message box over the given window.
class MessageBoxReporter : public MessageReporter {
public:
    explicit MessageBoxReporter(QWidget *parent = nullptr) : mParent(parent) {}
    void setParent(QWidget *parent) { mParent = parent; }
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool askYesNoDefaultNo(const QString &text) override;
    SaveChoice askSaveDiscardCancel(const QString &text) override;

private:
    QWidget *mParent;
};

} // namespace metrolog
