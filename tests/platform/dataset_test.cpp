/*
 * Exercises platform::Dataset, Command and Transaction against a test database. Each fixture run
 * creates accounts_dep.t_probe through the admin connection, grants row access to sys, and fills
 * four rows that later tests rely on. A dataset reads a snapshot on open and then navigates,
 * filters and converts values on the client. Commands bind named parameters and return counts or
 * returned columns, and an uncommitted transaction is rolled back when its scope ends. Chunked
 * reading, server errors and the session's day-month date order are covered as well.
 */
#include "platform/data/connection.h"
#include "platform/data/dataset.h"
#include "platform/data/db_error.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.setConnectionString(db.driverText());
        conn.open();
        // Tables are made by the scripts, never by a login: sys only writes rows.
        db.admin(QStringLiteral("create table accounts_dep.t_probe(id integer primary key, name text, qty double "
                                "precision, d date, code numeric(15)); grant select, insert, update, delete on "
                                "accounts_dep.t_probe to sys;"));
        // Row 1 has a fractional qty and a code beyond 32 bits, and row 2 a lower-case name. Row 3
        // is null in every nullable column, and row 4 has a quote in its name and a zero qty.
        exec("insert into accounts_dep.t_probe values "
             "(1, 'Антонов', 10.5, '2024-03-05', 900000000000001), (2, 'борисов', 3, '2024-03-06', 2), "
             "(3, 'Бобров', null, null, null), (4, 'O''Brien', 0, '2024-03-31', 4)");
    }
    // Returns what execute reports, which is the affected row count, as the update of ids 1 and 2
    // giving 2 shows.
    int exec(const char *sql) {
        Command c(conn);
        c.setSql(QString::fromUtf8(sql));
        return c.execute();
    }
    testsupport::TestDatabase db;
    Connection conn;
};

TEST_F(DatasetTest, OpenFetchesAStaticSnapshot) {
    Dataset ds(conn, QStringLiteral("probe"));
    ds.setSql(QStringLiteral("select * from accounts_dep.t_probe order by id"));
    ds.open();
    EXPECT_EQ(ds.recordCount(), 4);
    // The insert goes through the same connection, yet the open dataset keeps its four rows.
    exec("insert into accounts_dep.t_probe values (5, 'Новый', 1, null, null)");
    EXPECT_EQ(ds.recordCount(), 4) << "an open snapshot does not see later rows";
    ds.open(); // already open: nothing is re-read
    EXPECT_EQ(ds.recordCount(), 4);
    // Only close followed by open runs the query again, so the fifth row appears.
    ds.close();
    ds.open();
    EXPECT_EQ(ds.recordCount(), 5);
}

// Repeated texts share one copy; a column of more distinct texts than are shared, and the
// case and nulls of texts, still read back exactly as the server sent them.
TEST_F(DatasetTest, RepeatedAndDistinctTextsReadBackAsSent) {
    Dataset ds(conn);
    // repeated cycles through two spellings that differ only in case, plus a null. empty_or_null
    // alternates empty text and null, and distinct_text differs in every row.
    ds.setSql(QStringLiteral("select g, case g % 3 when 0 then 'Антонов' when 1 then 'антонов' end as repeated, "
                             "case when g % 2 = 0 then '' end as empty_or_null, "
                             "'т' || g as distinct_text from generate_series(1, 60001) g order by g"));
    ds.open();
    ASSERT_EQ(ds.recordCount(), 60001);
    // Record numbers start at 1. The probes cover the first rows, a run around 50000 and the last
    // row.
    for (int recNo : {1, 2, 3, 50000, 50001, 50002, 60001}) {
        ds.setRecNo(recNo);
        const int g = ds.field(QStringLiteral("g")).asInt();
        ASSERT_EQ(g, recNo);
        // valueAt takes a 0-based row and column, here recNo - 1 and column 1, which is repeated.
        const QVariant repeated = ds.valueAt(recNo - 1, 1);
        // The case expression has no branch for g % 3 == 2, so that value is null. For g = 3 the
        // value is the capitalised spelling, and for g = 4 the lower-case one.
        if (g % 3 == 2)
            EXPECT_TRUE(repeated.isNull()) << recNo;
        else
            EXPECT_EQ(repeated.toString(), g % 3 == 0 ? QStringLiteral("Антонов") : QStringLiteral("антонов")) << recNo;
        EXPECT_EQ(ds.field(QStringLiteral("distinct_text")).asString(), QStringLiteral("т") + QString::number(g));
        const QVariant emptyOrNull = ds.valueAt(recNo - 1, 2);
        // Odd g gives null and even g gives empty text. Both read back as an empty string, so only
        // isNull tells them apart.
        EXPECT_EQ(emptyOrNull.isNull(), g % 2 != 0) << recNo;
        EXPECT_TRUE(emptyOrNull.toString().isEmpty()) << recNo;
    }
    const QVariant a = ds.valueAt(2, 1), b = ds.valueAt(5, 1);
    // Indexes 2 and 5 are g = 3 and g = 6, both with g % 3 == 0, so equal data pointers show one
    // shared buffer.
    EXPECT_EQ(a.toString().constData(), b.toString().constData()) << "a repeated text is held once";
}

TEST_F(DatasetTest, NavigatesByRecordNumber) {
    Dataset ds(conn);
    ds.setSql(QStringLiteral("select id, name from accounts_dep.t_probe order by id"));
    ds.open();
    // A freshly opened dataset with rows starts on record 1.
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_FALSE(ds.eof());
    std::vector<int> ids;
    while (!ds.eof()) {
        ids.push_back(ds.field(QStringLiteral("id")).asInt());
        ds.next();
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ds.recNo(), 4) << "next() past the end stays on the last row";
    ds.setRecNo(2);
    // Field names match without regard to case.
    EXPECT_EQ(ds.field(QStringLiteral("NAME")).asString(), QStringLiteral("борисов"));
    ds.prior();
    ds.prior();
    // From record 2, the first prior reaches record 1, and the second sets bof and stays there.
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    // A record number past the end is clamped to the last record.
    ds.setRecNo(99);
    EXPECT_EQ(ds.recNo(), 4);

    EXPECT_TRUE(ds.locate(QStringLiteral("id"), 3));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_FALSE(ds.locate(QStringLiteral("id"), 42));
    EXPECT_EQ(ds.recNo(), 3) << "a failed locate does not move";
    // An unknown field name throws rather than reading as empty.
    EXPECT_THROW(ds.field(QStringLiteral("nope")), DbError);
}

TEST_F(DatasetTest, EmptyResultReadsAsNothing) {
    Dataset ds(conn);
    ds.setSql(QStringLiteral("select id, name from accounts_dep.t_probe where id < 0"));
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    // With no rows, the record number is 0, eof is set at once, and fields read as zero or empty
    // without throwing.
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.field(QStringLiteral("id")).asInt(), 0);
    EXPECT_EQ(ds.field(QStringLiteral("name")).asString(), QString());
}

TEST_F(DatasetTest, ReadsValuesAsTheWindowsAskForThem) {
    Dataset ds(conn);
    ds.setSql(QStringLiteral("select * from accounts_dep.t_probe order by id"));
    ds.open();
    EXPECT_EQ(ds.field(QStringLiteral("qty")).asString(), QStringLiteral("10,5")) << "Russian decimal comma";
    // 900000000000001 is above the 32-bit range, so it is read through asInt64.
    EXPECT_EQ(ds.field(QStringLiteral("code")).asInt64(), 900000000000001LL) << "decimal(15) keys fit 64 bits";
    EXPECT_EQ(ds.field(QStringLiteral("d")).asDate(), QDate(2024, 3, 5));
    // Dates format as day.month.year.
    EXPECT_EQ(ds.field(QStringLiteral("d")).asString(), QStringLiteral("05.03.2024"));
    ds.setRecNo(2);
    // A whole number prints with no decimal part.
    EXPECT_EQ(ds.field(QStringLiteral("qty")).asString(), QStringLiteral("3"));
    ds.setRecNo(3);
    EXPECT_TRUE(ds.field(QStringLiteral("qty")).isNull());
    // A null reads as 0.0 and as empty text. A text that is not a number, however, throws
    // ConversionError instead of reading as 0.
    EXPECT_EQ(ds.field(QStringLiteral("qty")).asDouble(), 0.0);
    EXPECT_EQ(ds.field(QStringLiteral("d")).asString(), QString());
    EXPECT_THROW(ds.field(QStringLiteral("name")).asInt(), ConversionError);
}

TEST_F(DatasetTest, FiltersOnTheClient) {
    Dataset ds(conn);
    ds.setSql(QStringLiteral("select * from accounts_dep.t_probe order by id"));
    ds.open();
    // The filter language seen here has like with a % suffix, = against a number and and between
    // terms. A doubled quote inside the pattern stands for one quote.
    ds.setFilter(QStringLiteral("name like 'Б%'"));
    EXPECT_EQ(ds.recordCount(), 4) << "a filter acts only when switched on";
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 2) << "prefix without regard to letter case: борисов and Бобров";
    // Switching the filter on moves to the first matching record.
    EXPECT_EQ(ds.recNo(), 1);
    ds.setFilter(QStringLiteral("name like 'O''Br%'"));
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.field(QStringLiteral("id")).asInt(), 4);
    ds.setFilter(QStringLiteral("code=2"));
    EXPECT_EQ(ds.recordCount(), 1);
    ds.setFilter(QStringLiteral("id=2 and name like 'бор%'"));
    EXPECT_EQ(ds.recordCount(), 1);
    ds.close();
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1) << "the filter stays in force when the dataset is reopened";
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_F(DatasetTest, BindsNamedParametersOutsideLiteralsAndCasts) {
    Dataset ds(conn);
    // ':x' and 'HH24:MI:SS' are string literals and :: is a cast, so only :data, :name and :id are
    // parameters.
    ds.setSql(QStringLiteral("select id, to_char(now(), 'HH24:MI:SS') as t, name::text as n, ':x' as lit\n"
                             "from accounts_dep.t_probe where d=:data and name<>:name and id::integer>:id"));
    ds.setParam(QStringLiteral("data"), QDate(2024, 3, 5));
    // The quotes and statement text are bound as a plain value. It only fails to match, so d = 5
    // March and id > 0 leave row 1.
    ds.setParam(QStringLiteral("name"), QStringLiteral("x'); drop table accounts_dep.t_probe; --"));
    ds.setParam(QStringLiteral("id"), 0);
    ds.open();
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.field(QStringLiteral("id")).asInt(), 1);
    EXPECT_EQ(ds.field(QStringLiteral("lit")).asString(), QStringLiteral(":x"));
    // HH24:MI:SS gives eight characters, which shows that the colons inside the literal were not
    // replaced by parameters.
    EXPECT_EQ(ds.field(QStringLiteral("t")).asString().size(), 8);
}

TEST_F(DatasetTest, ServerErrorsCarryTheServersMessage) {
    Dataset ds(conn);
    ds.setSql(QStringLiteral("select * from accounts_dep.no_such_table"));
    try {
        ds.open();
        FAIL() << "expected DbError";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table"))) << e.message().toStdString();
    }
    // A failed open leaves the dataset closed.
    EXPECT_FALSE(ds.isOpen());
    Dataset missing(conn);
    missing.setSql(QStringLiteral("select * from accounts_dep.t_probe where id=:id"));
    EXPECT_THROW(missing.open(), DbError) << "an unset parameter is an error, not a null";
}

TEST_F(DatasetTest, CommandReturnsWhatTheStatementReturns) {
    Command ins(conn);
    ins.setSql(QStringLiteral("insert into accounts_dep.t_probe(id, name) values (:id, :name) returning id, name"));
    ins.setParam(QStringLiteral("id"), 77);
    ins.setParam(QStringLiteral("name"), QStringLiteral("Ёжиков"));
    ins.execute();
    // returned reads the columns of the RETURNING clause after execute.
    EXPECT_EQ(ins.returned(QStringLiteral("id")).asInt(), 77);
    EXPECT_EQ(ins.returned(QStringLiteral("name")).asString(), QStringLiteral("Ёжиков"));
    EXPECT_EQ(exec("update accounts_dep.t_probe set qty = 1 where id in (1, 2)"), 2);
}

TEST_F(DatasetTest, TransactionRollsBackEverythingOnFailure) {
    try {
        Transaction t(conn);
        exec("insert into accounts_dep.t_probe(id, name) values (10, 'a')");
        exec("insert into accounts_dep.t_probe(id, name) values (10, 'dup')"); // fails
        // commit is never reached. Leaving the scope during the exception rolls back the first
        // insert as well.
        t.commit();
    } catch (const DbError &) {
    }
    // The connection must also have left transaction mode.
    EXPECT_FALSE(conn.inTransaction());
    Dataset ds(conn);
    ds.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.t_probe where id = 10"));
    ds.open();
    EXPECT_EQ(ds.field(QStringLiteral("cnt")).asInt(), 0);
    {
        Transaction t(conn);
        exec("insert into accounts_dep.t_probe(id, name) values (11, 'b')");
        t.commit();
    }
    ds.close();
    ds.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.t_probe where id = 11"));
    ds.open();
    EXPECT_EQ(ds.field(QStringLiteral("cnt")).asInt(), 1);
}

// A result read a chunk at a time holds the same rows as one read whole: with parameters,
// empty, a multiple of the chunk or not; inside an open transaction it leaves that
// transaction open, and a refused statement leaves no transaction behind.
TEST_F(DatasetTest, ChunkedReadingHoldsTheSameRows) {
    struct Case {
        int rows;
        int perChunk;
    };
    // The cases are no rows, fewer than a chunk, exactly two chunks, two chunks plus one row, and
    // one row per chunk.
    for (const Case c : {Case{0, 3}, Case{2, 3}, Case{6, 3}, Case{7, 3}, Case{7, 1}}) {
        Dataset ds(conn);
        ds.setRowsPerChunk(c.perChunk);
        ds.setSql(QStringLiteral("select g, 'строка ' || g as name from generate_series(1, :n) g where g > :above "
                                 "order by g"));
        ds.setParam(QStringLiteral("n"), c.rows);
        ds.setParam(QStringLiteral("above"), 0);
        ds.open();
        ASSERT_EQ(ds.recordCount(), c.rows) << c.rows << "/" << c.perChunk;
        // The column names are known even when no chunk holds a row.
        EXPECT_EQ(ds.fieldNames(), (QStringList{QStringLiteral("g"), QStringLiteral("name")}));
        for (int r = 1; r <= c.rows; ++r) {
            ds.setRecNo(r);
            EXPECT_EQ(ds.field(QStringLiteral("g")).asInt(), r);
            EXPECT_EQ(ds.field(QStringLiteral("name")).asString(), QStringLiteral("строка ") + QString::number(r));
        }
        // Reading in chunks outside a transaction must leave no transaction open afterwards.
        EXPECT_FALSE(conn.inTransaction());
    }

    {
        Transaction t(conn);
        exec("insert into accounts_dep.t_probe(id, name) values (20, 'в транзакции')");
        Dataset ds(conn);
        ds.setRowsPerChunk(2);
        ds.setSql(QStringLiteral("select id from accounts_dep.t_probe order by id"));
        ds.open();
        // Four fixture rows plus id 20, which is visible because the read runs inside the same
        // transaction.
        EXPECT_EQ(ds.recordCount(), 5) << "the transaction's own row is read";
        EXPECT_TRUE(conn.inTransaction());
        ds.close();
        ds.open(); // the cursor of the first reading was closed
        EXPECT_EQ(ds.recordCount(), 5);
    } // rolled back
    Dataset count(conn);
    count.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.t_probe where id = 20"));
    count.open();
    EXPECT_EQ(count.field(QStringLiteral("cnt")).asInt(), 0);

    Dataset refused(conn);
    refused.setRowsPerChunk(2);
    // The division by zero at g = 3 comes after rows 1 and 2, so the error arrives part way
    // through reading.
    refused.setSql(QStringLiteral("select 1 / (g - 3) from generate_series(1, 5) g"));
    EXPECT_THROW(refused.open(), DbError);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_FALSE(conn.inTransaction());
    count.close();
    // After the refused read, a plain query on the same connection still works.
    count.open(); // the connection works on
    EXPECT_EQ(count.recordCount(), 1);
}

TEST_F(DatasetTest, SessionReadsDatesAsDayMonthYearWhateverTheServerDefault) {
    // The database default is switched to month-day order. A new connection must still read
    // 06.03.2024 as 6 March, and 13.03.2024, impossible as month 13, confirms the day-month order.
    db.admin(QStringLiteral("alter database %1 set datestyle to 'ISO, MDY'").arg(db.name()));
    Connection fresh;
    fresh.setConnectionString(db.driverText());
    fresh.open();
    Dataset ds(fresh);
    ds.setSql(QStringLiteral("select '06.03.2024'::date as d, '13.03.2024'::date as e"));
    ds.open();
    EXPECT_EQ(ds.field(QStringLiteral("d")).asDate(), QDate(2024, 3, 6));
    EXPECT_EQ(ds.field(QStringLiteral("e")).asDate(), QDate(2024, 3, 13));
}

} // namespace
