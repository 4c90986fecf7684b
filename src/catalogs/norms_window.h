#pragma once

#include "catalogs/norms_grid.h"
#include "platform/data/dataset.h"

#include "platform/widgets/activated_dialog.h"

class QPushButton;

namespace db {
class DataModule;
}

namespace catalogs {

// The norms of one operation (TForm22, "Норматив"): its price tiers by quota, edited in
// place. A value is stored as soon as its cell is left; a new row gets the operation.
class NormsWindow : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit NormsWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // Reads the norms of the operation and shows them modally.
    void showFor(qint64 operId);

    // The operation's norms (id, o_id, norma, price, prize), by quota.
    platform::Dataset norm;
    // Whether the grid's current row is a new one, not stored yet.
    bool IsNewRow = false;

    NormsGrid *grid;
    QPushButton *deleteButton; // "Удалить"
    QPushButton *saveButton;   // "Сохранить"

public slots:
    void deleteNorm();
    void saveNorms();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    std::optional<NormsModel::Stored> storeCell(const NormsModel::Row &row, NormColumn column, const QString &text);
    // Re-reads the norms and stays on the norm keep (and the column the grid is in).
    void reread(qint64 keep);
    // Re-reads after a stored value once no cell is being edited.
    void rereadWhenIdle();
    qint64 currentNormId() const;
    void updateNewRowFlag();

    db::DataModule &dm_;
    NormsModel *model_;
    qint64 operId_ = 0;
    bool rereadPending_ = false;
    qint64 lastStored_ = 0;
};

} // namespace catalogs
