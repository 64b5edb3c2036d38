#include "MessageBoxReporter.h"

#include <QMessageBox>

namespace metrolog {

void MessageBoxReporter::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Metrolog"), text, QMessageBox::Ok, mParent);
    box.exec();
}

} // namespace metrolog
