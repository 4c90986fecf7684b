#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <vector>

namespace platform {

// Every message box of the program goes through here, so that a test can take the place
// of the user: a recorder captures each box and answers questions as the test chose.
enum class BoxKind { Error, Question, StandardError, Information };

struct RecordedBox {
    BoxKind kind;
    QString caption;
    QString text;
    QString details; // the box's details (the server's own text of a refusal)
};

// Refusal or failure a handler detects itself: caption "Ошибка" unless given, error icon, OK.
void errorBox(const QString &text, const QString &caption = QStringLiteral("Ошибка"));
// The same with details (the server's own words) that the user can unfold.
void errorBoxWithDetails(const QString &text, const QString &details, const QString &caption = QStringLiteral("Ошибка"));
// The refusal when the row acted on was deleted by another client meanwhile:
// "Позиция уже удалена".
void rowGoneBox();
// Yes/No question with the question icon; true for Yes.
bool questionBox(const QString &text, const QString &caption);
// The application's standard error box: an error no handler caught, with its own message;
// details, when given, are shown on request under the message.
void standardErrorBox(const QString &text, const QString &details = {});
// A plain note with the information icon.
void infoBox(const QString &text, const QString &caption);

// While alive, boxes are recorded instead of shown. Questions are answered from the queue
// of answers (Yes when the queue is empty).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    void answerNext(bool yes) { answers_.push_back(yes); }
    const std::vector<RecordedBox> &boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }
    // Texts of the recorded boxes, one per line, for readable test failures.
    QString summary() const;

    bool record(BoxKind kind, const QString &caption, const QString &text, const QString &details = {});

private:
    std::vector<RecordedBox> boxes_;
    std::vector<bool> answers_;
    MessageRecorder *previous_;
};

} // namespace platform
