#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace platform {

// While alive, the user's input to a window and its controls (mouse buttons, keys, the
// wheel, closing the window) is dropped, while the window goes on repainting. A long action
// that lets the program process its messages (an export moving its progress caption) is
// thus not interrupted, nor joined by another action of the same window. Input is dropped,
// not kept for later: a click made meanwhile does nothing when the action ends.
class InputBlock : public QObject {
public:
    explicit InputBlock(QWidget *window);
    ~InputBlock() override;
    InputBlock(const InputBlock &) = delete;
    InputBlock &operator=(const InputBlock &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> window_;
};

} // namespace platform
