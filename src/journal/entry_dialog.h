#pragma once

#include "platform/data/dataset.h"

#include <QDate>
#include <QDialog>

#include <cstdint>
#include <vector>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class NumericKeyFilter;
class DataGrid;
class DatasetModel;
class LookupList;
} // namespace platform

namespace db {
class DataModule;
}

namespace catalogs {
class OperationsWindow;
class WorkerPicker;
} // namespace catalogs

namespace journal {

class MaterialWindow;

// What the entry dialog takes from the journal when it is opened: the shift shown (its
// journal query is the journal dataset), the journal's date and its weekend box.
struct JournalState {
    int shift = 1;
    QDate day;
    bool weekend = false;
};

// What the entry dialog is doing: hidden between uses, or opened to add, edit or view an
// entry. The numbers are the ones Tag shows to its readers.
enum class EntryMode { Closed = 0, Add = 1, Edit = 2, View = 3, Correction = 4 };

// How far the entry has come, derived from what has been chosen: the requisition, its
// line, the worker and the operation are chosen in this order; saved once the entry has a
// row in the database; dividing while it has a brigade that is not divided yet (members
// added, or left behind by a division that failed).
enum class EntryStage : std::uint8_t { Nothing, Requisition, Line, Worker, Operation, Saved, Dividing };

// A set of stages, for the table of enabled controls.
struct EntryStages {
    std::uint8_t bits = 0;
    bool has(EntryStage s) const { return bits & (1u << int(s)); }
    static EntryStages never() { return {}; }
    static EntryStages always() { return between(EntryStage::Nothing, EntryStage::Dividing); }
    static EntryStages from(EntryStage first) { return between(first, EntryStage::Dividing); }
    static EntryStages upTo(EntryStage last) { return between(EntryStage::Nothing, last); }
    static EntryStages only(EntryStage s) { return between(s, s); }
    static EntryStages between(EntryStage first, EntryStage last) {
        EntryStages out;
        for (int s = int(first); s <= int(last); ++s) out.bits |= std::uint8_t(1u << s);
        return out;
    }
};

// One row of the table: the controls it governs and the stages at which they are enabled
// in each mode.
struct EnabledWhen {
    std::vector<QWidget *> controls;
    EntryStages closed, add, edit, view, correction;
    EntryStages in(EntryMode mode) const;
};

// The entry dialog (TForm11): one shift entry, added, edited or shown. The requisition,
// its line, the worker and the operation are chosen in this order, and each choice clears
// what depends on it. After the first save of a new entry its fields are locked and the
// entry is completed with the materials it consumed and the brigade it is divided among.
//
// Which controls are enabled follows from the mode and the stage alone, by the table that
// the constructor builds (enabledWhen_); applyState() is the one place that enables or
// disables a control.
//
// Created once at start-up and hidden between uses: the text of a box that an opener
// does not set keeps the value it had at the end of the last use.
class EntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit EntryDialog(db::DataModule &dm, QWidget *parent = nullptr);

    EntryMode mode() const { return mode_; }
    EntryStage stage() const;
    // Brigade members wait for a division that failed: the entry, opened again, can divide them.
    bool brigadeWaits() const;

    // The openers' steps before the dialog is shown. The journal shows it and re-reads
    // its query afterwards. Edit: false (and nothing done) when the journal is empty or
    // its current entry has been accepted. View: false when the journal is empty.
    void prepareToAdd(const JournalState &journal);
    bool prepareToEdit(const JournalState &journal);
    bool prepareToView(const JournalState &journal);
    // Correction (Tag 4): a correction of the journal's current entry, accepted and of a
    // closed month. The original's worker, operation and price are copied and locked; the
    // differences of pieces and defects are signed; the hours stay 0; the date is today's,
    // and it must be in an open month. False (nothing done) for any other entry.
    bool prepareToCorrect(const JournalState &journal);

    int Tag = 0;           // the mode's number as the last opener set it: 1 add, 2 edit, 3 view
    qint64 WorkerId = 0;   // w_id of the entry; once saved, of the brigade member added last
    qint64 PersonId = 0;   // person (p_id) chosen last in the worker picker, for the entry or the brigade
    qint64 ProductId = 0;  // i_id
    qint64 OperId = 0;     // o_id
    int ProductStage = 0;  // naimen of the chosen operation
    qint64 EntryId = 0;    // the entry's id; 0 until a new entry is saved
    qint64 CorrectionOf = 0; // the entry a correction puts right (Tag 4)
    // The price the entry is saved at: the chosen operation's price (the save applies the
    // weekend and shift factors), or, until an operation is chosen anew, the price stored
    // with an edited entry (factors included, written as it is).
    double Price = 0;
    bool PriceIsStored = false;

    platform::Dataset v_mnf_requisition;
    platform::Dataset v_mnf_requisition_item;
    platform::Dataset smena_gds_use;  // materials of the entry (parameter id_smena)
    platform::Dataset fio_smena_gds;  // brigade of the entry (parameter s_id)

    // Windows the dialog opens (set at start-up).
    catalogs::WorkerPicker *workerPicker = nullptr;
    catalogs::OperationsWindow *operationsWindow = nullptr;
    MaterialWindow *materialWindow = nullptr;

    // The entry.
    QGroupBox *entryBox;                  // GroupBox1 "Закрыто мастером"
    platform::LookupList *requisitionList; // LCB_id_doc "Заявка"
    platform::LookupList *lineList;        // LCB_id_doc_item "Строка"
    QLineEdit *workerEdit;                 // Edit1 "ФИО"
    QPushButton *workerButton;             // Button3 "..."
    QLineEdit *operationEdit;              // Edit2 "Операция"
    QPushButton *operationButton;          // Button4 "..."
    QLineEdit *quantityEdit;               // Edit3 "Кол-во"
    QLineEdit *hoursEdit;                  // Edit6 "Время"
    QDateEdit *dateEdit;                   // DTimeP "Дата"
    QLineEdit *defectsEdit;                // Edit4 "Брак"
    QLineEdit *priceEdit;                  // Edit8 "Цена"
    QLabel *entryNumberLabel;              // Label10
    QPushButton *saveButton;               // Button1 "Запись"
    QPushButton *exitButton;               // Button2 "Выход"
    // Materials.
    QLabel *materialsLabel;                // Label15
    platform::DataGrid *materialsGrid;     // DBGrid1
    QPushButton *addMaterialButton;        // Button5 "Добавить"
    QPushButton *deleteMaterialButton;     // Button6 "Удалить"
    // Brigade.
    QLabel *brigadeLabel;                  // Label6 "Бригада"
    platform::DataGrid *brigadeGrid;       // DBGrid2
    QPushButton *addMemberButton;          // Button7 "Добавить"
    QPushButton *removeMemberButton;       // Button8 "Удалить"
    QPushButton *divideButton;             // Button9 "Сохранить"

public slots:
    // The selection cascade.
    void requisitionChosen();
    void lineChosen();
    void chooseWorker();
    void chooseOperation();
    // "Запись".
    void recordEntry();
    // "Выход".
    void exitDialog();
    // Materials and brigade.
    void recordMaterial();
    void removeMaterial();
    void addMember();
    void removeMember();
    void divideAmongBrigade();

    // Every closing of the dialog, however it closes.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void setMode(EntryMode mode);
    void applyState();
    void buildStateTable();
    QWidget *buildEntryBox();
    QLayout *buildSaveRow();
    QLayout *buildMaterials();
    QLayout *buildBrigade();
    void useRequisitionLists();
    void loadEntry(const platform::Dataset &journal);
    void reopenMaterials();
    void reopenBrigade();
    // Stores a participation typed in the brigade grid; false when it was refused.
    bool storeParticipation(qint64 rowId, const QString &typed);
    void showPrice();
    void fillEmpty(QLineEdit *edit);
    // "Запись" of a correction.
    void recordCorrection();
    // Refuses, with its message, a date in a closed month.
    bool refuseClosedMonth(const QDate &day);

    db::DataModule &dm_;
    EntryMode mode_ = EntryMode::Closed;
    std::vector<EnabledWhen> enabledWhen_;
    JournalState journal_;
    qint64 openedOperId_ = 0; // the operation of the entry the dialog was opened on
    platform::DatasetModel *materialsSource_;
    platform::DatasetModel *brigadeSource_;
    platform::NumericKeyFilter *quantityKeys_;
    platform::NumericKeyFilter *defectsKeys_;
};

} // namespace journal
