#pragma once

#include "platform/data/dataset.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QPainter;
class QProgressBar;
class QPushButton;
class QStyleOptionViewItem;
class QTabWidget;
class QModelIndex;

namespace platform {
class DataGrid;
class DatasetModel;
struct GridColumn;
} // namespace platform

namespace db {
class DataModule;
}

namespace reports {

// A day column of the timesheet grids for the month shown.
struct DayColumn {
    bool weekend = false;     // a day off by the production calendar: text and title red
    bool beyondMonth = false; // the month has no such day: read-only, values invisible, title silver
};

// How a day cell that is not the selected cell is drawn.
struct CellLook {
    enum class Text { Normal, Red, Silver, Invisible };
    Text text = Text::Normal; // Invisible: the colour of the cell's background
    bool bold = false;
    bool filled = false;      // background RGB(192,220,192)
};
// A day cell holding value in a column: 0 silver (red on a weekend, invisible beyond the
// month's end), 8 bold, above 8 bold on light green, anything else as its column.
CellLook dayCellLook(int value, const DayColumn &column);

// The time timesheet (TForm19): the month's hours of every worker per shift, one tab per
// shift, with the rebuild of the month from the entries, the printed timesheet and the
// spreadsheet export.
class TimesheetWindow : public QDialog {
    Q_OBJECT
public:
    explicit TimesheetWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // The opener's steps before showing: the month and the year of the journal's date
    // (added to the year list when it is not there), then the load.
    void prepareFor(const QDate &journalDate);
    // The opener's step after the window closed: the three shift views are closed.
    void closeViews();

    // Month (1 … 12) and year chosen in the boxes.
    int month() const;
    int year() const;
    const DayColumn &dayColumn(int day) const { return days_[size_t(day - 1)]; }

    QTabWidget *pages;
    platform::DataGrid *shiftGrids[3];
    // First tab.
    QPushButton *rebuildButton;
    QProgressBar *progressBar;
    QPushButton *excelButton;
    // Bottom strip.
    QPushButton *printButton;
    QComboBox *monthBox, *yearBox;
    QPushButton *refreshButton, *exitButton;

private:
    db::DataModule &dm_;

public:
    // The month's timesheet of all shifts, read by the printed timesheet and the
    // spreadsheet export; open only while one of them runs.
    platform::Dataset H_Tabel;

    // The printed timesheet: prepares the report over the open H_Tabel with the period
    // caption ("Март 2021 г.") and shows its preview until the user closes it; the
    // window's own report (reports::timesheetReport) unless replaced.
    std::function<void(platform::Dataset &H_Tabel, const QString &period)> showTimesheet;
    // The spreadsheet export of the open H_Tabel; the window's own export unless replaced.
    std::function<void(platform::Dataset &H_Tabel)> exportTimesheet;

public slots:
    // Month or year chosen: the three shifts of that month, the day columns coloured.
    void loadMonth();
    // "Обновить": the three shift views read again.
    void reloadViews();
    // "Перестроить": the month re-derived from the entries, the bar moving day by day.
    void rebuild();
    // "Печать".
    void printTimesheet();
    // "Excel".
    void exportToSpreadsheet();
    // The window became the active one.
    void activate();

protected:
    void showEvent(QShowEvent *e) override;

private:
    QWidget *buildShiftPages();
    QLayout *buildRebuildRow(QWidget *page);
    QLayout *buildBottomStrip();
    platform::Dataset &shiftView(int shift) const;
    void openViews();
    // Marks the month's days: beyond its end, and the days off of the production calendar
    // (read from the database unless readCalendar is false: then no day is red).
    void colourDays(bool readCalendar = true);
    // The export of the open H_Tabel into a new workbook, the caption of "Excel" showing
    // its progress.
    void writeWorkbook(platform::Dataset &q);
    // Opens H_Tabel for the chosen month, hands it to step and closes it again.
    void withAllShifts(const std::function<void()> &step);
    bool drawCell(QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i, const platform::GridColumn &c);

    std::array<DayColumn, 31> days_{};
    platform::DatasetModel *sources_[3] = {};
};

} // namespace reports
