#pragma once

#include "journal_fixture.h"

#include "journal/entry_actions.h"
#include "journal/entry_dialog.h"
#include "journal/material_window.h"
#include "platform/widgets/lookup_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <functional>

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
    static constexpr qint64 kLine = 950001;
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
    // The control of a window by its name.
    template <class T>
    static T *child(QWidget *w, const char *name) {
        T *c = w->findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static journal::EntryDialog &dialog() { return *app::forms().Form11; }
    static journal::MaterialWindow &materialWindow() { return *app::forms().Form24; }
    // Runs inside while window is shown modally by open (which must show it); closes the
    // window afterwards if inside left it open. Fails when the window was not shown.
    static void whileShown(QDialog &window, const std::function<void()> &inside, const std::function<void()> &open) {
        bool shown = false;
        QTimer::singleShot(0, &window, [&] {
            if (!window.isVisible()) return;
            shown = true;
            inside();
            if (window.isVisible()) window.reject();
        });
        open();
        QCoreApplication::processEvents(); // a window that was not shown: the check runs now
        EXPECT_TRUE(shown) << window.objectName().toStdString() << " was not shown";
    }
    // open does not show window.
    static void expectNotShown(QDialog &window, const std::function<void()> &open) {
        bool shown = false;
        QTimer::singleShot(0, &window, [&] {
            shown = window.isVisible();
            if (shown) window.reject();
        });
        open();
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown) << window.objectName().toStdString() << " was shown";
    }

    double enamelStock = 10;
};
