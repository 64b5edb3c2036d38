/*
 * Each question is a modal QMessageBox titled "Metrolog" over the window given as parent, run
 * through exec(), so a call returns only once the user has answered, and the button pressed
 * becomes its result.
 */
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

bool MessageBoxReporter::askYesNoDefaultNo(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Metrolog"), text,
                    QMessageBox::Yes | QMessageBox::No, mParent);
    box.setDefaultButton(QMessageBox::No);
    // With No as the escape button, pressing Esc or closing the box answers No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

SaveChoice MessageBoxReporter::askSaveDiscardCancel(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Metrolog"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, mParent);
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    // Cancel, Esc and closing the box all end here.
    default:
        return SaveChoice::Cancel;
    }
}

} // namespace metrolog
