/*
 * Compiles a report formula into a flat vector of nodes and evaluates it against rows of a report
 * source. ExpressionParser is recursive descent with the levels comparison, additive, product,
 * unary and primary; each level appends nodes and returns the index of the one it built, and
 * children are added before the node that uses them. Field names are resolved to column numbers
 * while parsing, so an unknown field fails at once rather than when a row is evaluated. Each SUM
 * node owns one slot in sums_: feed adds the argument's value for the current row, reset zeroes
 * every slot, and evaluate reads the total reached so far. NumberMask and printedText then turn a
 * value into printed text.
 */
#include "platform/report/expression.h"

#include "platform/data/field_value.h"
#include "platform/report/report_definition.h"
#include "platform/report/report_source.h"

#include <cmath>
#include <cstdlib>

namespace platform::report {

namespace {

// A null or invalid value stays null, a bool becomes 1 or 0, and any other value that is neither a
// number nor a text, such as a date, becomes its display text.
Value fromVariant(const QVariant &v) {
    if (v.isNull() || !v.isValid()) return {};
    if (isNumber(v) || v.typeId() == QMetaType::Bool) return Value::ofNumber(v.toDouble());
    if (v.typeId() == QMetaType::QString) return Value::ofText(v.toString());
    return Value::ofText(displayText(v));
}

// A null counts as numeric, so null plus 5 is added as numbers.
bool numeric(const Value &v) { return v.type != Value::Type::Text; }

} // namespace

double Value::toNumber() const {
    switch (type) {
    case Type::Number:
        return number;
    case Type::Text: {
        bool ok = false;
        // Either a comma or a point is accepted as the decimal mark: "86,42" gives 86.42. Text
        // that is not a number reads as 0.
        double d = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    default:
        return 0;
    }
}

QString Value::toText() const {
    switch (type) {
    case Type::Number:
        return formatNumber(number);
    case Type::Text:
        return text;
    default:
        return {};
    }
}

// Values of different types are never the same, and a null is the same as any other null.
bool Value::sameAs(const Value &other) const {
    if (type != other.type) return false;
    switch (type) {
    case Type::Number:
        return number == other.number;
    case Type::Text:
        return text == other.text;
    default:
        return true;
    }
}

// Recursive descent over the formula's text, appending nodes to the expression.
class ExpressionParser {
public:
    ExpressionParser(Expression &e, const QString &text, const ReportSource &source, const QString &datasetName)
        : e_(e), s_(text), source_(source), dataset_(datasetName) {}

    int parse() {
        int n = formula();
        skipSpace();
        // The whole text must be consumed, so anything left after a complete formula is an error.
        if (pos_ < s_.size()) fail(QStringLiteral("лишний текст \"%1\"").arg(s_.mid(pos_)));
        return n;
    }

private:
    using Op = Expression::Node::Op;

    [[noreturn]] void fail(const QString &what) const {
        // Every parse error throws ReportError carrying the whole formula text.
        throw ReportError(QStringLiteral("Ошибка в формуле \"%1\": %2").arg(s_, what));
    }

    int add(Op op, int a = -1, int b = -1, int c = -1, Value v = {}) {
        Expression::Node n;
        n.op = op;
        n.a = a;
        n.b = b;
        n.c = c;
        n.constant = std::move(v);
        e_.nodes_.push_back(std::move(n));
        // The new node's index, by which parents refer to it; child slots not used stay -1.
        return int(e_.nodes_.size()) - 1;
    }

    void skipSpace() {
        while (pos_ < s_.size() && s_[pos_].isSpace()) ++pos_;
    }

    bool accept(QStringView token) {
        skipSpace();
        // A plain prefix test with no word boundary, made after skipping spaces.
        if (QStringView(s_).mid(pos_).startsWith(token)) {
            pos_ += token.size();
            return true;
        }
        return false;
    }

    void expect(QChar c) {
        skipSpace();
        if (pos_ >= s_.size() || s_[pos_] != c) fail(QStringLiteral("ожидается \"%1\"").arg(c));
        ++pos_;
    }

    int formula() {
        int left = additive();
        struct Cmp {
            const char16_t *token;
            Op op;
        };
        // Two-character operators first.
        static const Cmp ops[] = {{u"<>", Op::Ne}, {u"<=", Op::Le}, {u">=", Op::Ge},
                                  {u"=", Op::Eq},  {u"<", Op::Lt},  {u">", Op::Gt}};
        // Only one comparison is read per level, so in "a<b<c" the "<c" is left over and parse
        // fails. Testing "<>" and "<=" before "<" keeps "<=" from reading as "<" followed by "=".
        for (const Cmp &c : ops)
            if (accept(QStringView(c.token))) return add(c.op, left, additive());
        return left;
    }

    int additive() {
        // Operators of one level group from the left: "8-3-2" is (8-3)-2, which is 3.
        int left = product();
        for (;;) {
            if (accept(u"+"))
                left = add(Op::Add, left, product());
            else if (accept(u"-"))
                left = add(Op::Sub, left, product());
            else
                return left;
        }
    }

    int product() {
        int left = unary();
        for (;;) {
            if (accept(u"*"))
                left = add(Op::Mul, left, unary());
            else if (accept(u"/"))
                left = add(Op::Div, left, unary());
            else
                return left;
        }
    }

    int unary() {
        // The minus sign recurses, so "--2" gives 2.
        if (accept(u"-")) return add(Op::Neg, unary());
        return primary();
    }

    QString identifier() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_')) ++pos_;
        return s_.mid(start, pos_ - start);
    }

    int primary() {
        skipSpace();
        if (pos_ >= s_.size()) fail(QStringLiteral("формула обрывается"));
        const QChar c = s_[pos_];
        if (c == u'(') {
            ++pos_;
            int n = formula();
            expect(u')');
            return n;
        }
        if (c == u'\'') return text();
        // A number may start with a point, as in ".5".
        if (c.isDigit() || c == u'.') return number();
        if (c.isLetter() || c == u'_') return name();
        fail(QStringLiteral("непонятный знак \"%1\"").arg(c));
    }

    int text() {
        ++pos_; // opening quote
        QString t;
        for (;;) {
            if (pos_ >= s_.size()) fail(QStringLiteral("текст не закрыт кавычкой"));
            const QChar c = s_[pos_++];
            if (c == u'\'') {
                // A doubled quote inside the text stands for one quote.
                if (pos_ < s_.size() && s_[pos_] == u'\'') {
                    t += u'\'';
                    ++pos_;
                    continue;
                }
                break;
            }
            t += c;
        }
        return add(Op::Const, -1, -1, -1, Value::ofText(t));
    }

    int number() {
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isDigit() || s_[pos_] == u'.')) ++pos_;
        bool ok = false;
        // The decimal mark here is ".", and a run such as "1.2.3" fails to convert and is
        // reported.
        const double v = s_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok) fail(QStringLiteral("неверное число \"%1\"").arg(s_.mid(start, pos_ - start)));
        return add(Op::Const, -1, -1, -1, Value::ofNumber(v));
    }

    int name() {
        QString first = identifier();
        skipSpace();
        // A name followed by "(", even after spaces, is a function call; the name is upper-cased,
        // so "sum(" works too.
        if (pos_ < s_.size() && s_[pos_] == u'(') {
            ++pos_;
            return function(first.toUpper());
        }
        if (first.compare(u"PAGENUMBER", Qt::CaseInsensitive) == 0) {
            e_.usesPage_ = true;
            return add(Op::Page);
        }
        QString fieldName = first;
        if (pos_ < s_.size() && s_[pos_] == u'.') {
            ++pos_;
            fieldName = identifier();
            if (fieldName.isEmpty()) fail(QStringLiteral("после \"%1.\" нет имени поля").arg(first));
            // A qualifier must be the report's own dataset name, letter case ignored; only the
            // part after the dot is looked up as a field.
            if (first.compare(dataset_, Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("набор данных \"%1\" не тот, по которому строится отчет").arg(first));
        }
        const int column = source_.columnIndex(fieldName);
        if (column < 0) fail(QStringLiteral("поле \"%1\" не найдено").arg(fieldName));
        return add(Op::Field, column);
    }

    int function(const QString &fn) {
        std::vector<int> args;
        skipSpace();
        // An empty list "()" leaves args empty, which every known function then rejects by its
        // argument count.
        if (!accept(u")")) {
            // inSum_ counts the SUM calls whose arguments are being parsed, so a SUM inside one
            // sees inSum_ above 0 after its own decrement and fails.
            if (fn == u"SUM") ++inSum_;
            for (;;) {
                args.push_back(formula());
                if (accept(u",")) continue;
                expect(u')');
                break;
            }
            if (fn == u"SUM") --inSum_;
        }
        auto arity = [&](size_t n) {
            if (args.size() != n) fail(QStringLiteral("%1 ждет аргументов: %2").arg(fn).arg(n));
        };
        if (fn == u"IF") {
            arity(3);
            return add(Op::If, args[0], args[1], args[2]);
        }
        if (fn == u"STR") {
            arity(1);
            return add(Op::Str, args[0]);
        }
        if (fn == u"SUM") {
            arity(1);
            if (inSum_ > 0) fail(QStringLiteral("SUM внутри SUM"));
            // Each SUM gets a new slot, stored in b, and is listed in sumNodes_ so that feed can
            // find it.
            const int total = int(e_.sums_.size());
            e_.sums_.push_back(0);
            const int n = add(Op::Sum, args[0], total);
            e_.sumNodes_.push_back(n);
            return n;
        }
        fail(QStringLiteral("неизвестная функция %1").arg(fn));
    }

    Expression &e_;
    const QString &s_;
    const ReportSource &source_;
    const QString &dataset_;
    qsizetype pos_ = 0;
    int inSum_ = 0;
};

Expression::Expression(const QString &text, const ReportSource &source, const QString &datasetName) {
    // An empty or all-space formula is rejected before parsing.
    if (text.trimmed().isEmpty()) throw ReportError(QStringLiteral("Пустая формула"));
    ExpressionParser p(*this, text, source, datasetName);
    root_ = p.parse();
}

Value Expression::evaluate(const EvalContext &ctx) const {
    // A negative root yields a null value.
    if (root_ < 0) return {};
    return eval(root_, ctx);
}

void Expression::feed(const EvalContext &ctx) {
    // Meant to run once per row: each SUM adds its argument for that row, and a null or
    // non-numeric text adds 0. Evaluating before feed reads the total without the current row.
    for (int n : sumNodes_) sums_[size_t(nodes_[size_t(n)].b)] += eval(nodes_[size_t(n)].a, ctx).toNumber();
}

void Expression::reset() { std::fill(sums_.begin(), sums_.end(), 0.0); }

Value Expression::eval(int index, const EvalContext &ctx) const {
    const Node &n = nodes_[size_t(index)];
    switch (n.op) {
    case Node::Op::Const:
        return n.constant;
    case Node::Op::Field:
        // A row outside the source, or no source at all, reads as null.
        if (ctx.source == nullptr || ctx.row < 0 || ctx.row >= ctx.source->rowCount()) return {};
        return fromVariant(ctx.source->value(ctx.row, n.a));
    case Node::Op::Page:
        return Value::ofNumber(ctx.page);
    case Node::Op::Sum:
        return Value::ofNumber(sums_[size_t(n.b)]);
    case Node::Op::Neg:
        return Value::ofNumber(-eval(n.a, ctx).toNumber());
    case Node::Op::Str:
        return Value::ofText(eval(n.a, ctx).toText());
    case Node::Op::If:
        // Only the chosen branch is evaluated. The condition is true when its number is not 0, and
        // text such as "abc" reads as 0, so false.
        return eval(n.a, ctx).toNumber() != 0 ? eval(n.b, ctx) : eval(n.c, ctx);
    default:
        break;
    }
    const Value a = eval(n.a, ctx);
    const Value b = eval(n.b, ctx);
    // Two values compare as numbers unless either is text; a null counts as a number here.
    const bool numbers = numeric(a) && numeric(b);
    auto truth = [](bool t) { return Value::ofNumber(t ? 1 : 0); };
    auto order = [&]() -> int {
        if (numbers) {
            const double x = a.toNumber(), y = b.toNumber();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        // Text is compared with QString::compare, which keeps letter case.
        return a.toText().compare(b.toText());
    };
    switch (n.op) {
    case Node::Op::Add:
        // Two nulls stay null, and null plus 3 is 3. With any text operand both are joined as
        // text: 'N=' + 5 gives "N=5".
        if (numbers) return a.isNull() && b.isNull() ? Value() : Value::ofNumber(a.toNumber() + b.toNumber());
        return Value::ofText(a.toText() + b.toText());
    case Node::Op::Sub:
        return Value::ofNumber(a.toNumber() - b.toNumber());
    case Node::Op::Mul:
        return Value::ofNumber(a.toNumber() * b.toNumber());
    case Node::Op::Div:
        // Division by zero yields null instead of an infinity.
        if (b.toNumber() == 0) return {};
        return Value::ofNumber(a.toNumber() / b.toNumber());
    case Node::Op::Eq:
        return truth(order() == 0);
    case Node::Op::Ne:
        return truth(order() != 0);
    case Node::Op::Lt:
        return truth(order() < 0);
    case Node::Op::Gt:
        return truth(order() > 0);
    case Node::Op::Le:
        return truth(order() <= 0);
    case Node::Op::Ge:
        return truth(order() >= 0);
    default:
        return {};
    }
}

// A mask is optional '#' characters, then zeros for the integer part; after a point come zeros,
// then '#' characters. Example: "#0.00#" sets minIntegerDigits_ 1, fixedDecimals_ 2 and
// optionalDecimals_ 1. "0#" and "0.#0" are rejected.
NumberMask::NumberMask(const QString &mask) {
    if (mask.isEmpty()) return;
    empty_ = false;
    const qsizetype point = mask.indexOf(u'.');
    const QString whole = point < 0 ? mask : mask.left(point);
    const QString fraction = point < 0 ? QString() : mask.mid(point + 1);
    auto bad = [&] { return ReportError(QStringLiteral("Неизвестная маска \"%1\"").arg(mask)); };
    minIntegerDigits_ = 0;
    for (QChar c : whole) {
        if (c == u'0')
            ++minIntegerDigits_;
        else if (c != u'#' || minIntegerDigits_ > 0)
            throw bad(); // '#' only before the zeros
    }
    for (QChar c : fraction) {
        if (c == u'0' && optionalDecimals_ == 0)
            ++fixedDecimals_;
        else if (c == u'#')
            ++optionalDecimals_;
        else
            throw bad();
    }
    // A mask of only "." has neither part and is rejected.
    if (whole.isEmpty() && fraction.isEmpty()) throw bad();
}

// A number too large for whole units of its decimals in 64 bits (a year's total of a
// large department) is written out in full as well, never in exponent notation.
static QString wholeNumber(double v, int decimals) {
    // The 'f' format never uses exponent notation; the point is replaced by a comma.
    return QString::number(v, 'f', decimals).replace(u'.', u',');
}

QString NumberMask::format(double v) const {
    if (!std::isfinite(v)) return formatNumber(v);
    // With no mask, numbers from 1e15 upwards in absolute value are written whole, without
    // decimals.
    if (empty_) return std::abs(v) >= 1e15 ? wholeNumber(v, 0) : formatNumber(v);
    const int decimals = fixedDecimals_ + optionalDecimals_;
    const double scale = std::pow(10.0, decimals);
    // Rounded half away from zero on the number as written with 15 significant digits,
    // so that 2.675 (stored as 2.67499...) prints 2,68 as a person expects.
    const double scaled = QString::number(std::abs(v) * scale, 'g', 15).toDouble();
    // At or above 9e15 the scaled value is beyond the range where a double holds every integer
    // exactly, so it is written out with only the fixed decimals.
    if (scaled >= 9e15) return wholeNumber(v, fixedDecimals_);
    // scaled is an absolute value, so adding 0.5 rounds half away from zero. Example with mask
    // "0.0#" and v = -2.675: scaled is 267.5, units is 268, and the result is "-2,68".
    const qint64 units = qint64(std::floor(scaled + 0.5));
    const qint64 p = qint64(scale);
    QString integer = QString::number(units / p);
    if (integer.size() < minIntegerDigits_) integer = QString(minIntegerDigits_ - integer.size(), u'0') + integer;
    // With no required integer digits a zero whole part is left out: mask "#.00" prints 0.5 as
    // ",50".
    if (integer == u"0" && minIntegerDigits_ == 0) integer.clear();
    QString frac = decimals > 0 ? QString::number(units % p).rightJustified(decimals, u'0') : QString();
    while (frac.size() > fixedDecimals_ && frac.endsWith(u'0')) frac.chop(1);
    QString out = integer;
    if (!frac.isEmpty()) out += u',' + frac;
    // When nothing is left to print, as with mask "#.##" and 0, the result is "0".
    if (out.isEmpty()) out = QStringLiteral("0");
    // The sign is added only when the rounded value is not 0, so -0.001 with mask "0.00" prints
    // "0,00".
    if (v < 0 && units != 0) out.prepend(u'-');
    return out;
}

// A null prints as empty text, and text is printed as it is, without the mask.
QString printedText(const Value &v, const NumberMask &mask) {
    switch (v.type) {
    case Value::Type::Number:
        return mask.format(v.number);
    case Value::Type::Text:
        return v.text;
    default:
        return {};
    }
}

} // namespace platform::report
