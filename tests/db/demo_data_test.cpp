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
        DemoRule{"EveryWeekdayOfThePreviousAndCurrentMonthHasEntries",
                 QStringLiteral("select count(*) from generate_series(date_trunc('month', current_date) - interval "
                                "'1 month', current_date, interval '1 day') d where extract(isodow from d) <= 5 and "
                                "not exists (select from accounts_dep.smena s where s.data = d::date)")},
        DemoRule{"NoEntryOutsideThePreviousAndCurrentMonth",
                 QStringLiteral("select count(*) from accounts_dep.smena where data < date_trunc('month', "
                                "current_date) - interval '1 month' or data > current_date")},
        DemoRule{"EveryBatchHoldsWhatItsMaterialRowsTook",
                 QStringLiteral("select count(*) from cmn_gds_and_srv.gds g, accounts_dep.show_consignment(g.id) c "
                                "where c.f_cons_qty < 0")}),
    [](const ::testing::TestParamInfo<DemoRule> &i) { return std::string(i.param.name); });

TEST(DemoDataTest, HasOpenAndAcceptedEntriesWithMaterialsBrigadesAndTimesheet) {
    testsupport::TestDatabase db(testsupport::TestDatabase::Demo);
    EXPECT_EQ(db.adminValue(QStringLiteral(
                  "select (select count(*) from accounts_dep.smena where ok = 'ok') > 100 "
                  "and (select count(*) from accounts_dep.smena where ok = 'no') > 100 "
                  "and (select count(*) from accounts_dep.smena_gds_use) > 100 "
                  "and (select count(*) from accounts_dep.person_temp) > 0 "
                  "and (select count(*) from accounts_dep.h_tabel) > 50 "
                  "and (select count(*) from cmn_contractor.person where b_employee) between 60 and 100"))
                  .toStdString(),
              "t");
}

} // namespace
