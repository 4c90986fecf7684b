/*
 * Builds the read statements of the hours timesheet: one shift's rows with each day and a month
 * total, and all shifts summed per worker. The month and year stay bound parameters, and only the
 * shift number is put into the text.
 */
#include "timesheet/statements.h"

namespace timesheet {

// The shift is written into the statement as a number, so each shift gives its own text, and the
// month and year are bound later by the caller.
QString hTabelShiftQuery(int shift) {
    // Each row is joined to the person whose code, cast to an integer, equals w_id, so a row with
    // no matching person is not returned.
    return QStringLiteral(R"(select person.s_caption fio, h_tabel.*,(d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11
+d12+d13+d14+d15+d16+d17+d18+d19+d20+d21+d22+d23+d24+d25
+d26+d27+d28+d29+d30+d31) as summ from accounts_dep.h_tabel, cmn_contractor.person where
h_tabel.w_id=person.s_code::integer and h_tabel.smena=%1 and month=:mnth and
year=:yea order by fio)")
        .arg(shift);
}

// Grouped by the worker code as well as the name: two workers of one name are two rows.
QString hTabelQuery() {
    // Each sdN adds up day N over every shift row of the worker, overtime included, because no
    // smena condition is applied.
    return QStringLiteral(R"(select person.s_caption fio,h_tabel.w_id,sum(d1) as sd1,sum(d2) as sd2,sum(d3) as sd3,sum(d4) as sd4,
sum(d5) as sd5,sum(d6) as sd6,sum(d7) as sd7,sum(d8) as sd8,sum(d9) as sd9,
sum(d10) as sd10,sum(d11) as sd11,sum(d12) as sd12,sum(d13) as sd13,
sum(d14) as sd14,sum(d15) as sd15,sum(d16) as sd16,sum(d17) as sd17,
sum(d18) as sd18,sum(d19) as sd19,sum(d20) as sd20,sum(d21) as sd21,
sum(d22) as sd22,sum(d23) as sd23,sum(d24) as sd24,sum(d25) as sd25,
sum(d26) as sd26,sum(d27) as sd27,sum(d28) as sd28,sum(d29) as sd29,
sum(d30) as sd30,sum(d31) as sd31 from accounts_dep.h_tabel, cmn_contractor.person person where
h_tabel.w_id=person.s_code::t_integer and month=:mnth and
year=:yea group by fio,h_tabel.w_id order by fio)");
}

} // namespace timesheet
