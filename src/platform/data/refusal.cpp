/*
 * Turns a database error into the message a user is shown, using one installed table of rules
 * keyed by SQLSTATE and constraint name. refusedConstraint takes the quoted constraint name out of
 * the server's text, serverPrimaryText cuts that text down to its first line without severity or
 * driver prefixes, and refusalMessage tries these in turn to pick a message. The table is one
 * function-local static vector: setRefusalRules replaces it whole, and refusalRules and every
 * lookup read it.
 */
#include "platform/data/refusal.h"

#include <QRegularExpression>

namespace platform {

namespace {

// A function-local static, so the table is built on first use, whatever order the program's static
// objects are initialised in.
std::vector<RefusalRule> &installed() {
    static std::vector<RefusalRule> rules;
    return rules;
}

// True as soon as one character is in the Cyrillic script; an empty text is false.
bool hasCyrillic(const QString &text) {
    for (QChar c : text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

// A linear search in table order: the first rule with an equal state and constraint wins, and a
// later duplicate is never reached. An empty constraint finds only rules written without one. The
// pointer is into the installed vector, so it lasts only until the next setRefusalRules.
const RefusalRule *findRule(const QString &state, const QString &constraint) {
    for (const RefusalRule &r : installed())
        if (r.sqlState == state && r.constraint == constraint) return &r;
    return nullptr;
}

} // namespace

void setRefusalRules(std::vector<RefusalRule> rules) { installed() = std::move(rules); }

const std::vector<RefusalRule> &refusalRules() { return installed(); }

QString refusedConstraint(const QString &serverText) {
    // The server names the constraint in its own language; the name itself is quoted.
    static const QRegularExpression named(
        QStringLiteral(R"rx((?:constraint|ограничени[-\w]*(?:\s+[-\w]+){0,2})\s+"([^"]+)")rx"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    // Only the first match counts, and the name is capture group 1, without its quotes.
    const auto m = named.match(serverText);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString serverPrimaryText(const QString &serverText) {
    QString t = serverText.trimmed();
    // The driver's text of a statement error ends with its own remark after the server's.
    const int remark = t.indexOf(QStringLiteral(";\nError while"));
    // The driver's remark is cut first, because it may start on the same line as the server's
    // text.
    if (remark >= 0) t.truncate(remark);
    const int lineEnd = t.indexOf(u'\n');
    // Only the first line is kept, so any lines of detail the server adds after it are dropped.
    if (lineEnd >= 0) t.truncate(lineEnd);
    static const QRegularExpression severity(
        QStringLiteral(R"(^(?:\[[^\]]*\])*\s*(?:ERROR|FATAL|ОШИБКА|ВАЖНО):\s*)"),
        QRegularExpression::UseUnicodePropertiesOption);
    // Removes any run of bracketed prefixes and one severity word with its colon, only at the
    // start.
    t.remove(severity);
    return t.trimmed();
}

QString refusalMessage(const DbError &e) {
    const QString &state = e.sqlState();
    const QString constraint = refusedConstraint(e.serverText());
    // A rule for a constraint is looked up only when the text names one.
    if (!constraint.isEmpty()) {
        if (const RefusalRule *r = findRule(state, constraint)) return r->message;
    }
    const QString primary = serverPrimaryText(e.serverText());
    // Cyrillic words from the server are shown as they are, ahead of every rule for the state.
    if (hasCyrillic(primary)) return primary;
    if (const RefusalRule *r = findRule(state, QString())) return r->message;
    // The class is the first two characters: "23503" falls back to a rule for "23". A state
    // shorter than two characters skips this step.
    if (state.size() >= 2) {
        if (const RefusalRule *r = findRule(state.left(2), QString())) return r->message;
    }
    // The error's own message is used only when it is not just the server's text again and is
    // Cyrillic.
    if (e.message() != e.serverText() && hasCyrillic(e.message())) return e.message();
    return QStringLiteral("Сервер базы данных отказал в выполнении действия. Данные не изменены.");
}

} // namespace platform
