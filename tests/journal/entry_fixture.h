#pragma once

#include "journal_fixture.h"

#include "journal/entry_actions.h"
#include "journal/entry_dialog.h"
#include "journal/material_window.h"

// The journal with requisitions, product attributes and materials in stock, for the entry
// dialog, its save and its material window.
//  - requisition 1 "Заявка № 15 от 01.03.2024": line 950001 for product 1 ("КР-100", 10
//    pieces) and line 950002 for product 2 ("ПЛ-200", no quantity given);
//  - requisition 900000000000777 (a key beyond 32 bits) "Заявка № 16 от 04.03.2024":
//    line 900000000000888 for product 1, 20 pieces;
//  - product 1 weighs 0.25 per piece and takes 0.1 of paint per piece; product 2 1.5 and 0.3;
//  - goods 50001 "Эмаль ПФ-115 серая" (batch 700001, holding enamelStock) and 50003
//    "Краска ral 9016 белая" (batch 700003, 50); goods 50004 "Грунт ГФ-021" has no batch.
class EntryFixture : public JournalFixture {
protected:
    static constexpr qint64 kBigRequisition = 900000000000777;
    static constexpr qint64 kBigLine = 900000000000888;

    void SetUp() override {
        JournalFixture::SetUp();
        testsupport::seedEnamelBatch(db, enamelStock);
        db.admin(QStringLiteral(R"SQL(
insert into cmn_gds_and_srv.gds_group(id, s_caption, b_material) values (2, 'Готовая продукция', false);
insert into cmn_gds_and_srv.gds(id, id_gds_group, s_code, s_caption, s_full_caption, s_unit) values
  (1, 2, '90-0001', 'КР-100', 'Кронштейн КР-100', 'шт'),
  (2, 2, '90-0002', 'ПЛ-200', 'Плита ПЛ-200', 'шт'),
  (3, 2, '90-0003', 'ШК-300', 'Шкаф ШК-300', 'шт'),
  (50003, 1, '10-9016', 'Краска ral 9016 белая', 'Краска ПФ-115 RAL 9016, ведро 20 кг', 'кг'),
  (50004, 1, '10-0021', 'Грунт ГФ-021', 'Грунт ГФ-021, ведро 25 кг', 'кг');
insert into cmn_gds_and_srv.gds_attr(id, f_mass, f_min_qty, f_color_qty) values (1, 0.25, 1, 0.1), (2, 1.5, 1, 0.3);
insert into whs_consignment.consignment(id, id_gds, id_warehouse, s_code, d_date, f_qty) values
  (700003, 50003, 11, 'П-31', date '2024-02-25', 50);
insert into mnf_doc.doc(id, id_doc_kind, s_number, d_date) values (900000000000777, 1, '16', date '2024-03-04');
insert into mnf_doc.doc_item(id, id_doc, n_pos, id_gds, f_qty) values
  (950001, 1, 1, 1, 10), (950002, 1, 2, 2, null), (900000000000888, 900000000000777, 1, 1, 20);
)SQL"));
    }

    // One entry of the seeded catalog written straight into the table; returns its id.
    qint64 insertEntry(int w, int shift, const QDate &day, int hours = 8, double qty = 10, int brak = 0,
                       double price = 12.345, int oper = 1, qint64 requisition = 1, qint64 line = 950001) {
        return db.adminValue(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, "
                                            "smena, time, id_doc, id_doc_item) select %1, o.i_id, o.id, %2, %3, %4, '%5', "
                                            "%6, %7, %8, %9 from accounts_dep.oper o where o.id = %10 returning id")
                                 .arg(w)
                                 .arg(price)
                                 .arg(qty)
                                 .arg(brak)
                                 .arg(day.toString(Qt::ISODate))
                                 .arg(shift)
                                 .arg(hours)
                                 .arg(requisition)
                                 .arg(line)
                                 .arg(oper))
            .toLongLong();
    }
    // Columns of one entry joined by "|".
    QString entryRow(qint64 id, const QString &columns = QStringLiteral(
                                    "w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize, "
                                    "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use")) {
        return db.adminValue(QStringLiteral("select concat_ws('|', %1) from accounts_dep.smena where id = %2")
                                 .arg(columns)
                                 .arg(id));
    }
    QString count(const QString &table, const QString &where = QStringLiteral("true")) {
        return db.adminValue(QStringLiteral("select count(*) from %1 where %2").arg(table, where));
    }
    // Days 1 to 10 of a worker's timesheet row, "none" when there is no row.
    QString timesheet(int w, int shift, int month = 3, int year = 2024) {
        return db.adminValue(QStringLiteral("select coalesce((select concat_ws(',', d1,d2,d3,d4,d5,d6,d7,d8,d9,d10) "
                                            "from accounts_dep.h_tabel where w_id=%1 and smena=%2 and month=%3 and year=%4), "
                                            "'none')")
                                 .arg(w)
                                 .arg(shift)
                                 .arg(month)
                                 .arg(year));
    }
    void expectTimesheetMatchesEntries() { EXPECT_EQ(testsupport::timesheetDifferences(db), QStringLiteral("0")); }

    double enamelStock = 10;
};
