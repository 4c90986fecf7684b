#include "reports/report_registry.h"

#include "db/statements.h"
#include "reports/report_layouts.h"

#include <algorithm>

namespace reports {

namespace {

// The printed "Отчет по продукции" and the production export share their name.
const QString kProductsName = QStringLiteral("Отчет по продукции");

// The operation of a printed report's line (%1 of its statement). A correction is a line
// of its own, marked in the operation's place with the entry it puts right, "корр. к № 12
// от 05.11.2026" (the product and stage stay beside it); it counts in the period of its
// own date, with its signed pieces and money.
const QString kOperationOrCorrection = u'(' + db::kOperationCaptionExpr + u')';
// Money is summed as numeric: a sum of doubles depends on the order the server adds the
// rows in, which a grouping may change; the numeric sum of the same amounts does not.
// What such a line is grouped and ordered by (%2): the operation and the original a
// correction names, so that the other lines are summed as they always were.
const QString kOperationGroup = QStringLiteral("vid_oper.vid, smena.corr_of");

std::vector<ReportRow> buildRegistry() {
    std::vector<ReportRow> rows;
    // Grouped and ordered by the worker code as well as the name.
    rows.push_back({Report::Workers, QStringLiteral("Отчет по рабочим"), QStringLiteral("Button4"),
                    QStringLiteral("t_Report"),
                    QStringLiteral(R"(select person.s_caption fio, smena.w_id, sum(smena.kol_vo-smena.brak) as kolvo,
sum(((kol_vo-brak)*smena.cena)::numeric) as summa,%1 as vid,
izdel.nom, oper.naimen, color from cmn_contractor.person person,accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper,
accounts_dep.oper where w_id=s_code::integer and izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1
group by fio, smena.w_id, izdel.nom, oper.naimen, %2, color order by fio, smena.w_id, izdel.nom)")
                        .arg(kOperationOrCorrection, kOperationGroup),
                    workersReport,
                    {}});
    rows.push_back({Report::Products, kProductsName, QStringLiteral("Button2"), QStringLiteral("t_Report"),
                    QStringLiteral(R"(select sum(smena.kol_vo-smena.brak) as kolvo, %1 as vid,
izdel.nom, oper.naimen, color,  round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass
from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1
group by izdel.nom,color, oper.naimen, %2, izdel.massa order by izdel.nom)")
                        .arg(kOperationOrCorrection, kOperationGroup),
                    productsReport,
                    {}});
    // Grouped and ordered by the worker code too; the premium at the entry's own price.
    rows.push_back({Report::WorkersDetail, QStringLiteral("Детальный отчет по рабочим"), QStringLiteral("Button1"),
                    QStringLiteral("w_Report"),
                    QStringLiteral(R"(select s_caption fio, smena.w_id, izdel.marka, %1 as vid, oper.naimen, smena.ktu,
sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum(((kol_vo-brak)*
smena.cena)::numeric) as summa, color, sum((prize*(kol_vo-brak)*smena.cena/100)::numeric) as s_prize
from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where
smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=izdel.id
and smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id
and smena.data<:data2 and smena.data>=:data1 group by fio, smena.w_id, marka,
%2, oper.naimen, color, smena.ktu order by fio, smena.w_id, marka, %2, oper.naimen, color, smena.ktu)")
                        .arg(kOperationOrCorrection, kOperationGroup),
                    workersDetailReport,
                    {}});
    rows.push_back({Report::ProductsDetail, QStringLiteral("Детальный отчет по продукции"), QStringLiteral("Button3"),
                    QStringLiteral("i_Report"),
                    QStringLiteral(R"(select izdel.marka, %1 vid, oper.naimen, izdel.nom,
sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk,
sum(((kol_vo-brak)*smena.cena)::numeric) as summa, color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass
from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where smena.o_id=oper.id and smena.i_id=izdel.id
and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and
smena.data>=:data1 group by izdel.nom, marka, %2, oper.naimen, color,massa
order by izdel.nom,marka, %2, oper.naimen)")
                        .arg(kOperationOrCorrection, kOperationGroup),
                    productsDetailReport,
                    {}});
    rows.push_back({Report::RequisitionsDetail, QStringLiteral("Детальный отчет по заявкам"), QStringLiteral("Button7"),
                    QStringLiteral("i_Report"),
                    QStringLiteral(R"(select izdel.marka, %1 vid, oper.naimen, izdel.nom, sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk,
sum(((kol_vo-brak)*smena.cena)::numeric) as summa, color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass, doc_in.s_number
from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper, mnf_doc.doc doc_in where smena.o_id=oper.id and smena.i_id=izdel.id
and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and
smena.data>=:data1 and doc_in.id = smena.id_doc group by  s_number, izdel.nom, marka, %2, oper.naimen, color,massa
order by s_number, izdel.nom,marka, %2, oper.naimen)")
                        .arg(kOperationOrCorrection, kOperationGroup),
                    requisitionsDetailReport,
                    {}});
    rows.push_back({Report::ProductionExport, kProductsName, QString(), QStringLiteral("XLS_Rep"),
                    // Good pieces and their mass per product, colour, stage and operation type.
                    QStringLiteral(R"(select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid,
izdel.nom, oper.naimen, color,izdel.massa*sum(smena.kol_vo-smena.brak) as mass
from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid
and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1
group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom)"),
                    {}, exportProduction});
    return rows;
}

} // namespace

const std::vector<ReportRow> &reportRegistry() {
    static const std::vector<ReportRow> rows = buildRegistry();
    return rows;
}

const ReportRow &reportRow(Report report) {
    const auto &rows = reportRegistry();
    return *std::find_if(rows.begin(), rows.end(), [report](const ReportRow &r) { return r.report == report; });
}

QString reportQuery(Report report) { return reportRow(report).statement; }

QString reportName(Report report) { return reportRow(report).name; }

ReportDefinition printedReport(Report report, const QString &title) {
    const ReportRow &row = reportRow(report);
    if (!row.layout) throw platform::report::ReportError(QStringLiteral("Для выгрузки в Excel нет печатного отчета"));
    return row.layout(title);
}

} // namespace reports
