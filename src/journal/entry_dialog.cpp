/*
 * A modal dialog for one journal entry: a new entry is added, an existing one edited, viewed or
 * corrected, and a saved one gets its materials and its brigade. Four datasets on dm.ADO_DB feed
 * it: requisitions, requisition lines filtered by the chosen requisition, the entry's materials by
 * id_smena, and its brigade by s_id. An opener (prepareToAdd, prepareToEdit, prepareToView,
 * prepareToCorrect) loads the fields and sets the mode. stage() then reads the field texts and
 * EntryId, and applyState enables controls through the enabledWhen_ table after every change.
 * Saving goes through saveEntry or addCorrection, and the new id opens the materials and brigade.
 * done() resets every dataset and the mode, whichever way the dialog closes.
 */
#include "journal/entry_dialog.h"

#include "catalogs/operations_window.h"
#include "catalogs/worker_picker.h"
#include "db/closed_months.h"
#include "db/data_module.h"
#include "db/statements.h"
#include "db/value_bounds.h"
#include "journal/brigade_grid.h"
#include "journal/entry_actions.h"
#include "journal/entry_row_actions.h"
#include "journal/material_window.h"
#include "platform/data/db_error.h"
#include "platform/data/bounded_decimal.h"
#include "platform/data/field_value.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/lookup_list.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/numeric_key_filter.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace journal {

namespace form = platform::form;

namespace {

// List source of requisitionList; useRequisitionLists puts it back after the view or a correction
// swapped in kEntryRequisition.
const QString kRequisitions = QStringLiteral("select id, s_caption from accounts_dep.v_mnf_requisition");
// id_doc is what lineFilter matches, f_qty caps the quantity in recordEntry, and s_gds_mc is read
// as a product number by chooseOperation.
const QString kRequisitionLines =
    QStringLiteral("select id, id_doc, s_caption, id_gds, f_qty, s_gds_mc from accounts_dep.v_mnf_requisition_item");
// The requisition and the line of one entry, read directly, whether or not the
// requisition lists still show them.
const QString kEntryRequisition = QStringLiteral(
    "select format('Заявка № %s от %s', doc.s_number, to_char(doc.d_date, 'dd.mm.yyyy')) as s_caption, doc.id as id "
    "from accounts_dep.smena smena inner join mnf_doc.doc doc on doc.id = smena.id_doc where smena.id = :id");
// Same columns as kRequisitionLines, so v_mnf_requisition_item can swap between the two queries
// and lineList keeps reading id and s_caption; the other columns are fixed zeros.
const QString kEntryLine = QStringLiteral(
    "select id::t_id, s_caption, 0::t_id as id_doc, 0::t_id as id_gds, 0::t_float as f_qty, 0::t_code as s_gds_mc "
    "from accounts_dep.get_doc_item_caption_by_smena(:id)");
// Material rows of one entry; the left join keeps a row with no matching consignment, and id is
// the key removeMaterial deletes by.
const QString kMaterials = QStringLiteral(R"(select sgu.id as id
      ,vcgi.s_caption
      ,cons_use.s_full_caption as s_cons_use_hl
      ,sgu.f_qty_use
from accounts_dep.smena_gds_use sgu
inner join accounts_dep.v_cmn_gds_in vcgi on vcgi.id = sgu.id_gds_use
left join accounts_dep.show_consignment(sgu.id_gds_use) cons_use on cons_use.id = sgu.id_cons_use
where sgu.id_smena = :id_smena)");
// The brigade: the entry's own worker first (row id 0), then the brigade rows in the order
// they were added, each with its labour participation.
const QString kBrigade = QStringLiteral(R"(select 0::numeric(15) as id, 0 as member,
  (select min(person.s_caption) from cmn_contractor.person person where person.s_code::t_integer = smena.w_id) as s_caption,
  smena.ktu
from accounts_dep.smena smena where smena.id = :s_id
union all
select person_temp.id, 1, person.s_caption as s_caption, person_temp.ktu
from accounts_dep.person_temp person_temp
inner join cmn_contractor.person person on person.id = person_temp.id_person
where person_temp.id_smena = :s_id
order by member, id)");
// Shown by removeMember when the current brigade row has id 0, the row kBrigade gives the entry's
// own worker.
const QString kEntryWorkerStays = QStringLiteral("Рабочий самой позиции остаётся в бригаде: удалить его нельзя.");

// Filter on id_doc=0, set whenever no requisition is shown, so the line list is narrowed before
// any requisition is chosen.
const QString kNoLines = QStringLiteral("id_doc=0");
// Shown by recordEntry when any of the five fields or either list is empty.
const QString kAllFieldsRequired = QStringLiteral("Все поля должны быть заполнены!");
// Shown when adding or removing a brigade member raises platform::DbError.
const QString kCannotSave = QStringLiteral("Невозможно сохранить данные в БД!");
// The most hours one entry can hold: a day.
constexpr int kMostHours = 24;

// Filter for the lines of one requisition, e.g. requisition 17 gives "id_doc=17".
QString lineFilter(qint64 requisition) { return QStringLiteral("id_doc=%1").arg(requisition); }

// Reads the list's current key through a FieldValue as a 64-bit integer; used for the line filter
// and for the ids saveEntry stores.
qint64 keyOf(const platform::LookupList *list) { return platform::FieldValue({}, list->keyValue()).asInt64(); }

// Returns the same label so it can wrap a form::named call in place.
QLabel *boldLabel(QLabel *l) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Picks the table column for the mode; a value outside the five cases gets an empty set, which
// disables that row's controls.
EntryStages EnabledWhen::in(EntryMode mode) const {
    switch (mode) {
    case EntryMode::Closed:
        return closed;
    case EntryMode::Add:
        return add;
    case EntryMode::Edit:
        return edit;
    case EntryMode::View:
        return view;
    case EntryMode::Correction:
        return correction;
    }
    return {};
}

// The datasets are bound to the connection here, and their SQL, filter and parameters are set
// before any opener runs; openers replace the parameters with the entry's id.
EntryDialog::EntryDialog(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), v_mnf_requisition(dm.ADO_DB, QStringLiteral("v_mnf_requisition")),
      v_mnf_requisition_item(dm.ADO_DB, QStringLiteral("v_mnf_requisition_item")),
      smena_gds_use(dm.ADO_DB, QStringLiteral("smena_gds_use")), fio_smena_gds(dm.ADO_DB, QStringLiteral("fio_smena_gds")),
      dm_(dm) {
    form::window(this, QStringLiteral("TForm11"), {}, form::Frame::FixedDialog);
    v_mnf_requisition.setSql(kRequisitions);
    v_mnf_requisition_item.setSql(kRequisitionLines);
    v_mnf_requisition_item.setFilter(kNoLines);
    v_mnf_requisition_item.setFiltered(true);
    smena_gds_use.setSql(kMaterials);
    smena_gds_use.setParam(QStringLiteral("id_smena"), 0);
    fio_smena_gds.setSql(kBrigade);
    fio_smena_gds.setParam(QStringLiteral("s_id"), -1);

    // Entry fields on top, then the save row, then materials and brigade side by side taking the
    // stretch.
    auto *root = form::rootColumn(this, 8, 6);
    root->addWidget(buildEntryBox());
    root->addLayout(buildSaveRow());
    root->addLayout(form::row({buildMaterials(), buildBrigade()}, 10), 1);

    form::tabOrder({requisitionList, lineList, workerButton, operationButton, quantityEdit, hoursEdit, dateEdit,
                    defectsEdit, saveButton, exitButton, materialsGrid, addMaterialButton, deleteMaterialButton,
                    brigadeGrid, addMemberButton, removeMemberButton, divideButton});
    // Must follow the build* calls, because the table holds the widget pointers they create;
    // applyState then needs the table.
    buildStateTable();
    applyState();
    // The wheel turns the focused requisition list wherever the mouse is over the dialog.
    installEventFilter(this);
    // Only children that exist now get the filter; it brings the clicks on the read-only edits,
    // the focus-outs and the wheel to eventFilter.
    for (QWidget *w : findChildren<QWidget *>()) w->installEventFilter(this);
    setFixedSize(761, 528);
}

QWidget *EntryDialog::buildEntryBox() {
    entryBox = form::named<QGroupBox>(this, QStringLiteral("GroupBox1"), QStringLiteral("Закрыто мастером"));
    QFont bold = entryBox->font();
    bold.setBold(true);
    // Labels inherit this bold font from the box; the inputs are reset to plain below.
    entryBox->setFont(bold); // the caption and every label; the inputs get the plain font back
    QWidget *box = entryBox;
    QLabel *requisitionLabel, *lineLabel, *workerLabel, *operationLabel, *quantityLabel, *hoursLabel, *dateLabel,
        *defectsLabel, *priceLabel;

    requisitionList = form::labelled<platform::LookupList>(box, QStringLiteral("Label1"), QStringLiteral("Заявка"),
                                                           QStringLiteral("LCB_id_doc"), &requisitionLabel);
    // Keyed by id and shown by s_caption from v_mnf_requisition, whose SQL the openers swap.
    requisitionList->setListSource(&v_mnf_requisition, QStringLiteral("id"), QStringLiteral("s_caption"));
    // Both closing the drop-down and a step run the same cascade reset.
    connect(requisitionList, &platform::LookupList::closedUp, this, &EntryDialog::requisitionChosen);
    connect(requisitionList, &platform::LookupList::stepped, this, &EntryDialog::requisitionChosen);

    lineList = form::labelled<platform::LookupList>(box, QStringLiteral("Label2"), QStringLiteral("Строка"),
                                                    QStringLiteral("LCB_id_doc_item"), &lineLabel);
    // Rows come from v_mnf_requisition_item, already narrowed by lineFilter or kNoLines.
    lineList->setListSource(&v_mnf_requisition_item, QStringLiteral("id"), QStringLiteral("s_caption"));
    connect(lineList, &platform::LookupList::closedUp, this, &EntryDialog::lineChosen);
    connect(lineList, &platform::LookupList::stepped, this, &EntryDialog::lineChosen);

    workerEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label3"), QStringLiteral("ФИО"), QStringLiteral("Edit1"),
                                           &workerLabel);
    workerButton = form::button(box, QStringLiteral("Button3"), QStringLiteral("..."));
    operationEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label4"), QStringLiteral("Операция"),
                                              QStringLiteral("Edit2"), &operationLabel);
    operationButton = form::button(box, QStringLiteral("Button4"), QStringLiteral("..."));
    // Read-only with click focus: the values come only from the pickers, opened by the "..."
    // buttons or by a left-button release in eventFilter.
    for (QLineEdit *e : {workerEdit, operationEdit}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus); // no tab stop; a click opens the picker
    }
    for (QPushButton *b : {workerButton, operationButton}) b->setFixedWidth(28);
    connect(workerButton, &QPushButton::clicked, this, &EntryDialog::chooseWorker);
    connect(operationButton, &QPushButton::clicked, this, &EntryDialog::chooseOperation);

    quantityEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label5"), QStringLiteral("Кол-во"),
                                             QStringLiteral("Edit3"), &quantityLabel);
    // Kept so prepareToCorrect can allow a sign and done() can take it back; quantity and price
    // use the default key set, hours and defects only digits.
    quantityKeys_ = platform::allowNumericKeys(quantityEdit);
    hoursEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label11"), QStringLiteral("Время"), QStringLiteral("Edit6"),
                                          &hoursLabel);
    // Starts at "0" so the required-field check in recordEntry passes when no hours are typed.
    hoursEdit->setText(QStringLiteral("0"));
    platform::allowNumericKeys(hoursEdit, platform::NumericKeys::Digits);
    dateEdit = form::labelled<QDateEdit>(box, QStringLiteral("Label7"), QStringLiteral("Дата"), QStringLiteral("DTimeP"),
                                         &dateLabel);
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    defectsEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label8"), QStringLiteral("Брак"), QStringLiteral("Edit4"),
                                            &defectsLabel);
    defectsEdit->setText(QStringLiteral("0"));
    // Kept for the same signed switch as quantityKeys_.
    defectsKeys_ = platform::allowNumericKeys(defectsEdit, platform::NumericKeys::Digits);
    priceEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label9"), QStringLiteral("Цена"), QStringLiteral("Edit8"),
                                          &priceLabel);
    // The state table disables priceEdit in every mode; its text is set only by showPrice.
    platform::allowNumericKeys(priceEdit);

    QFont plain = bold;
    plain.setBold(false);
    for (QWidget *w : std::initializer_list<QWidget *>{requisitionList, lineList, workerEdit, workerButton, operationEdit,
                                                       operationButton, quantityEdit, hoursEdit, dateEdit, defectsEdit,
                                                       priceEdit})
        w->setFont(plain);
    for (QLineEdit *e : {quantityEdit, hoursEdit, defectsEdit, priceEdit}) e->setFixedWidth(110);
    dateEdit->setFixedWidth(110);

    // Labels in column 0, wide inputs spanning columns 1 to 6, quantity, hours and date sharing
    // row 4; column 6 takes the spare width.
    auto *g = new QGridLayout(box);
    g->setContentsMargins(10, 14, 10, 10);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(8);
    g->addWidget(requisitionLabel, 0, 0);
    g->addWidget(requisitionList, 0, 1, 1, 6);
    g->addWidget(lineLabel, 1, 0);
    g->addWidget(lineList, 1, 1, 1, 6);
    g->addWidget(workerLabel, 2, 0);
    g->addLayout(form::row({workerEdit, workerButton}, 2), 2, 1, 1, 6);
    g->addWidget(operationLabel, 3, 0);
    g->addLayout(form::row({operationEdit, operationButton}, 2), 3, 1, 1, 6);
    g->addWidget(quantityLabel, 4, 0);
    g->addWidget(quantityEdit, 4, 1);
    g->addWidget(hoursLabel, 4, 2, Qt::AlignRight);
    g->addWidget(hoursEdit, 4, 3);
    g->addWidget(dateLabel, 4, 4, Qt::AlignRight);
    g->addWidget(dateEdit, 4, 5);
    g->addWidget(defectsLabel, 5, 0);
    g->addWidget(defectsEdit, 5, 1);
    g->addWidget(priceLabel, 5, 2, Qt::AlignRight);
    g->addWidget(priceEdit, 5, 3);
    g->setColumnStretch(6, 1);
    return entryBox;
}

QLayout *EntryDialog::buildSaveRow() {
    // Shows the entry id, or the correction caption, once an opener or a save sets it.
    entryNumberLabel = boldLabel(form::named<QLabel>(this, QStringLiteral("Label10")));
    saveButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Запись"), 90);
    exitButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Выход"), 90);
    // Enter records the entry; exitButton takes the dialog's cancel role.
    form::makeDefault(saveButton);
    form::cancelsWith(this, exitButton);
    connect(saveButton, &QPushButton::clicked, this, &EntryDialog::recordEntry);
    connect(exitButton, &QPushButton::clicked, this, &EntryDialog::exitDialog);
    return form::row({entryNumberLabel, form::Stretch{}, saveButton, exitButton});
}

QLayout *EntryDialog::buildMaterials() {
    materialsLabel = boldLabel(
        form::named<QLabel>(this, QStringLiteral("Label15"), QStringLiteral("Партия - № плавки, склад, остаток")));
    materialsGrid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid1"));
    form::accessibleName(materialsGrid, QStringLiteral("Расход ТМЦ"));
    // Three columns over smena_gds_use, with widths in pixels and the amount right-aligned.
    materialsSource_ = new platform::DatasetModel(
        &smena_gds_use,
        {{QStringLiteral("s_caption"), QStringLiteral("ТМЦ"), 205},
         {QStringLiteral("s_cons_use_hl"), QStringLiteral("Партия"), 195},
         {QStringLiteral("f_qty_use"), QStringLiteral("Расход"), 60, Qt::AlignRight | Qt::AlignVCenter}},
        this);
    materialsGrid->setDataSource(materialsSource_);
    addMaterialButton = form::button(this, QStringLiteral("Button5"), QStringLiteral("Добавить"), 80);
    deleteMaterialButton = form::button(this, QStringLiteral("Button6"), QStringLiteral("Удалить"), 80);
    connect(addMaterialButton, &QPushButton::clicked, this, &EntryDialog::recordMaterial);
    connect(deleteMaterialButton, &QPushButton::clicked, this, &EntryDialog::removeMaterial);
    return form::column({materialsLabel, materialsGrid, form::buttonRow({addMaterialButton, deleteMaterialButton})}, 4);
}

QLayout *EntryDialog::buildBrigade() {
    brigadeLabel = boldLabel(form::named<QLabel>(this, QStringLiteral("Label6"), QStringLiteral("Бригада")));
    brigadeGrid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid2"));
    form::accessibleName(brigadeGrid, QStringLiteral("Бригада"));
    auto *brigade = new BrigadeModel(&fio_smena_gds, this);
    // BrigadeModel hands each typed participation, with its row id, to storeParticipation, which
    // checks the range and writes it.
    brigade->setStore([this](qint64 rowId, const QString &typed) { return storeParticipation(rowId, typed); });
    brigadeSource_ = brigade;
    brigadeGrid->setDataSource(brigadeSource_);
    // After an edit the brigade is read again and the cursor put back on the edited row id; errors
    // are reported by platform::guarded.
    useParticipationEditor(brigadeGrid, brigade, [this](qint64 rowId) {
        platform::guarded([&] {
            reopenBrigade();
            fio_smena_gds.locate(QStringLiteral("id"), rowId);
        });
    });
    brigadeGrid->setFixedWidth(260);
    addMemberButton = form::button(this, QStringLiteral("Button7"), QStringLiteral("Добавить"));
    removeMemberButton = form::button(this, QStringLiteral("Button8"), QStringLiteral("Удалить"));
    divideButton = form::button(this, QStringLiteral("Button9"), QStringLiteral("Сохранить"));
    connect(addMemberButton, &QPushButton::clicked, this, &EntryDialog::addMember);
    connect(removeMemberButton, &QPushButton::clicked, this, &EntryDialog::removeMember);
    connect(divideButton, &QPushButton::clicked, this, &EntryDialog::divideAmongBrigade);
    return form::column({brigadeLabel, brigadeGrid, form::row({addMemberButton, removeMemberButton, divideButton}, 4)}, 4);
}

// State -------------------------------------------------------------------------------

void EntryDialog::buildStateTable() {
    using S = EntryStage;
    using In = EntryStages;
    // Sets enabled in every stage and in none, for the table's columns.
    const In all = In::always();
    const In none = In::never();
    // A new entry is chosen step by step: the line once a requisition is shown, the worker
    // once a line is, the operation once a worker is, the quantity and hours once an
    // operation is. Its first save locks the entry's fields (the group box) and opens the
    // materials and the brigade. An edited entry is open throughout, without its brigade
    // unless a brigade is still waiting for its division; a viewed one is locked. The fields
    // inside the group box share its lock.
    // A correction takes the original's requisition, worker, operation and price, locked,
    // and no hours; its date and its differences of pieces and defects are typed. Saved, it
    // is locked like a new entry and may get its materials; it has no brigade.
    const In unsaved = In::upTo(S::Operation);
    // One row per control group: the stages in which it is enabled for closed, add, edit, view and
    // correction. E.g. in add mode with a requisition and line shown, stage() is Line: the worker
    // picker is on, the operation picker (from Worker) is still off. A save sets EntryId, stage()
    // becomes Saved, the box drops out of upTo(Operation) and the materials turn on.
    enabledWhen_ = {
        // controls                                    closed add                       edit  view  correction
        {{entryBox, saveButton},                       all,   In::upTo(S::Operation),   all,  none, unsaved},
        {{requisitionList},                            all,   all,                      all,  all,  none},
        {{dateEdit, defectsEdit},                      all,   all,                      all,  all,  all},
        {{lineList},                                   all,   In::from(S::Requisition), all,  all,  none},
        {{workerEdit, workerButton},                   all,   In::from(S::Line),        all,  all,  none},
        {{operationEdit, operationButton},             all,   In::from(S::Worker),      all,  all,  none},
        {{quantityEdit},                               all,   In::from(S::Operation),   all,  all,  all},
        {{hoursEdit},                                  all,   In::from(S::Operation),   all,  all,  none},
        {{priceEdit}, /* the operation sets it */      none,  none,                     none, none, none},
        {{exitButton},                                 all,   all,                      all,  all,  all},
        {{materialsGrid, addMaterialButton, deleteMaterialButton},
                                                       all,   In::from(S::Saved),       all,  none, In::from(S::Saved)},
        {{brigadeGrid, addMemberButton, removeMemberButton, divideButton},
                                                       none,  In::from(S::Saved),       In::only(S::Dividing), none, none},
    };
}

// The brigade's first row is the entry's own worker, there as long as the entry is; a
// brigade is waiting for its division when members follow it.
bool EntryDialog::brigadeWaits() const { return fio_smena_gds.isOpen() && fio_smena_gds.recordCount() > 1; }

// A saved entry is judged only by EntryId and the brigade; an unsaved one by its texts in cascade
// order, the first empty one deciding. E.g. requisition shown, line empty gives Requisition, which
// enables lineList.
EntryStage EntryDialog::stage() const {
    if (EntryId != 0)
        return brigadeWaits() ? EntryStage::Dividing : EntryStage::Saved;
    if (requisitionList->text().isEmpty()) return EntryStage::Nothing;
    if (lineList->text().isEmpty()) return EntryStage::Requisition;
    if (workerEdit->text().isEmpty()) return EntryStage::Line;
    if (operationEdit->text().isEmpty()) return EntryStage::Worker;
    return EntryStage::Operation;
}

void EntryDialog::setMode(EntryMode mode) {
    // Tag keeps the last open mode after Closed; recordEntry compares it with 4 to route a save to
    // recordCorrection.
    mode_ = mode;
    if (mode != EntryMode::Closed) Tag = int(mode);
    applyState();
}

// Must run after every change of mode, field text, EntryId or brigade rows, since the enabled
// state is computed, not stored.
void EntryDialog::applyState() {
    const EntryStage now = stage();
    for (const EnabledWhen &row : enabledWhen_) {
        const bool on = row.in(mode_).has(now);
        for (QWidget *w : row.controls) w->setEnabled(on);
    }
}

// Openers ----------------------------------------------------------------------------

void EntryDialog::useRequisitionLists() {
    // Closed first: the view and a correction swap in per-entry queries, and setSql is applied to
    // closed datasets here.
    v_mnf_requisition.close();
    v_mnf_requisition_item.close();
    v_mnf_requisition.setSql(kRequisitions);
    v_mnf_requisition_item.setSql(kRequisitionLines);
}

// Clears the fields, reopens the lists with no line shown, and sets EntryId to 0 before setMode so
// stage() starts at Nothing.
void EntryDialog::prepareToAdd(const JournalState &journal) {
    journal_ = journal;
    dateEdit->setDate(journal.day);
    workerEdit->clear();
    operationEdit->clear();
    quantityEdit->clear();
    defectsEdit->setText(QStringLiteral("0"));
    hoursEdit->setText(QStringLiteral("0"));
    useRequisitionLists();
    setWindowTitle(QStringLiteral("Заведение новой позиции"));
    // Add mode gives the operation picker no current operation, so this id is not used until an
    // entry is loaded.
    openedOperId_ = 0;
    v_mnf_requisition.open();
    v_mnf_requisition_item.setFilter(kNoLines);
    v_mnf_requisition_item.setFiltered(true);
    v_mnf_requisition_item.open();
    // Materials of entry 0, read before the entry has an id.
    smena_gds_use.close();
    smena_gds_use.setParam(QStringLiteral("id_smena"), 0);
    smena_gds_use.open();
    requisitionList->setKeyValue(0);
    lineList->setKeyValue(0);
    entryNumberLabel->clear();
    EntryId = 0;
    // Closed so brigadeWaits is false and the brigade controls stay off until the first save opens
    // it.
    fio_smena_gds.close();
    setMode(EntryMode::Add);
    // Every new entry starts at "Заявка", wherever the last use of the dialog ended.
    requisitionList->setFocus(Qt::OtherFocusReason);
}

// Copies one journal row into the fields and the ids that saveEntry later reads; EntryId is set
// before the callers reopen materials and brigade with it.
void EntryDialog::loadEntry(const platform::Dataset &j) {
    auto text = [&j](const char *name) { return j.field(QLatin1String(name)).asString().trimmed(); };
    Price = j.field(QStringLiteral("cena")).asDouble();
    // Marks the price as the stored one; choosing an operation sets it false, and saveEntry
    // receives the pair.
    PriceIsStored = true;
    EntryId = j.field(QStringLiteral("id")).asInt64();
    showPrice();
    dateEdit->setDate(j.field(QStringLiteral("data")).asDate());
    workerEdit->setText(text("fio"));
    // Caption as "marka; vid; stage text", the form in which operations show here.
    operationEdit->setText(text("marka") + QStringLiteral("; ") + text("vid") + QStringLiteral("; ") +
                           db::stageText(j.field(QStringLiteral("naimen")).asInt()));
    quantityEdit->setText(text("kol_vo"));
    defectsEdit->setText(text("brak"));
    WorkerId = j.field(QStringLiteral("w_id")).asInt64();
    ProductId = j.field(QStringLiteral("i_id")).asInt64();
    OperId = j.field(QStringLiteral("o_id")).asInt64();
    ProductStage = j.field(QStringLiteral("naimen")).asInt();
    // Kept so chooseOperation can tell the picker which operation the loaded entry has.
    openedOperId_ = OperId;
    hoursEdit->setText(QString::number(j.field(QStringLiteral("time")).asInt()));
}

// Refuses a missing row, a row whose ok field reads "ok", and, with a message, a correction.
bool EntryDialog::prepareToEdit(const JournalState &journal) {
    platform::Dataset &j = dm_.journalQuery(journal.shift);
    if (j.isEmpty() || j.field(QStringLiteral("ok")).asString() == QLatin1String("ok")) return false;
    if (!j.field(QStringLiteral("corr_of")).isNull()) {
        platform::errorBox(QStringLiteral("Корректировка не изменяется: удалите её и заведите заново"));
        return false;
    }
    journal_ = journal;
    useRequisitionLists();
    setWindowTitle(QStringLiteral("Изменение данных о позиции"));
    // Before the lists, since loadEntry sets the EntryId that materials and the brigade use below.
    loadEntry(j);

    const platform::FieldValue requisition = j.field(QStringLiteral("id_doc"));
    const platform::FieldValue line = j.field(QStringLiteral("id_doc_item"));
    // With no requisition the line list stays narrowed to kNoLines; otherwise it is narrowed to
    // that requisition and the requisition shown.
    if (requisition.isNull()) {
        v_mnf_requisition_item.setFilter(kNoLines);
    } else {
        v_mnf_requisition_item.setFilter(lineFilter(requisition.asInt64()));
        requisitionList->setKeyValue(requisition.asInt64());
    }
    v_mnf_requisition_item.setFiltered(true);
    v_mnf_requisition_item.open();
    // Set after the filtered lines open so the key is found in them.
    if (!line.isNull()) lineList->setKeyValue(line.asInt64());
    v_mnf_requisition.open();

    reopenMaterials();
    entryNumberLabel->setText(QString::number(EntryId));
    // No brigade in edit mode, unless one was left behind by a division that failed: it
    // can be divided now.
    fio_smena_gds.close();
    fio_smena_gds.setParam(QStringLiteral("s_id"), EntryId);
    fio_smena_gds.open();
    if (!brigadeWaits()) fio_smena_gds.close();
    setMode(EntryMode::Edit);
    return true;
}

// Returns false when the journal row is missing; otherwise loads it read-only with the entry's own
// requisition and line.
bool EntryDialog::prepareToView(const JournalState &journal) {
    platform::Dataset &j = dm_.journalQuery(journal.shift);
    if (j.isEmpty()) return false;
    // Set before loading so every control is already off while the fields fill.
    setMode(EntryMode::View); // locked while the entry is read
    try {
        journal_ = journal;
        setWindowTitle(QStringLiteral("Просмотр данных о позиции"));
        loadEntry(j);
        v_mnf_requisition.close();
        v_mnf_requisition_item.close();
        // Reads the entry's requisition by its id rather than from the open lists; no row leaves
        // the list with a null key.
        v_mnf_requisition.setSql(kEntryRequisition);
        v_mnf_requisition.setParam(QStringLiteral("id"), EntryId);
        v_mnf_requisition.open();
        v_mnf_requisition.first();
        requisitionList->setKeyValue(v_mnf_requisition.isEmpty() ? QVariant() : v_mnf_requisition.field(QStringLiteral("id")).value());
        v_mnf_requisition_item.setSql(kEntryLine);
        v_mnf_requisition_item.setParam(QStringLiteral("id"), EntryId);
        v_mnf_requisition_item.open();
        v_mnf_requisition_item.first();
        lineList->setKeyValue(v_mnf_requisition_item.isEmpty() ? QVariant()
                                                               : v_mnf_requisition_item.field(QStringLiteral("id")).value());
        reopenMaterials();
        entryNumberLabel->setText(QString::number(EntryId));
    } catch (...) {
        setMode(EntryMode::Closed);
        throw;
    }
    // Recomputes the stage now that EntryId and the texts are loaded.
    applyState();
    return true;
}

// Only for an entry whose ok field reads "ok", that is not itself a correction, and whose month
// db::monthClosed reports closed; otherwise returns false with no message.
bool EntryDialog::prepareToCorrect(const JournalState &journal) {
    platform::Dataset &j = dm_.journalQuery(journal.shift);
    if (j.isEmpty() || j.field(QStringLiteral("ok")).asString() != QLatin1String("ok") ||
        !j.field(QStringLiteral("corr_of")).isNull() || !db::monthClosed(dm_, j.field(QStringLiteral("data")).asDate()))
        return false;
    journal_ = journal;
    loadEntry(j);
    // The original's id moves to CorrectionOf and EntryId becomes 0, so stage() treats the
    // correction as unsaved until recordCorrection inserts it.
    CorrectionOf = EntryId;
    EntryId = 0;
    // Built before the date is replaced, so the title carries the original's date.
    setWindowTitle(QStringLiteral("Корректировка позиции № %1 от %2")
                       .arg(CorrectionOf)
                       .arg(platform::formatDate(dateEdit->date())));
    dateEdit->setDate(platform::Clock::today());
    // Quantity and defects now hold differences from the original, starting at zero.
    quantityEdit->setText(QStringLiteral("0"));
    defectsEdit->setText(QStringLiteral("0"));
    hoursEdit->setText(QStringLiteral("0"));
    // Lets a minus sign be typed for a negative difference; done() turns it off.
    quantityKeys_->setSigned(true);
    defectsKeys_->setSigned(true);
    // The original's requisition and line, as the view shows them.
    v_mnf_requisition.close();
    v_mnf_requisition_item.close();
    v_mnf_requisition.setSql(kEntryRequisition);
    v_mnf_requisition.setParam(QStringLiteral("id"), CorrectionOf);
    v_mnf_requisition.open();
    v_mnf_requisition.first();
    requisitionList->setKeyValue(v_mnf_requisition.isEmpty() ? QVariant() : v_mnf_requisition.field(QStringLiteral("id")).value());
    v_mnf_requisition_item.setSql(kEntryLine);
    v_mnf_requisition_item.setParam(QStringLiteral("id"), CorrectionOf);
    v_mnf_requisition_item.open();
    v_mnf_requisition_item.first();
    lineList->setKeyValue(v_mnf_requisition_item.isEmpty() ? QVariant()
                                                           : v_mnf_requisition_item.field(QStringLiteral("id")).value());
    reopenMaterials();
    // After the lists and fields are filled, so the stage computed by setMode sees their texts.
    setMode(EntryMode::Correction);
    entryNumberLabel->setText(QStringLiteral("корр. к № %1").arg(CorrectionOf));
    // Closed so brigadeWaits stays false; a correction has no brigade.
    fio_smena_gds.close();
    quantityEdit->setFocus();
    quantityEdit->selectAll();
    return true;
}

// Returns true, after telling the user, when the month of day is closed; the message shows it as
// MM.yyyy.
bool EntryDialog::refuseClosedMonth(const QDate &day) {
    if (!db::monthClosed(dm_, day)) return false;
    platform::errorBox(QStringLiteral("Месяц %1 закрыт: позиции в нём не заводятся и не изменяются")
                           .arg(day.toString(QStringLiteral("MM.yyyy"))));
    return true;
}

void EntryDialog::recordCorrection() {
    if (EntryId != 0) return; // saved: what remains are its materials
    // A difference of pieces, defects or both; e.g. pieces -2 and defects 0 is accepted, both 0 is
    // refused.
    const double pieces = platform::toDouble(quantityEdit->text());
    const int defects = platform::toInt(defectsEdit->text());
    if (pieces == 0 && defects == 0) {
        platform::errorBox(QStringLiteral("В корректировке нет разницы: укажите, на сколько меняются кол-во или брак"));
        return;
    }
    // The typed date is checked, not the original's.
    if (refuseClosedMonth(dateEdit->date())) return;
    // The correction's id becomes EntryId, so stage() turns Saved, the fields lock and the
    // materials open for it.
    EntryId = addCorrection(dm_, {.original = CorrectionOf,
                                  .day = dateEdit->date(),
                                  .shift = journal_.shift,
                                  .pieces = pieces,
                                  .defects = defects});
    entryNumberLabel->setText(QStringLiteral("%1, корр. к № %2").arg(EntryId).arg(CorrectionOf));
    reopenMaterials();
    applyState();
}

// The cascade --------------------------------------------------------------------------

void EntryDialog::requisitionChosen() {
    // Filtering is switched off while the filter text changes and on again so the new filter is
    // applied.
    v_mnf_requisition_item.setFiltered(false);
    // Empty requisition text narrows the lines to kNoLines, otherwise to the chosen requisition.
    const bool shown = !requisitionList->text().isEmpty();
    v_mnf_requisition_item.setFilter(shown ? lineFilter(keyOf(requisitionList)) : kNoLines);
    v_mnf_requisition_item.setFiltered(true);
    // Everything below the requisition in the cascade is cleared, ids as well as texts, so stage()
    // falls back to Requisition or Nothing.
    lineList->setKeyValue(0);
    operationEdit->clear();
    workerEdit->clear();
    OperId = PersonId = WorkerId = 0;
    applyState();
}

void EntryDialog::lineChosen() {
    // Quantity, hours and defects are kept; only the worker and the operation depend on the line.
    operationEdit->clear();
    workerEdit->clear();
    OperId = PersonId = WorkerId = 0;
    applyState();
}

// A cancelled pick changes nothing; a pick with no worker keeps the old worker but still clears
// the operation.
void EntryDialog::chooseWorker() {
    platform::guarded([this] {
        const catalogs::WorkerChoice choice = workerPicker->pick();
        if (!choice.chosen) return;
        if (choice.worker) {
            workerEdit->setText(choice.worker->fio);
            WorkerId = choice.worker->workerId;
            PersonId = choice.worker->personId;
        }
        operationEdit->clear();
        OperId = 0;
        // Closes the workers dataset once the picker has been used.
        dm_.Workers.close();
        applyState();
    });
}

void EntryDialog::chooseOperation() {
    platform::guarded([this] {
        // Only the operations of the chosen line's product; none without a requisition.
        std::optional<qint64> lineProduct;
        // A requisition or a line is shown, so the picker is narrowed to one product number.
        if (!requisitionList->text().trimmed().isEmpty() || !lineList->text().isEmpty()) {
            bool ok = false;
            // From the current line row's s_gds_mc; no row or a text that is not a number gives
            // product 0, e.g. " 1234 " gives 1234.
            const qint64 product = v_mnf_requisition_item.isEmpty()
                                       ? 0
                                       : v_mnf_requisition_item.field(QStringLiteral("s_gds_mc")).asString().trimmed().toLongLong(&ok);
            lineProduct = ok ? product : 0;
        }
        // Add mode gives no current operation; the other modes give the operation the entry was
        // loaded with.
        const std::optional<qint64> positionOn = mode_ == EntryMode::Add ? std::nullopt : std::optional<qint64>(openedOperId_);
        if (const auto op = operationsWindow->pick(lineProduct, positionOn)) {
            ProductId = op->productId;
            OperId = op->operId;
            ProductStage = op->stage;
            Price = op->price;
            PriceIsStored = false;
            operationEdit->setText(op->caption);
        }
        // Runs even when the pick is cancelled, so the price and an empty quantity ("0") are
        // refreshed either way.
        showPrice();
        fillEmpty(quantityEdit);
        applyState();
    });
}

void EntryDialog::showPrice() {
    // Rounded to four decimals, e.g. 12.345678 becomes 123456.78, rounds to 123457, shown as
    // 12.3457.
    priceEdit->setText(platform::formatNumber(std::round(Price * 10000) / 10000));
}

// Saving ----------------------------------------------------------------------------

void EntryDialog::recordEntry() {
    platform::guarded([this] {
        // Correction mode saves through recordCorrection and its own checks.
        if (Tag == 4) {
            recordCorrection();
            return;
        }
        // Any empty field among the five, or either list, stops the save with one message.
        for (QLineEdit *e : {workerEdit, operationEdit, quantityEdit, defectsEdit, hoursEdit}) {
            if (e->text().trimmed().isEmpty() || lineList->text().isEmpty() || requisitionList->text().isEmpty()) {
                platform::errorBox(kAllFieldsRequired);
                return;
            }
        }
        // What was typed or pasted is read as numbers; what is not a number stops here.
        const double quantity = platform::toDouble(quantityEdit->text());
        // The cap is the current line row's f_qty and applies only when positive: required 50
        // refuses quantity 60, required 0 sets no cap.
        const double required = v_mnf_requisition_item.isEmpty() ? 0 : v_mnf_requisition_item.field(QStringLiteral("f_qty")).asDouble();
        if (quantity > required && required > 0) {
            platform::errorBox(QStringLiteral("Количество изделий не может быть больше требуемого!"));
            return;
        }
        if (quantity > db::kMaxPieces) {
            platform::errorBox(QStringLiteral("Количество не может быть больше 1 000 000!"));
            return;
        }
        const int defects = platform::toInt(defectsEdit->text());
        const int hours = platform::toInt(hoursEdit->text());
        // Compared with the quantity as a double, e.g. quantity 5.5 refuses 6 defects.
        if (defects > quantity) {
            platform::errorBox(QStringLiteral("Брак не может быть больше количества!"));
            return;
        }
        if (defects > db::kMaxDefects) {
            platform::errorBox(QStringLiteral("Брак не может быть больше 32 767!"));
            return;
        }
        if (hours > kMostHours) {
            platform::errorBox(QStringLiteral("Время не может быть больше 24 часов!"));
            return;
        }
        // Checked after the fields, so a closed month is reported only for otherwise valid input.
        if (refuseClosedMonth(dateEdit->date())) return;

        EntryFields f;
        f.workerId = WorkerId;
        f.productId = ProductId;
        f.operId = OperId;
        // Price together with PriceIsStored, which tells whether it came from the saved row or
        // from a newly chosen operation.
        f.price = {Price, PriceIsStored};
        f.quantity = quantity;
        f.defects = defects;
        f.hours = hours;
        f.date = dateEdit->date();
        f.shift = journal_.shift;
        f.weekend = journal_.weekend;
        f.requisitionId = keyOf(requisitionList);
        f.lineId = keyOf(lineList);
        // Only an unsaved entry in add mode inserts; edit passes its EntryId to update.
        const bool inserting = mode_ == EntryMode::Add && EntryId == 0;
        const SaveResult saved = saveEntry(dm_, inserting ? 0 : EntryId, f);
        // The row is gone: nothing is updated here and the dialog stays as it was.
        if (saved.outcome == SaveOutcome::Gone) {
            platform::rowGoneBox();
            return;
        }

        EntryId = saved.entryId;
        entryNumberLabel->setText(QString::number(EntryId));
        // A new entry gets its materials and brigade for its new id; the brigade then holds only
        // the entry's worker, so stage() is Saved.
        if (inserting) {
            reopenMaterials();
            fio_smena_gds.close();
            fio_smena_gds.setParam(QStringLiteral("s_id"), EntryId);
            fio_smena_gds.open();
        }
        applyState();
    });
}

void EntryDialog::exitDialog() {
    // reject() goes through the overridden done(), which does the rest of the cleanup.
    smena_gds_use.close();
    reject();
}

// Runs on every close path and leaves the dialog as the constructor did, closed mode and unsigned
// keys included, before QDialog::done.
void EntryDialog::done(int result) {
    v_mnf_requisition.close();
    v_mnf_requisition_item.setFilter(kNoLines);
    v_mnf_requisition_item.setFiltered(true);
    v_mnf_requisition_item.close();
    fio_smena_gds.close();
    fio_smena_gds.setParam(QStringLiteral("s_id"), -1);
    CorrectionOf = 0;
    quantityKeys_->setSigned(false);
    defectsKeys_->setSigned(false);
    setMode(EntryMode::Closed);
    QDialog::done(result);
}

// Materials and brigade -----------------------------------------------------------------

void EntryDialog::reopenMaterials() {
    smena_gds_use.close();
    // Uses EntryId as it is now, 0 before the first save of a new entry.
    smena_gds_use.setParam(QStringLiteral("id_smena"), EntryId);
    smena_gds_use.open();
}

void EntryDialog::reopenBrigade() {
    // Keeps the s_id set by the opener or the save and only reads the rows again.
    fio_smena_gds.close();
    fio_smena_gds.open();
}

void EntryDialog::recordMaterial() {
    platform::guarded([this] {
        // The material window receives the entry, its product and the quantity text; afterwards
        // materials and brigade are read again.
        materialWindow->recordFor(EntryId, ProductId, quantityEdit->text());
        smena_gds_use.close();
        smena_gds_use.open();
        reopenBrigade();
    });
}

void EntryDialog::removeMaterial() {
    platform::guarded([this] {
        // Nothing to delete without an open, non-empty list.
        if (!smena_gds_use.isOpen() || smena_gds_use.isEmpty()) return;
        deleteMaterial(dm_, smena_gds_use.field(QStringLiteral("id")).asInt64());
        // The row number is kept and restored after the reload while rows remain, so the cursor
        // stays near the deleted row.
        const int recNo = smena_gds_use.recNo();
        smena_gds_use.close();
        smena_gds_use.open();
        if (!smena_gds_use.isEmpty() && recNo >= 1) smena_gds_use.setRecNo(recNo);
    });
}

void EntryDialog::addMember() {
    platform::guarded([this] {
        const catalogs::WorkerChoice choice = workerPicker->pick();
        // A cancelled pick and a pick with no worker both leave no member to add.
        const std::optional<catalogs::PickedWorker> member = choice.chosen ? choice.worker : std::nullopt;
        // The member is also kept in the worker fields, which the saved entry no longer
        // reads ("Запись" stays disabled); the worker box is left empty whatever the
        // picker did.
        if (member) {
            WorkerId = member->workerId;
            PersonId = member->personId;
        }
        // Cleared in every case, as the comment above says.
        workerEdit->clear();
        dm_.Workers.close();
        if (!member) return;
        // Closed during the insert and reopened after it, whether or not the insert raised
        // DbError.
        fio_smena_gds.close();
        try {
            addBrigadeMember(dm_, EntryId, member->personId);
        } catch (const platform::DbError &) {
            platform::errorBox(kCannotSave);
        }
        fio_smena_gds.open();
        // Two or more brigade rows make stage() Dividing, which the add column also allows.
        applyState();
    });
}

// Returns true once setParticipation has been called; input outside the kLowestParticipation to
// kHighestParticipation range, or not read as a number with two decimals, shows
// kParticipationRange and returns false.
bool EntryDialog::storeParticipation(qint64 rowId, const QString &typed) {
    bool stored = false;
    platform::guarded([&] {
        const std::optional<double> participation =
            platform::boundedDecimal(typed, kLowestParticipation, kHighestParticipation, 2);
        if (!participation) {
            platform::errorBox(kParticipationRange);
            return;
        }
        // A false result from setParticipation shows the row-gone box.
        if (!setParticipation(dm_, EntryId, rowId, *participation)) platform::rowGoneBox();
        stored = true;
    });
    return stored;
}

void EntryDialog::removeMember() {
    platform::guarded([this] {
        if (!fio_smena_gds.isOpen() || fio_smena_gds.isEmpty()) return;
        const qint64 row = fio_smena_gds.field(QStringLiteral("id")).asInt64();
        // Row id 0 is the entry's own worker from kBrigade's first branch and stays.
        if (row == 0) {
            platform::errorBox(kEntryWorkerStays);
            return;
        }
        const int recNo = fio_smena_gds.recNo();
        try {
            removeBrigadeMember(dm_, row);
        } catch (const platform::DbError &) {
            platform::errorBox(kCannotSave);
        }
        reopenBrigade();
        // Back to the same row number while rows remain; applyState may then drop the stage from
        // Dividing to Saved when only the worker is left.
        if (!fio_smena_gds.isEmpty() && recNo >= 1) fio_smena_gds.setRecNo(recNo);
        applyState();
    });
}

// A division that fails writes nothing: the dialog stays open with its brigade, says why
// as every other action does (a lock wait, a lost connection, a refusal), and "Сохранить"
// can be pressed again.
void EntryDialog::divideAmongBrigade() {
    try {
        // Only platform::DbError is caught here; success closes the dialog through close().
        divideEntry(dm_, EntryId);
    } catch (const platform::DbError &e) {
        platform::showRefusal(e);
        platform::guarded([this] {
            const int recNo = fio_smena_gds.recNo();
            // The brigade is read again and the cursor put back, so the grid shows what the
            // database still holds.
            reopenBrigade();
            if (!fio_smena_gds.isEmpty() && recNo >= 1) fio_smena_gds.setRecNo(recNo);
        });
        applyState();
        return;
    }
    close();
}

// Boxes ------------------------------------------------------------------------------

void EntryDialog::fillEmpty(QLineEdit *edit) {
    // An empty box becomes "0", so the required-field check passes and the number reads as zero.
    if (edit->text().isEmpty()) edit->setText(QStringLiteral("0"));
}

// Receives events of the dialog and of every child from the constructor; only the three cases
// below are handled, the rest passes on.
bool EntryDialog::eventFilter(QObject *watched, QEvent *e) {
    switch (e->type()) {
    case QEvent::MouseButtonRelease:
        // A left-button release on either read-only edit opens its picker, since the edits take no
        // tab stop.
        if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            if (watched == workerEdit) chooseWorker();
            if (watched == operationEdit) chooseOperation();
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        // Focus lost to another window or a popup, or while the dialog is hidden, is ignored, so
        // opening the calendar or a drop-down leaves the box unchanged.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible()) break;
        if (watched == quantityEdit || watched == defectsEdit) fillEmpty(static_cast<QLineEdit *>(watched));
        if (watched == hoursEdit) {
            fillEmpty(hoursEdit);
            // platform::toInt runs only so that hours that are not a number are reported inside
            // platform::guarded when the box is left.
            platform::guarded([this] { platform::toInt(hoursEdit->text()); });
        }
        break;
    }
    case QEvent::Wheel: {
        // The wheel steps the focused requisition or line list, down to the next row and up to the
        // previous one; e.g. one notch down, dy -120, gives step(1). The event is consumed even
        // when the list is disabled.
        auto *list = qobject_cast<platform::LookupList *>(focusWidget());
        if (list == requisitionList || list == lineList) {
            if (list->isEnabled() && list->isVisible()) {
                const int dy = static_cast<QWheelEvent *>(e)->angleDelta().y();
                if (dy != 0) list->step(dy < 0 ? 1 : -1);
            }
            return true;
        }
        // A list without the focus is not turned by a wheel that merely passes over it.
        if (qobject_cast<platform::LookupList *>(watched)) return true;
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace journal
