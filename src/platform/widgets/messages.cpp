/*
 * Sends every message box through one global recorder pointer. While a MessageRecorder is alive,
 * each box is appended to it instead of shown; otherwise a QMessageBox opens over the active modal
 * widget or the active window. Recorders nest like a stack: each one restores the recorder it
 * replaced when it is destroyed, so they must end in the reverse order of their creation.
 */
#include "platform/widgets/messages.h"

#include <QApplication>

namespace platform {

namespace {
MessageRecorder *g_recorder = nullptr;

// A modal dialog takes precedence over the active window so the box opens above it; with neither,
// the box has no parent.
QWidget *owner() { return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow(); }

// The caption of the standard error box: the program's title.
QString appTitle() { return QStringLiteral("Табель"); }
} // namespace

MessageRecorder::MessageRecorder() : previous_(g_recorder) { g_recorder = this; }
MessageRecorder::~MessageRecorder() { g_recorder = previous_; }

QString MessageRecorder::summary() const {
    QString s;
    // Details are left out; each box adds one line of the form "caption: text".
    for (const auto &b : boxes_) s += b.caption + QStringLiteral(": ") + b.text + u'\n';
    return s;
}

// Only a question uses up an answer, oldest first. Every other kind, and a question asked when the
// queue is empty, returns true.
bool MessageRecorder::record(BoxKind kind, const QString &caption, const QString &text, const QString &details) {
    boxes_.push_back({kind, caption, text, details});
    if (kind != BoxKind::Question) return true;
    if (answers_.empty()) return true;
    bool a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
}

void errorBox(const QString &text, const QString &caption) {
    if (g_recorder) {
        g_recorder->record(BoxKind::Error, caption, text);
        return;
    }
    QMessageBox::critical(owner(), caption, text, QMessageBox::Ok);
}

void errorBoxWithDetails(const QString &text, const QString &details, const QString &caption) {
    if (g_recorder) {
        g_recorder->record(BoxKind::Error, caption, text, details);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner());
    box.setDetailedText(details);
    box.exec();
}

void rowGoneBox() { errorBox(QStringLiteral("Позиция уже удалена")); }

bool questionBox(const QString &text, const QString &caption) {
    if (g_recorder) return g_recorder->record(BoxKind::Question, caption, text);
    // No is the default button, so pressing Enter alone answers No.
    return QMessageBox::question(owner(), caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void standardErrorBox(const QString &text, const QString &details) {
    if (g_recorder) {
        g_recorder->record(BoxKind::StandardError, appTitle(), text, details);
        return;
    }
    QMessageBox box(QMessageBox::Critical, appTitle(), text, QMessageBox::Ok, owner());
    box.setObjectName(QStringLiteral("StandardErrorBox"));
    if (!details.isEmpty()) box.setDetailedText(details);
    box.exec();
}

void infoBox(const QString &text, const QString &caption) {
    if (g_recorder) {
        g_recorder->record(BoxKind::Information, caption, text);
        return;
    }
    QMessageBox::information(owner(), caption, text, QMessageBox::Ok);
}

} // namespace platform
