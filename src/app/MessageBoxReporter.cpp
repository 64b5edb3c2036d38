#include "MessageBoxReporter.h"

#include <QMessageBox>

namespace metrolog {

void MessageBoxReporter::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Metrolog"), text, QMessageBox::Ok, mParent);
    box.exec();
}

bool MessageBoxReporter::askYesNo(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Metrolog"), text,
                    QMessageBox::Yes | QMessageBox::No, mParent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

} // namespace metrolog
