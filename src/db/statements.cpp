/*
 * Builds the text of the shared datasets' statements. journalQuery puts the stage, earnings and
 * caption expressions of statements.h into one of two texts. Shift 1 has its own text, and any
 * other number is written into the second text as the shift. The other four functions return fixed
 * texts.
 */
#include "db/statements.h"

namespace db {

// %1 the stage expression, %2 the earnings expression, %3 the operation's caption.
QString journalQuery(int shift) {
    // Shift 1 puts smena.id first and orders by name, mark, operation type, operation and colour.
    // Both texts take the parameters :data and :ok and leave out the rows whose ok equals :ok.
    if (shift == 1) {
        return QStringLiteral(R"(select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id,
smena.cena,person.s_caption fio, izdel.marka, vid_oper.vid, %3 as vid_caption, smena.corr_of, %1 as nmn, oper.naimen, smena.kol_vo, smena.brak,
%2 as summa, smena.prize, color,time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use
from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and w_id=person.s_code::t_integer and
oper.vid=vid_oper.id and smena.smena=1 and smena.data=:data and ok!=:ok order by
fio, izdel.marka, vid_oper.vid, oper.naimen, color)")
            .arg(kStageExpr, kJournalSummaExpr, kOperationCaptionExpr);
    }
    // Example: journalQuery(3) writes smena.smena=3 into the text itself; the shift is not bound
    // as a parameter.
    return QStringLiteral(R"(select smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id,
smena.cena, s_caption fio, izdel.marka, vid_oper.vid, %3 as vid_caption, smena.corr_of, %1 as nmn, oper.naimen, smena.kol_vo, smena.brak,
%2 as summa, smena.prize, smena.id, color,time,smena.ok,vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use
from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper
where smena.i_id=izdel.id and smena.o_id=oper.id and w_id=s_code::t_integer and
oper.vid=vid_oper.id and smena.smena=%4 and smena.data=:data and ok<>:ok order by fio)")
        .arg(kStageExpr, kJournalSummaExpr, kOperationCaptionExpr, QString::number(shift));
}

// A worker's position comes from the movement whose period covers today, an open end counting as
// today. Because of the left joins, a worker without such a movement still appears, with a null
// position.
QString workersQuery() {
    return QStringLiteral(R"(select person.s_code id, person .s_caption fio, person.id p_id
      ,staffpos.s_caption as s_staffpos_hl
from cmn_contractor.person person
left join hrms_movement.movement pers_move on pers_move.id_employee = person.id
                                          and now()::t_date between pers_move.d_begin
                                                                and coalesce(pers_move.d_end, now()::t_date)
left join hrms_staffpos.staffpos staffpos on staffpos.id = pers_move.id_staffpos
where person.b_employee = true order by fio)");
}

QString izdelQuery() {
    // Mass is rounded to 5 decimal places.
    return QStringLiteral("select marka, id, nom, round(massa::numeric, 5) massa  from accounts_dep.IZDEL order by marka");
}

// norma counts the norms of an operation, and cena is their lowest price rounded to 4 places. The
// join with norm leaves out any operation that has no norm.
QString operQuery() {
    return QStringLiteral(R"(select izdel.MARKA, vid_oper.VID, oper.NAIMEN, %1 as nmn,
count(o_id) norma, round(min(price)::numeric,4) cena,
oper.id, oper.i_id, oper.VID as oper_vid from accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER where OPER.i_id=IZDEL.id and norm.o_id=oper.id
and oper.vid=vid_oper.id group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID order by izdel.marka, vid_oper.vid, oper.naimen)")
        .arg(kStageExpr);
}

QString vidOperQuery() { return QStringLiteral("select * from accounts_dep.VID_OPER order by vid"); }

} // namespace db
