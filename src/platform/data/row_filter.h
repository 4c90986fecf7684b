#pragma once

#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace platform {

// A client-side filter as the windows write it: conditions joined by "and", each one of
//   field=number          (numeric equality; a null never matches)
//   field='text'          (text equality, letter case ignored)
//   field like 'pattern'  ("%" any run of characters, "_" one character, letter case
//                          ignored, Cyrillic included)
// A quoted value is written as a statement's literal, with a quote inside it doubled
// (platform::sqlQuote): "fio like 'O''Brien%'" filters for O'Brien. Parsing never fails:
// a text the grammar cannot read matches no row.
class RowFilter {
public:
    RowFilter() = default;
    explicit RowFilter(const QString &text);

    bool isEmpty() const { return conditions_.empty() && !invalid_; }

    // fieldIndex maps a field name to its column (-1 when unknown); value reads a column
    // of the row being tested.
    bool matches(const std::function<int(const QString &)> &fieldIndex,
                 const std::function<const QVariant &(int)> &value) const;

private:
    struct Condition {
        QString field;
        enum Kind { NumberEquals, TextEquals, Like } kind = NumberEquals;
        double number = 0;
        bool numberValid = false;
        QString text;
        QRegularExpression pattern;
    };
    std::vector<Condition> conditions_;
    bool invalid_ = false;
};

} // namespace platform
