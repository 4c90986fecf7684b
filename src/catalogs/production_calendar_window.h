#pragma once

#include "platform/data/dataset.h"
#include "platform/widgets/activated_dialog.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class DataGrid;
class DatasetModel;
} // namespace platform

namespace db {
class DataModule;
}

namespace catalogs {

// The production calendar (TForm26, "Производственный календарь"), opened from the
// journal's menu "Справочники" → "Внеурочное": the days of a year that differ from the
// week's rhythm (holidays paid as days off, weekend days moved to be worked) and the
// surcharge factors of the collective agreement with the dates they hold from. The
// economist and the service account keep them; everybody else reads them.
class ProductionCalendarWindow : public platform::ActivatedDialog {
    Q_OBJECT
public:
    explicit ProductionCalendarWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // The opener's step before showing: the year of the journal's date, read-only unless
    // editable. Reads the calendar and the factors.
    void prepareFor(const QDate &journalDate, bool editable);
    bool editable() const { return editable_; }

    // The days of the year shown (id, day, weekday, kind, day_off, note) and every factor
    // (id, kind, caption, valid_from, factor), by kind and date.
    platform::Dataset days;
    platform::Dataset factors;

    // Days of the calendar.
    QSpinBox *yearBox;
    platform::DataGrid *daysGrid;
    QDateEdit *dayEdit;
    QComboBox *dayKindBox; // "Праздник", "Рабочий день"
    QLineEdit *noteEdit;
    QPushButton *saveDayButton;   // "Записать"
    QPushButton *deleteDayButton; // "Удалить"
    // Surcharge factors.
    platform::DataGrid *factorsGrid;
    QComboBox *surchargeBox; // "Выходной и праздник", "Третья смена", "Переработка"
    QDateEdit *fromEdit;
    QLineEdit *factorEdit;
    QPushButton *saveFactorButton;   // "Записать"
    QPushButton *deleteFactorButton; // "Удалить"
    QPushButton *exitButton;         // "Выход"

public slots:
    void yearChosen();
    void saveDay();
    void deleteDay();
    void saveFactor();
    void deleteFactor();

private:
    QWidget *buildDays();
    QWidget *buildFactors();
    // Re-reads the days of the year shown and stands on day (the first row when absent).
    void rereadDays(const QDate &day = {});
    // Re-reads the factors and stands on the factor of kind from date (the first row when absent).
    void rereadFactors(const QString &kind = {}, const QDate &from = {});
    // The fields below a grid take its current row.
    void dayRowChosen();
    void factorRowChosen();

    db::DataModule &dm_;
    platform::DatasetModel *daysSource_;
    platform::DatasetModel *factorsSource_;
    bool editable_ = false;
};

} // namespace catalogs
