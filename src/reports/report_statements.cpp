#include "reports/report_statements.h"

#include "db/statements.h"
#include "platform/data/dataset.h"
#include "platform/data/field_value.h"

#include <QStringList>

namespace reports {

namespace {

QString lines(std::initializer_list<QString> parts) { return QStringList(parts).join(u'\n'); }

} // namespace

QString reportQuery(Report report) {
    switch (report) {
    case Report::Workers: // grouped and ordered by the worker code as well as the name
        return lines({
            QStringLiteral("select person.s_caption fio, smena.w_id, sum(smena.kol_vo-smena.brak) as kolvo, "),
            QStringLiteral("sum((kol_vo-brak)*smena.cena) as summa,vid_oper.vid,"),
            QStringLiteral("izdel.nom, oper.naimen, color from cmn_contractor.person person,accounts_dep.smena,"
                           "accounts_dep.izdel,accounts_dep.vid_oper,"),
            QStringLiteral("accounts_dep.oper where w_id=s_code::integer and izdel.id=smena.i_id and vid_oper.id=oper.vid"),
            QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
            QStringLiteral("group by fio, smena.w_id, izdel.nom, oper.naimen, vid_oper.vid, color order by fio, smena.w_id, izdel.nom"),
        });
    case Report::Products:
        return lines({
            QStringLiteral("select sum(smena.kol_vo-smena.brak) as kolvo, vid_oper.vid,"),
            QStringLiteral("izdel.nom, oper.naimen, color,  round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) "
                           "as mass"),
            QStringLiteral("from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where "
                           "izdel.id=smena.i_id and vid_oper.id=oper.vid"),
            QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
            QStringLiteral("group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom"),
        });
    case Report::WorkersDetail: // grouped and ordered by the worker code too; the premium of the entry's own price;
                                // a row per labour participation (КТУ) of the shares
        return lines({
            QStringLiteral("select s_caption fio, smena.w_id, izdel.marka, vid_oper.vid, oper.naimen, smena.ktu, "),
            QStringLiteral("sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*"),
            QStringLiteral("smena.cena) as summa, color, sum(prize*(kol_vo-brak)*smena.cena/100) as s_prize "),
            QStringLiteral("from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,"
                           "accounts_dep.vid_oper where "),
            QStringLiteral("smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=izdel.id "),
            QStringLiteral("and smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id "),
            QStringLiteral("and smena.data<:data2 and smena.data>=:data1 group by fio, smena.w_id, marka, "),
            QStringLiteral("vid_oper.vid, oper.naimen, color, smena.ktu order by fio, smena.w_id, marka, vid_oper.vid, "
                           "oper.naimen, color, smena.ktu"),
        });
    case Report::ProductsDetail:
        return lines({
            QStringLiteral("select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom,"),
            QStringLiteral("sum(smena.kol_vo) as kolvo, sum(smena.brak) as brk, "),
            QStringLiteral("sum((kol_vo-brak)*smena.cena) as summa, color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) "
                           "as mass "),
            QStringLiteral("from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where "
                           "smena.o_id=oper.id and smena.i_id=izdel.id "),
            QStringLiteral("and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and "),
            QStringLiteral("smena.data>=:data1 group by izdel.nom, marka, vid_oper.vid, oper.naimen, color,massa "),
            QStringLiteral("order by izdel.nom,marka, vid_oper.vid, oper.naimen"),
        });
    case Report::RequisitionsDetail:
        return lines({
            QStringLiteral("select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom, sum(smena.kol_vo) as kolvo, "
                           "sum(smena.brak) as brk, "),
            QStringLiteral("sum((kol_vo-brak)*smena.cena) as summa, color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) "
                           "as mass, doc_in.s_number  "),
            QStringLiteral("from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper, "
                           "mnf_doc.doc doc_in where smena.o_id=oper.id and smena.i_id=izdel.id "),
            QStringLiteral("and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and "),
            QStringLiteral("smena.data>=:data1 and doc_in.id = smena.id_doc group by  s_number, izdel.nom, marka, "
                           "vid_oper.vid, oper.naimen, color,massa "),
            QStringLiteral("order by s_number, izdel.nom,marka, vid_oper.vid, oper.naimen"),
        });
    case Report::ProductionExport:
        return db::productionExportQuery();
    }
    return {};
}

QString reportName(Report report) {
    switch (report) {
    case Report::Workers:
        return QStringLiteral("Отчет по рабочим");
    case Report::Products:
        return QStringLiteral("Отчет по продукции");
    case Report::WorkersDetail:
        return QStringLiteral("Детальный отчет по рабочим");
    case Report::ProductsDetail:
        return QStringLiteral("Детальный отчет по продукции");
    case Report::RequisitionsDetail:
        return QStringLiteral("Детальный отчет по заявкам");
    case Report::ProductionExport: // an export, not a printed report: no title
        break;
    }
    return {};
}

QString reportTitle(Report report, const QDate &from, const QDate &to) {
    return QStringLiteral("   ") + reportName(report) + QStringLiteral(" за период с ") + platform::formatDate(from) +
           QStringLiteral(" по ") + platform::formatDate(to);
}

void prepareReportQuery(platform::Dataset &query, const QDate &from, const QDate &to, ProductKind kind) {
    query.setParam(QStringLiteral("data1"), from);
    query.setParam(QStringLiteral("data2"), to);
    switch (kind) {
    case ProductKind::All:
        query.setFiltered(false);
        break;
    case ProductKind::Finished:
        query.setFilter(QStringLiteral("naimen=0"));
        query.setFiltered(true);
        break;
    case ProductKind::Blanks:
        query.setFilter(QStringLiteral("naimen=1"));
        query.setFiltered(true);
        break;
    }
}

QString monthName(int month) {
    static const char *const names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

} // namespace reports
