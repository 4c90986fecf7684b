#pragma once
#include <gtest/gtest.h>

// How the tests print Qt values when a comparison fails: as text ("8,5", "06.03.2024"),
// not as bytes. Included into every test file by the build.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']'; }
inline void PrintTo(const QDate &d, std::ostream *os) { *os << d.toString(QStringLiteral("dd.MM.yyyy")).toStdString(); }
inline void PrintTo(const QVariant &v, std::ostream *os) {
    *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
template <class T>
void PrintTo(const QList<T> &l, std::ostream *os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i) *os << ", ";
        *os << ::testing::PrintToString(l[i]);
    }
    *os << ']';
}
