#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class QLocale;

namespace platform {

// The Russian locale the program shows and reads numbers and dates in: decimal comma,
// no digit grouping.
const QLocale &russianLocale();

// Numbers and dates written as the windows show and read them: the Russian locale
// (decimal comma, no digit grouping, dd.MM.yyyy).
QString formatNumber(double v);               // up to 15 significant digits: 86,42; 10; 0,3
QString formatDate(const QDate &d);           // 05.03.2024
QString formatDateTime(const QDateTime &dt);  // the date alone at midnight, else with the time
QString displayText(const QVariant &v);       // any stored value as the grid shows it
bool isNumber(const QVariant &v);              // an integer or floating-point value (not null)

// Conversions of typed text; a text that is not a number throws ConversionError with a
// message naming the text.
int toInt(const QString &text);
qint64 toInt64(const QString &text);
double toDouble(const QString &text);          // decimal comma (a "." is accepted too)
QDate toDate(const QString &text);             // dd.MM.yyyy

// One field of the current row, read the way a window asks for it. A null reads as an
// empty text or 0.
class FieldValue {
public:
    FieldValue() = default;
    FieldValue(QString name, QVariant v) : name_(std::move(name)), v_(std::move(v)) {}

    bool isNull() const { return v_.isNull() || !v_.isValid(); }
    const QVariant &value() const { return v_; }
    QString asString() const;
    int asInt() const;
    qint64 asInt64() const;
    double asDouble() const;
    QDate asDate() const;
    QDateTime asDateTime() const;

private:
    QString name_;
    QVariant v_;
};

} // namespace platform
