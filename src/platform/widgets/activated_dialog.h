#pragma once

#include <QDialog>

namespace platform {

// A window of the program with an activation handler: activate() runs when the window's
// opener shows it, and again when a window it opened itself through showChild closes
// (the window is the active one again). Message boxes do not count.
class ActivatedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // Shows child modally; when it closes, this window's activation runs.
    int showChild(QDialog *child);

public slots:
    virtual void activate() {}

protected:
    void showEvent(QShowEvent *e) override;
};

} // namespace platform
