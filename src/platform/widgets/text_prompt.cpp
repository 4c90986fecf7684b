/*
 * Asks for one line of text in a fixed dialog built with the form kit helpers; ask runs it modally
 * and passes the text in and out. "ОК" goes through confirm, which checks the text only when
 * emptyMessage is non-empty.
 */
#include "platform/widgets/text_prompt.h"

#include "platform/widgets/form_kit.h"
#include "platform/widgets/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace platform {

TextPrompt::TextPrompt(const QString &caption, const QString &prompt, const QString &emptyMessage, QWidget *parent)
    : QDialog(parent), emptyMessage_(emptyMessage) {
    form::window(this, QStringLiteral("TextPrompt"), caption, form::Frame::FixedDialog);
    auto *root = form::rootColumn(this, 10, 8);
    textEdit = form::labelled<QLineEdit>(this, QStringLiteral("Label1"), prompt, QStringLiteral("Edit1"), &promptLabel);
    // The box refuses input beyond 500 characters.
    textEdit->setMaxLength(500);
    textEdit->setMinimumWidth(380);
    okButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("ОК"), 80);
    cancelButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Отмена"), 80);
    connect(okButton, &QPushButton::clicked, this, &TextPrompt::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    form::makeDefault(okButton);
    form::cancelsWith(this, cancelButton);
    root->addWidget(promptLabel);
    root->addWidget(textEdit);
    root->addLayout(form::buttonRow({}, {okButton, cancelButton}));
    form::tabOrder({textEdit, okButton, cancelButton});
    textEdit->setFocus();
}

void TextPrompt::confirm() {
    // Text made only of spaces counts as empty; after the error the dialog stays open with the
    // focus back in the box.
    if (!emptyMessage_.isEmpty() && textEdit->text().trimmed().isEmpty()) {
        errorBox(emptyMessage_);
        textEdit->setFocus();
        return;
    }
    accept();
}

bool TextPrompt::ask(QWidget *parent, const QString &caption, const QString &prompt, const QString &emptyMessage,
                     QString &text) {
    TextPrompt p(caption, prompt, emptyMessage, parent);
    // The text passed in is the starting value. On cancel it is left unchanged; on "ОК" it is
    // replaced by the trimmed text.
    p.textEdit->setText(text);
    if (p.exec() != QDialog::Accepted) return false;
    text = p.textEdit->text().trimmed();
    return true;
}

} // namespace platform
