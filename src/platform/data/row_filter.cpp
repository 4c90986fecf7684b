/*
 * Parses a client-side filter text once, in the constructor, into a list of conditions, and tests
 * rows against them in matches. The parser walks the text with one index, reading a field name,
 * then "=" with a quoted or bare value, or "like" with a quoted pattern, and needs "and" between
 * conditions. Any other text sets invalid_; conditions read before it stay in the list, but
 * matches then returns false for every row. Like patterns are compiled into a regular expression
 * while parsing, so testing a row only runs them.
 */
#include "platform/data/row_filter.h"

#include <QLocale>

namespace platform {

namespace {

// The dot counts as part of a name so that a qualified name such as "t.fio" is read as one token.
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

void skipSpaces(const QString &s, int &i) {
    while (i < s.size() && s[i].isSpace()) ++i;
}

// Matches the word with letter case ignored and requires it to end there, so "andrew" is not read
// as "and". The character before the word is not checked.
bool keywordAt(const QString &s, int i, QLatin1StringView word) {
    if (i + int(word.size()) > s.size()) return false;
    if (QStringView(s).mid(i, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    int end = i + int(word.size());
    return end == s.size() || !isIdentChar(s[end]);
}

// Reads a quoted value that opens at s[i], as a statement's literal is written: a doubled
// quote inside it stands for one quote, and the first single quote closes it.
bool readQuoted(const QString &s, int &i, QString &value) {
    value.clear();
    for (int q = i + 1; q < s.size(); ++q) {
        if (s[q] != u'\'') {
            value += s[q];
        } else if (q + 1 < s.size() && s[q + 1] == u'\'') {
            value += u'\'';
            ++q;
        } else {
            // i moves past the closing quote. Example: "'O''Brien'" gives O'Brien.
            i = q + 1;
            return true;
        }
    }
    // With no closing quote it fails and i stays on the opening quote.
    return false;
}

// The text between wildcards is escaped as a whole: a character outside the basic plane
// is two UTF-16 units, which escaped one by one are no longer a valid pattern.
QRegularExpression likePattern(const QString &pattern) {
    // \A and \z anchor both ends, so the pattern must cover the whole value: "Ив%" becomes \A, the
    // escaped "Ив", then .*\z.
    QString rx = QStringLiteral("\\A");
    QString literal;
    auto flush = [&] {
        rx += QRegularExpression::escape(literal);
        literal.clear();
    };
    for (QChar c : pattern) {
        if (c == u'%') {
            flush();
            rx += QStringLiteral(".*");
        } else if (c == u'_') {
            flush();
            rx += u'.';
        } else {
            literal += c;
        }
    }
    flush();
    rx += QStringLiteral("\\z");
    // DotMatchesEverythingOption lets "%" and "_" also cover line breaks inside a value.
    return QRegularExpression(rx, QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DotMatchesEverythingOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
}

// Gives the number a stored value compares as. Dates never count as numbers, and a null or invalid
// value is never one.
bool toNumber(const QVariant &v, double &out) {
    if (v.isNull() || !v.isValid()) return false;
    switch (v.typeId()) {
    case QMetaType::QString: {
        bool ok = false;
        out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return false;
    default: {
        bool ok = false;
        out = v.toDouble(&ok);
        return ok;
    }
    }
}

} // namespace

RowFilter::RowFilter(const QString &text) {
    const QString &s = text;
    int i = 0;
    skipSpaces(s, i);
    // An empty or all-space text leaves no conditions and invalid_ unset, so isEmpty is true and
    // every row matches.
    if (i == s.size()) return;
    while (true) {
        skipSpaces(s, i);
        int start = i;
        while (i < s.size() && isIdentChar(s[i])) ++i;
        if (i == start) {
            invalid_ = true;
            break;
        }
        Condition c;
        c.field = s.mid(start, i - start);
        int dot = c.field.lastIndexOf(u'.');
        // Only the part after the last dot is kept: "s.smena.id" looks up "id".
        if (dot >= 0) c.field = c.field.mid(dot + 1);
        skipSpaces(s, i);
        if (i < s.size() && s[i] == u'=') {
            ++i;
            skipSpaces(s, i);
            if (i < s.size() && s[i] == u'\'') {
                if (!readQuoted(s, i, c.text)) {
                    invalid_ = true;
                    break;
                }
                c.kind = Condition::TextEquals;
            } else {
                // A bare value runs to the next space, so "id=5and x=1" reads "5and" as the value.
                int vs = i;
                while (i < s.size() && !s[i].isSpace()) ++i;
                QString num = s.mid(vs, i - vs);
                c.kind = Condition::NumberEquals;
                // A value that is not a number leaves numberValid false, and that condition then
                // matches no row.
                c.number = num.toDouble(&c.numberValid);
            }
        } else if (keywordAt(s, i, QLatin1StringView("like"))) {
            // keywordAt has already checked that "like" ends there, so exactly its four characters
            // are skipped.
            i += 4;
            skipSpaces(s, i);
            if (i >= s.size() || s[i] != u'\'' || !readQuoted(s, i, c.text)) {
                invalid_ = true;
                break;
            }
            c.kind = Condition::Like;
            c.pattern = likePattern(c.text);
        } else {
            invalid_ = true;
            break;
        }
        // The condition is stored before the rest is checked; an error after it still sets
        // invalid_, which blocks every row.
        conditions_.push_back(std::move(c));
        skipSpaces(s, i);
        if (i == s.size()) break;
        if (!keywordAt(s, i, QLatin1StringView("and"))) {
            invalid_ = true;
            break;
        }
        // A text ending in "and" loops again, finds no name and becomes invalid.
        i += 3;
    }
}

bool RowFilter::matches(const std::function<int(const QString &)> &fieldIndex,
                        const std::function<const QVariant &(int)> &value) const {
    // An invalid filter rejects the row before any field is looked up.
    if (invalid_) return false;
    for (const Condition &c : conditions_) {
        int col = fieldIndex(c.field);
        // A field the row does not have rejects the row instead of being skipped.
        if (col < 0) return false;
        const QVariant &v = value(col);
        switch (c.kind) {
        case Condition::NumberEquals: {
            double d = 0;
            // The comparison is exact equality of doubles after conversion, so a text "5.0" equals
            // the number 5.
            if (!c.numberValid || !toNumber(v, d) || d != c.number) return false;
            break;
        }
        case Condition::TextEquals:
            // A null never equals any text, not even ''.
            if (v.isNull() || v.toString().compare(c.text, Qt::CaseInsensitive) != 0) return false;
            break;
        case Condition::Like:
            if (v.isNull() || !c.pattern.match(v.toString()).hasMatch()) return false;
            break;
        }
    }
    return true;
}

} // namespace platform
