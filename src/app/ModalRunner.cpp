/*
 * Production runner: exec() blocks until the dialog closes.
 */
#include "ModalRunner.h"

#include <QDialog>

namespace metrolog {

void ExecModalRunner::runModal(QDialog &dialog)
{
    dialog.exec();
}

} // namespace metrolog
