#include "platform/data/field_value.h"

#include "platform/data/db_error.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstring>

namespace platform {

const QLocale &russianLocale() {
    static const QLocale loc = [] {
        QLocale l(QLocale::Russian, QLocale::Russia);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return loc;
}

namespace {

const QLocale &ru() { return russianLocale(); }

bool isIntegerType(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
        return true;
    default:
        return false;
    }
}

bool isFloatType(const QVariant &v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Whether v may lie halfway between two numbers of 15 significant digits: its 16th digit
// is a 5 that ends it. The C library rounds such a tie to even, the locale away from zero.
bool halfway15(double v) {
    char digits[40];
    const auto written = std::to_chars(digits, digits + sizeof digits, std::abs(v), std::chars_format::scientific, 15);
    if (written.ec != std::errc()) return true;
    // "d.ddddddddddddddde+XX": the 16th significant digit stands before the exponent.
    const char *e = static_cast<const char *>(std::memchr(digits, 'e', size_t(written.ptr - digits)));
    return !e || e[-1] == '5';
}

} // namespace

QString formatNumber(double v) {
    if (v == 0) return QStringLiteral("0");
    // The locale's general form is slow to ask for. Whole numbers below 10^15, most of what
    // is formatted (pieces, hours, codes), are their digits; other numbers without an
    // exponent differ from the C locale's form only in the comma. Exponents ask the locale.
    if (std::abs(v) < 1e15 && v == std::trunc(v)) return QString::number(qint64(v));
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, 15);
    if (written.ec == std::errc() && !std::memchr(digits, 'e', size_t(written.ptr - digits)) && !halfway15(v)) {
        QString s = QString::fromLatin1(digits, written.ptr - digits);
        return s.replace(u'.', u',');
    }
    return ru().toString(v, 'g', 15);
}

QString formatDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

QString formatDateTime(const QDateTime &dt) {
    if (!dt.isValid()) return {};
    if (dt.time() == QTime(0, 0)) return formatDate(dt.date());
    return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

bool isNumber(const QVariant &v) { return !v.isNull() && (isIntegerType(v) || isFloatType(v)); }

QString displayText(const QVariant &v) {
    if (v.isNull() || !v.isValid()) return {};
    if (isIntegerType(v)) return QString::number(v.toLongLong());
    if (isFloatType(v)) return formatNumber(v.toDouble());
    if (v.typeId() == QMetaType::QDate) return formatDate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime) return formatDateTime(v.toDateTime());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

// A text that is no whole number the program can hold: digits beyond the range are a
// number too large, anything else is no whole number at all.
[[noreturn]] void notAWholeNumber(const QString &text) {
    static const QRegularExpression digits(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
    if (digits.match(text).hasMatch())
        throw ConversionError(QStringLiteral("Число %1 слишком большое!").arg(text.trimmed()));
    throw ConversionError(QStringLiteral("'%1' не является целым числом").arg(text));
}

int toInt(const QString &text) {
    bool ok = false;
    int v = text.trimmed().toInt(&ok);
    if (!ok) notAWholeNumber(text);
    return v;
}

qint64 toInt64(const QString &text) {
    bool ok = false;
    qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok) notAWholeNumber(text);
    return v;
}

double toDouble(const QString &text) {
    QString t = text.trimmed();
    t.replace(u'.', u',');
    bool ok = false;
    double v = ru().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        throw ConversionError(QStringLiteral("'%1' не является числом").arg(text));
    return v;
}

QDate toDate(const QString &text) {
    QString t = text.trimmed();
    // A date-time text carries the date first.
    int space = t.indexOf(u' ');
    if (space > 0) t = t.left(space);
    QDate d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!d.isValid()) throw ConversionError(QStringLiteral("'%1' не является датой").arg(text));
    return d;
}

QString FieldValue::asString() const { return displayText(v_); }

int FieldValue::asInt() const {
    if (isNull()) return 0;
    if (isIntegerType(v_)) return int(v_.toLongLong());
    if (isFloatType(v_)) return int(std::llround(v_.toDouble()));
    return toInt(v_.toString());
}

qint64 FieldValue::asInt64() const {
    if (isNull()) return 0;
    if (isIntegerType(v_)) return v_.toLongLong();
    if (isFloatType(v_)) return std::llround(v_.toDouble());
    return toInt64(v_.toString());
}

double FieldValue::asDouble() const {
    if (isNull()) return 0;
    if (isIntegerType(v_) || isFloatType(v_)) return v_.toDouble();
    return toDouble(v_.toString());
}

QDate FieldValue::asDate() const {
    if (isNull()) return {};
    if (v_.typeId() == QMetaType::QDate) return v_.toDate();
    if (v_.typeId() == QMetaType::QDateTime) return v_.toDateTime().date();
    return toDate(v_.toString());
}

QDateTime FieldValue::asDateTime() const {
    if (isNull()) return {};
    if (v_.typeId() == QMetaType::QDateTime) return v_.toDateTime();
    if (v_.typeId() == QMetaType::QDate) return v_.toDate().startOfDay();
    return toDate(v_.toString()).startOfDay();
}

} // namespace platform
