/*
 * Turns fixture rows into insert statements that end in "returning id" and runs them, returning
 * the new row's key. The superuser path sends the statement through TestDatabase::adminValue. The
 * login path runs it on a platform::Command over the login's own connection. Numbers and dates are
 * written straight into the SQL text. addAccepted runs three steps in order: it inserts the entry,
 * attaches one material row to it, then calls the acceptance function on the entry's key.
 */
#include "support/builders.h"

#include "platform/data/dataset.h"
#include "platform/data/sql_text.h"
#include "support/test_db.h"

#include <QLocale>

namespace testsupport {

namespace {

// 'g' with 15 significant digits keeps the dot decimal separator and drops trailing zeros, so
// 12.345 prints as "12.345" and 10 as "10".
QString num(double v) { return QString::number(v, 'g', 15); }
// The ISO text (2024-03-06 for 6 March 2024) is quoted by sqlQuote and cast with ::date, so the
// server never parses a locale-dependent date.
QString isoDate(const QDate &d) { return platform::sqlQuote(d.toString(Qt::ISODate)) + QStringLiteral("::date"); }

// Reads the "id" column of the returning clause, so it works only for statements built by
// insertStatement.
qint64 returnedId(platform::Connection &c, const QString &statement) {
    platform::Command cmd(c);
    cmd.setSql(statement);
    cmd.execute();
    return cmd.returned(QStringLiteral("id")).asInt64();
}

} // namespace

// Days are 1-based: the pair {3, 8} sets days[2] to 8. Each day must lie in 1..31, since it
// indexes the array directly. A later pair for the same day overwrites an earlier one.
TimesheetRow hours(qint64 worker, int shift, int month, int year, std::initializer_list<std::pair<int, int>> days) {
    TimesheetRow t{.worker = worker, .shift = shift, .month = month, .year = year};
    for (auto [day, h] : days) t.days[size_t(day - 1)] = h;
    return t;
}

// The product comes from the selected operation row, so no row is inserted when no operation has
// key e.oper. Each .arg fills the lowest placeholder left, so the call order maps the fields: the
// day fills both %5 slots (data and vvod), oper fills %13, and correctionOf fills %14.
QString insertStatement(const Entry &e) {
    return QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, "
                          "ok, prize, vvod, id_doc, id_doc_item, corr_of) select %1, o.i_id, o.id, %2, %3, %4, %5, %6, %7, "
                          "%8, %9, %10, %5, %11, %12, %14 from accounts_dep.oper o where o.id = %13 returning id")
        .arg(e.worker)
        .arg(num(e.price), num(e.pieces))
        .arg(e.defects)
        .arg(isoDate(e.day))
        .arg(e.shift)
        .arg(e.color)
        .arg(e.hours)
        .arg(e.mark ? platform::sqlQuote(*e.mark) : QStringLiteral("null"))
        .arg(num(e.premium))
        .arg(e.doc)
        .arg(e.docItem)
        .arg(e.oper)
        .arg(e.correctionOf ? QString::number(*e.correctionOf) : QStringLiteral("null"));
}

// An empty batch is written as SQL null.
QString insertStatement(const MaterialRow &m) {
    return QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) "
                          "values (%1, %2, %3, %4) returning id")
        .arg(m.entry)
        .arg(m.goods)
        .arg(num(m.qty))
        .arg(m.batch ? QString::number(*m.batch) : QStringLiteral("null"));
}

// Names and values are built in one loop so d1..d31 line up with days[0..30]; every day is
// written, and unset days go in as 0.
QString insertStatement(const TimesheetRow &t) {
    QStringList columns, values;
    for (int d = 1; d <= 31; ++d) {
        columns << QStringLiteral("d%1").arg(d);
        values << QString::number(t.days[size_t(d - 1)]);
    }
    return QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, %1) values (%2, %3, %4, %5, %6) "
                          "returning id")
        .arg(columns.join(u','))
        .arg(t.worker)
        .arg(t.shift)
        .arg(t.month)
        .arg(t.year)
        .arg(values.join(u','));
}

namespace {
// Only the first line of the superuser output is taken as the key; toLongLong gives 0 when that
// line is not a number.
template <class Row>
qint64 addAsAdmin(const TestDatabase &db, const Row &r) {
    return db.adminValue(insertStatement(r)).split(u'\n').first().toLongLong();
}
} // namespace

qint64 add(const TestDatabase &db, const Entry &e) { return addAsAdmin(db, e); }
qint64 add(const TestDatabase &db, const MaterialRow &m) { return addAsAdmin(db, m); }
qint64 add(const TestDatabase &db, const TimesheetRow &t) { return addAsAdmin(db, t); }
// The material row keeps its defaults (goods 50001, batch 700001) with qty 1, so seedEnamelBatch
// must have run first.
qint64 addAccepted(const TestDatabase &db, const Entry &e) {
    const qint64 id = add(db, e);
    add(db, MaterialRow{.entry = id, .qty = 1});
    db.admin(QStringLiteral("select accounts_dep.smena__accept_row(%1)").arg(id));
    return id;
}
// Runs under the login's rights, unlike the superuser overloads above.
qint64 add(platform::Connection &c, const Entry &e) { return returnedId(c, insertStatement(e)); }
qint64 add(Session &s, const Entry &e) { return add(s.c, e); }
qint64 add(platform::Connection &c, const MaterialRow &m) { return returnedId(c, insertStatement(m)); }
qint64 add(Session &s, const MaterialRow &m) { return add(s.c, m); }

} // namespace testsupport
