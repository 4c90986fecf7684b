// The demo department keeps the rules the program and the database rely on.
#include "support/test_db.h"

#include <gtest/gtest.h>

namespace {

const char kDayColumns[] = "d1,d2,d3,d4,d5,d6,d7,d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20,d21,d22,d23,d24,"
                           "d25,d26,d27,d28,d29,d30,d31";

// A rule of the demo data: a query counting the rows that break it.
struct DemoRule {
    const char *name;
    QString breaches;
};

std::ostream &operator<<(std::ostream &os, const DemoRule &r) { return os << r.name; }

class DemoRuleTest : public ::testing::TestWithParam<DemoRule> {
protected:
    testsupport::TestDatabase db{testsupport::TestDatabase::Demo};
};

TEST_P(DemoRuleTest, Holds) {
    EXPECT_EQ(db.adminValue(GetParam().breaches).toStdString(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoRuleTest,
    ::testing::Values(
        DemoRule{"TimesheetHasNoRowTheRebuildWouldNotMake",
                 QStringLiteral("select count(*) from (select w_id, smena, month, year, %1 from accounts_dep.h_tabel "
                                "except all select w_id, smena, month, year, %1 from accounts_dep.v_h_tabel_expected) x")
                     .arg(QLatin1String(kDayColumns))},
        DemoRule{"TimesheetHasEveryRowTheRebuildWouldMake",
                 QStringLiteral("select count(*) from (select w_id, smena, month, year, %1 from "
                                "accounts_dep.v_h_tabel_expected except all select w_id, smena, month, year, %1 from "
                                "accounts_dep.h_tabel) x")
                     .arg(QLatin1String(kDayColumns))},
        DemoRule{"EveryAcceptedEntryHasMaterials",
                 QStringLiteral("select count(*) from accounts_dep.smena s where s.ok = 'ok' and not exists "
                                "(select from accounts_dep.smena_gds_use u where u.id_smena = s.id)")},
        DemoRule{"EveryPersonalCodeIsANumber",
                 QStringLiteral("select count(*) from cmn_contractor.person where s_code !~ '^[0-9]+$'")},
        DemoRule{"EveryEntrysWorkerIsAPerson",
                 QStringLiteral("select count(*) from accounts_dep.smena s where not exists (select from "
                                "cmn_contractor.person p where p.s_code ~ '^[0-9]+$' and p.s_code::integer = s.w_id)")},
        DemoRule{"EveryWorkingDayOfThePreviousAndCurrentMonthHasEntries",
                 QStringLiteral("select count(*) from generate_series(date_trunc('month', current_date) - interval "
                                "'1 month', current_date, interval '1 day') d where not accounts_dep.day_off(d::date) "
                                "and not exists (select from accounts_dep.smena s where s.data = d::date)")},
        // A holiday is not worked in shifts 1 to 3.
        DemoRule{"NoHolidayOnAWeekdayHasEntriesInShifts1To3",
                 QStringLiteral("select count(*) from accounts_dep.smena s join accounts_dep.prod_calendar c on c.day = "
                                "s.data where c.day_off and extract(isodow from c.day) <= 5 and s.smena <= 3")},
        DemoRule{"NoEntryOutsideThePreviousAndCurrentMonth",
                 QStringLiteral("select count(*) from accounts_dep.smena where data < date_trunc('month', "
                                "current_date) - interval '1 month' or data > current_date")},
        DemoRule{"EveryBatchHoldsWhatItsMaterialRowsTook",
                 QStringLiteral("select count(*) from cmn_gds_and_srv.gds g, accounts_dep.show_consignment(g.id) c "
                                "where c.f_cons_qty < 0")},
        DemoRule{"EveryMaterialRowTakesFromABatchOfItsGoods",
                 QStringLiteral("select count(*) from accounts_dep.smena_gds_use u where not exists (select from "
                                "whs_consignment.consignment c where c.id = u.id_cons_use and "
                                "c.id_gds = u.id_gds_use)")},
        // The program lists and divides a brigade only right after an entry's first save.
        DemoRule{"NoBrigadeWaitsToBeDivided", QStringLiteral("select count(*) from accounts_dep.person_temp")},
        // As the save prices an entry: the operation's lowest norm price times the factors in force on
        // its day: the weekend factor on a day off of the production calendar, the third shift's or
        // overtime's in those shifts.
        DemoRule{"EveryEntrysPriceHasItsDayAndShiftFactors",
                 QStringLiteral("select count(*) from accounts_dep.smena s join (select o_id, min(price) as lo from "
                                "accounts_dep.norm group by o_id) n on n.o_id = s.o_id cross join lateral "
                                "accounts_dep.surcharges(s.data) f where s.cena::numeric <> round(n.lo::numeric * "
                                "case when accounts_dep.day_off(s.data) then f.weekend else 1 end * case s.smena "
                                "when 3 then f.shift3 when 4 then f.overtime else 1 end, 4)")}),
    [](const ::testing::TestParamInfo<DemoRule> &i) { return std::string(i.param.name); });

TEST(DemoDataTest, HasOpenAndAcceptedEntriesWithMaterialsAndTimesheet) {
    testsupport::TestDatabase db(testsupport::TestDatabase::Demo);
    EXPECT_EQ(db.adminValue(QStringLiteral(
                  "select (select count(*) from accounts_dep.smena where ok = 'ok') > 100 "
                  "and (select count(*) from accounts_dep.smena where ok = 'no') > 100 "
                  "and (select count(*) from accounts_dep.smena_gds_use) > 100 "
                  "and (select count(*) from accounts_dep.h_tabel) > 50 "
                  "and (select count(*) from cmn_contractor.person where b_employee) between 60 and 100"))
                  .toStdString(),
              "t");
}

// A case a foreman or an economist meets every day: a query counting the rows that show it.
struct DemoCase {
    const char *name;
    QString rows;
    int atLeast;
};

std::ostream &operator<<(std::ostream &os, const DemoCase &c) { return os << c.name; }

class DemoCaseTest : public ::testing::TestWithParam<DemoCase> {
protected:
    testsupport::TestDatabase db{testsupport::TestDatabase::Demo};
};

TEST_P(DemoCaseTest, IsThere) {
    EXPECT_GE(db.adminValue(GetParam().rows).toInt(), GetParam().atLeast);
}

// A count over the timesheet cells of shifts 1-3 in the previous month (c.hours of day c.day).
QString previousMonthShiftCells(const char *count, const char *where) {
    return QStringLiteral("select %1 from accounts_dep.h_tabel h cross join lateral unnest(array[%2]) with ordinality "
                          "c(hours, day) where h.smena between 1 and 3 and make_date(h.year, h.month, 1) = "
                          "date_trunc('month', current_date) - interval '1 month' and %3")
        .arg(QLatin1String(count), QLatin1String(kDayColumns), QLatin1String(where));
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoCaseTest,
    ::testing::Values(
        // The shares of a division: one work of several workers, saved together, with equal good pieces
        // in fractions.
        DemoCase{"DividedEntries",
                 QStringLiteral("select count(*) from (select 1 from accounts_dep.smena group by i_id, o_id, data, "
                                "smena, time, id_doc_item, cena, vvod having count(distinct w_id) > 1 and "
                                "max(kol_vo - brak) - min(kol_vo - brak) < 0.001 and "
                                "bool_or(kol_vo <> trunc(kol_vo))) x"),
                 1},
        // Drawn plainly in the timesheet: neither empty nor a full day.
        DemoCase{"ShortDaysInShifts1To3", previousMonthShiftCells("count(*)", "c.hours between 1 and 7"), 4},
        DemoCase{"SaturdaysWithHoursInShifts1To3",
                 previousMonthShiftCells("count(distinct c.day)",
                                         "c.hours > 0 and extract(isodow from make_date(h.year, h.month, 1) + "
                                         "(c.day::int - 1)) = 6"),
                 2},
        DemoCase{"AcceptedSaturdayEntriesInShifts1To3",
                 QStringLiteral("select count(*) from accounts_dep.smena where ok = 'ok' and smena <= 3 and "
                                "extract(isodow from data) = 6"),
                 4},
        // A Saturday moved to be worked, with entries at weekday prices.
        DemoCase{"MovedWorkingSaturdayWithEntries",
                 QStringLiteral("select count(*) from accounts_dep.smena s join accounts_dep.prod_calendar c on c.day = "
                                "s.data where not c.day_off and s.smena <= 3"),
                 20},
        // Every consumption of it is refused as larger than the batch.
        DemoCase{"MaterialWithoutBatch",
                 QStringLiteral("select count(*) from accounts_dep.v_cmn_gds_in g where not exists (select from "
                                "accounts_dep.show_consignment(g.id))"),
                 1},
        // On a requisition line, with a listed operation, and the material window suggests 0 for it.
        DemoCase{"ProductWithoutAttributes",
                 QStringLiteral("select count(distinct i.id_gds) from accounts_dep.v_mnf_requisition_item i join "
                                "accounts_dep.oper o on o.i_id = i.id_gds join accounts_dep.norm n on n.o_id = o.id "
                                "where not exists (select from cmn_gds_and_srv.gds_attr a where a.id = i.id_gds)"),
                 1},
        // Never limits an entry's quantity.
        DemoCase{"RequisitionLineWithoutRequiredQuantity",
                 QStringLiteral("select count(*) from accounts_dep.v_mnf_requisition_item where f_qty is null"), 1},
        // Two workers in the reports, told apart by the personnel code: both hold a position today and
        // have entries in both months.
        DemoCase{"NamesakesWithEntriesInBothMonths",
                 QStringLiteral(
                     "select count(*) from cmn_contractor.person a join cmn_contractor.person b on b.s_caption = "
                     "a.s_caption and b.s_code > a.s_code where a.b_employee and b.b_employee and not exists "
                     "(select from (values (a.id, a.s_code), (b.id, b.s_code)) p(id, code) where not exists (select "
                     "from hrms_movement.movement m where m.id_employee = p.id and current_date between m.d_begin "
                     "and coalesce(m.d_end, current_date)) or (select count(distinct date_trunc('month', s.data)) "
                     "from accounts_dep.smena s where s.w_id = p.code::integer) < 2)"),
                 1}),
    [](const ::testing::TestParamInfo<DemoCase> &i) { return std::string(i.param.name); });

} // namespace
