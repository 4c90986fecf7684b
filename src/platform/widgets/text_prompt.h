#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// A modal question for one line of text (a reason, a comment): the prompt, the text box,
// "ОК" and "Отмена". When the text is required, "ОК" on an empty box says emptyMessage
// and leaves the box open with nothing lost.
class TextPrompt : public QDialog {
    Q_OBJECT
public:
    TextPrompt(const QString &caption, const QString &prompt, const QString &emptyMessage, QWidget *parent = nullptr);

    // Shows the prompt; true and the typed text (trimmed) when the user answered "ОК".
    static bool ask(QWidget *parent, const QString &caption, const QString &prompt, const QString &emptyMessage,
                    QString &text);

    QLabel *promptLabel;
    QLineEdit *textEdit;
    QPushButton *okButton, *cancelButton;

public slots:
    void confirm();

private:
    QString emptyMessage_;
};

} // namespace platform
