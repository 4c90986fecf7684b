/*
 * Runs activate() after a modal child's exec() returns, and when the window is shown by the
 * program rather than spontaneously by the window system.
 */
#include "platform/widgets/activated_dialog.h"

#include <QShowEvent>

namespace platform {

int ActivatedDialog::showChild(QDialog *child) {
    const int result = child->exec();
    activate();
    return result;
}

void ActivatedDialog::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) activate();
}

} // namespace platform
