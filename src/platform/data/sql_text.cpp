/*
 * Builds statement text: sqlQuote wraps a value as a single-quoted literal, and toPositional scans
 * a statement once, left to right, copying every character and replacing each ":name" parameter by
 * "?" while listing the name. Quoted literals and identifiers, comments and dollar-quoted bodies
 * are copied whole as soon as their opening is met, so a colon inside them is never taken for a
 * parameter. The order of the checks matters: "::" is tested before ":name", so a cast never reads
 * as a parameter.
 */
#include "platform/data/sql_text.h"

namespace platform {

// Example: O'Brien becomes 'O''Brien', and an empty value becomes ''.
QString sqlQuote(const QString &value) {
    QString out;
    out.reserve(value.size() + 2);
    out += u'\'';
    for (QChar c : value) {
        if (c == u'\'') out += u'\'';
        out += c;
    }
    out += u'\'';
    return out;
}

namespace {

// A name must start with a letter or underscore, so ":1" is copied as it is and is not a
// parameter.
bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

} // namespace

PositionalStatement toPositional(const QString &s) {
    PositionalStatement out;
    out.text.reserve(s.size());
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        // Quoted literal or identifier: copy through the closing quote (a doubled quote
        // inside stays inside).
        if (c == u'\'' || c == u'"') {
            int j = i + 1;
            while (j < n) {
                // Only the quote that opened the text can close it; the other kind of quote inside
                // it is ordinary text.
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // A quote that never closes copies everything up to the end.
            int end = j < n ? j + 1 : n;
            out.text += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        // Line comment.
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            int j = s.indexOf(u'\n', i);
            // The copy stops before the newline, which the next pass of the loop copies as an
            // ordinary character.
            int end = j < 0 ? n : j;
            out.text += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        // Block comment.
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            int j = s.indexOf(QStringLiteral("*/"), i + 2);
            int end = j < 0 ? n : j + 2;
            out.text += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        // Dollar-quoted body: $$...$$ or $tag$...$tag$.
        if (c == u'$') {
            int j = i + 1;
            while (j < n && isNameChar(s[j])) ++j;
            // The tag must be empty or start with a letter or underscore, so "$1" is not taken as
            // the start of a body and its "$" is copied as a plain character.
            if (j < n && s[j] == u'$' && (j == i + 1 || isNameStart(s[i + 1]))) {
                QString tag = s.mid(i, j - i + 1);
                // The closing tag is searched for only after the opening one; a body that never
                // closes runs to the end.
                int close = s.indexOf(tag, j + 1);
                int end = close < 0 ? n : close + tag.size();
                out.text += QStringView(s).mid(i, end - i);
                i = end;
                continue;
            }
        }
        // A cast "::type" is not a parameter.
        if (c == u':' && i + 1 < n && s[i + 1] == u':') {
            // Both colons are copied together so that the second one cannot start a parameter:
            // "x::int" stays as it is.
            out.text += QStringLiteral("::");
            i += 2;
            continue;
        }
        if (c == u':' && i + 1 < n && isNameStart(s[i + 1])) {
            int j = i + 1;
            while (j < n && isNameChar(s[j])) ++j;
            // Names are lower-cased, so ":ID" and ":id" list the same name. Example: ":id_smena"
            // becomes "?" and lists "id_smena".
            out.names << s.mid(i + 1, j - i - 1).toLower();
            out.text += u'?';
            i = j;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

} // namespace platform
