#pragma once

#include <QString>

#include <vector>

namespace platform::report {

class ReportSource;

// A value of a report formula: nothing, a number or a text.
struct Value {
    enum class Type { Null, Number, Text };
    Type type = Type::Null;
    double number = 0;
    QString text;

    static Value ofNumber(double v) { return Value{Type::Number, v, {}}; }
    static Value ofText(QString t) { return Value{Type::Text, 0, std::move(t)}; }

    bool isNull() const { return type == Type::Null; }
    double toNumber() const;  // null and texts that are not numbers read as 0
    QString toText() const;   // numbers in their general form with the decimal comma
    // Group breaks: equal type and equal value (null equals null).
    bool sameAs(const Value &other) const;
};

// Where a formula is evaluated: the row of the source (-1: none) and the page number.
struct EvalContext {
    const ReportSource *source = nullptr;
    int row = -1;
    int page = 0;
};

// A compiled formula. The grammar:
//   formula    := additive [ ("=" | "<>" | "<" | ">" | "<=" | ">=") additive ]
//   additive   := product { ("+" | "-") product }
//   product    := unary { ("*" | "/") unary }
//   unary      := "-" unary | primary
//   primary    := number | 'text' | "(" formula ")" | PAGENUMBER
//               | IF(formula, formula, formula) | STR(formula) | SUM(formula)
//               | field | dataset.field
// Names of functions ignore letter case; a quote inside a text is written twice.
// "+" adds numbers and joins texts (a number joined to a text is written in its
// general form). A comparison yields 1 or 0; numbers compare as numbers, anything
// else as text.
//
// Each SUM keeps its own running total: feed() adds the current row to every SUM of
// the formula, evaluate() reads the totals, reset() starts them again.
class Expression {
public:
    Expression() = default;
    // Fields are looked up in the source's columns; a field qualified by a dataset name
    // must name `datasetName`. Throws ReportError naming what is wrong.
    Expression(const QString &text, const ReportSource &source, const QString &datasetName = {});

    bool isEmpty() const { return nodes_.empty(); }
    bool hasAggregates() const { return !sums_.empty(); }
    bool usesPageNumber() const { return usesPage_; }

    Value evaluate(const EvalContext &ctx) const;
    void feed(const EvalContext &ctx);
    void reset();

    struct Node {
        enum class Op { Const, Field, Page, Add, Sub, Mul, Div, Neg, Eq, Ne, Lt, Gt, Le, Ge, If, Str, Sum };
        Op op = Op::Const;
        int a = -1, b = -1, c = -1; // operand nodes; Field: column in a; Sum: total in b
        Value constant;
    };

private:
    friend class ExpressionParser;
    Value eval(int node, const EvalContext &ctx) const;

    std::vector<Node> nodes_;
    int root_ = -1;
    std::vector<double> sums_;
    std::vector<int> sumNodes_;
    bool usesPage_ = false;
};

// A number mask: "#0" (whole number, at least one digit), "#0.00", "#0.000"; in general,
// '0' is a digit always written, '#' one written only when needed, and the part after
// "." gives the decimals. Numbers are rounded half away from zero and written with the
// decimal comma, without digit grouping.
class NumberMask {
public:
    NumberMask() = default;
    explicit NumberMask(const QString &mask); // throws ReportError for a mask it cannot read
    bool isEmpty() const { return empty_; }
    QString format(double v) const;

private:
    bool empty_ = true;
    int minIntegerDigits_ = 1;
    int fixedDecimals_ = 0;    // '0' after the point
    int optionalDecimals_ = 0; // '#' after them
};

// How a value prints: texts as they are, numbers through the mask or in general form,
// null as nothing.
QString printedText(const Value &v, const NumberMask &mask);

} // namespace platform::report
