/*
 * Shows a month's working hours for three shifts, each in its own grid over one of the data
 * module's views, filtered by month (mnth) and year (yea). The opener calls prepareFor, which
 * picks the month and year without triggering loadMonth, colours the day columns from the calendar
 * and opens the views. Colouring state lives in days_, which is shared by reference with each
 * ShiftSource for the header titles and read by drawCell for the cells. Rebuild, print and export
 * work on the selected month. Print and export open H_Tabel, which holds all shifts, only for as
 * long as their step runs. A month-changed notice closes the views.
 */
#include "reports/timesheet_window.h"

#include "db/calendar.h"
#include "db/closed_months.h"
#include "db/data_module.h"
#include "db/statements.h"
#include "platform/data/afterwards.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/input_block.h"
#include "platform/widgets/report_preview.h"
#include "reports/exports.h"
#include "timesheet/month_notice.h"
#include "timesheet/month_rebuild.h"
#include "timesheet/statements.h"
#include "reports/report_layouts.h"
#include "reports/report_statements.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>

namespace reports {

namespace form = platform::form;

namespace {

const QColor kRed(255, 0, 0);
const QColor kSilver(192, 192, 192);
const QColor kLongDay(192, 220, 192);    // a day above 8 hours
const QColor kTotalColumn(225, 228, 255); // "Итого"
// The first year in the year list.
constexpr int kFirstYear = 2007;

// The day a column shows (1 … 31), 0 for fio and summ. Column 0 is fio, 1 … 31 the days.
int dayOfColumn(int column) { return column >= 1 && column <= 31 ? column : 0; }

// Builds 33 columns: fio, then d1 … d31 at 20 pixels each, then summ. The day of column n is n, as
// dayOfColumn expects.
std::vector<platform::GridColumn> shiftColumns() {
    std::vector<platform::GridColumn> cols;
    cols.push_back({QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), 208, Qt::AlignLeft | Qt::AlignVCenter, true});
    for (int day = 1; day <= 31; ++day)
        cols.push_back({QStringLiteral("d%1").arg(day), QString::number(day), 20, Qt::AlignCenter, true});
    cols.push_back({QStringLiteral("summ"), QStringLiteral("Итого"), 47, Qt::AlignRight | Qt::AlignVCenter, true});
    return cols;
}

// A shift view as a grid's data source, with the day titles coloured for the month shown.
class ShiftSource : public platform::DatasetModel {
public:
    // days_ refers to the window's array, so each call sees its current values. After recolouring,
    // the titles only need daysChanged to be redrawn.
    ShiftSource(platform::Dataset *ds, const std::array<DayColumn, 31> &days, QObject *parent)
        : DatasetModel(ds, shiftColumns(), parent), days_(days) {}

    // A day beyond the month shows a silver title even if it would also count as a weekend. Every
    // other role and orientation falls through to the base model.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::ForegroundRole) {
            if (const int day = dayOfColumn(section)) {
                const DayColumn &c = days_[size_t(day - 1)];
                if (c.beyondMonth) return QBrush(kSilver);
                if (c.weekend) return QBrush(kRed);
            }
        }
        return DatasetModel::headerData(section, o, role);
    }
    // Covers every column, so the view repaints all titles after the month changes.
    void daysChanged() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

private:
    const std::array<DayColumn, 31> &days_;
};

} // namespace

// The base text colour depends only on the column. The hours then adjust it. A 0 is silver on a
// weekday, stays red on a weekend and stays invisible beyond the month. An 8 is bold, red on a
// weekend and normal otherwise. More than 8 is bold on a kLongDay fill, with the base colour kept.
// For example, 10 on a weekday gives normal bold text on a green-grey fill. Values 1 … 7 and
// negative values keep the base look.
CellLook dayCellLook(int value, const DayColumn &column) {
    CellLook look;
    look.text = column.beyondMonth ? CellLook::Text::Invisible
                : column.weekend   ? CellLook::Text::Red
                                   : CellLook::Text::Normal;
    if (value == 0) {
        if (column.beyondMonth)
            look.text = CellLook::Text::Invisible;
        else if (!column.weekend)
            look.text = CellLook::Text::Silver;
    } else if (value == 8) {
        look.bold = true;
        look.text = column.weekend ? CellLook::Text::Red : CellLook::Text::Normal;
    } else if (value > 8) {
        look.bold = true;
        look.filled = true;
    }
    return look;
}

// H_Tabel belongs to this window. The three shift views belong to the data module; this
// constructor only sets their statements.
TimesheetWindow::TimesheetWindow(db::DataModule &dm, QWidget *parent)
    : QDialog(parent), dm_(dm), H_Tabel(dm.ADO_DB, QStringLiteral("H_Tabel")) {
    form::window(this, QStringLiteral("TForm19"), QStringLiteral("Табель по времени"), form::Frame::FixedDialogWithMenu);
    H_Tabel.setSql(timesheet::hTabelQuery());
    for (int shift = 1; shift <= 3; ++shift) shiftView(shift).setSql(timesheet::hTabelShiftQuery(shift));
    // Whatever changed a month, the shifts are read afresh when next shown.
    connect(&timesheet::monthNotice(), &timesheet::MonthNotice::monthChanged, this, [this] { closeViews(); });
    // Both defaults can be replaced. Print and export call them only when they are set.
    exportTimesheet = [this](platform::Dataset &q) { writeWorkbook(q); };
    showTimesheet = [this](platform::Dataset &q, const QString &period) {
        platform::previewReport(timesheetReport(period), q, this);
    };

    auto *root = form::rootColumn(this);
    root->addWidget(buildShiftPages(), 1);
    root->addLayout(buildBottomStrip());
    form::cancelsWith(this, exitButton);
    form::tabOrder({pages, shiftGrids[0], rebuildButton, excelButton, printButton, monthBox, yearBox, refreshButton,
                    exitButton});
    // The days are coloured by the calendar when a month is chosen (prepareFor).
    colourDays(false);
    // Client area 946 x 577.
    setFixedSize(946, 577);
}

QWidget *TimesheetWindow::buildShiftPages() {
    pages = form::named<QTabWidget>(this, QStringLiteral("PageControl1"));
    // This array and shiftView must map shift numbers to the same data module views.
    platform::Dataset *views[] = {&dm_.H_Tabel_1, &dm_.H_Tabel_2, &dm_.H_Tabel_3};
    for (int shift = 1; shift <= 3; ++shift) {
        auto *page = form::named<QWidget>(pages, QStringLiteral("TabSheet%1").arg(shift));
        auto *grid = form::named<platform::DataGrid>(page, QStringLiteral("DBGrid%1").arg(shift));
        form::accessibleName(grid, QStringLiteral("Табель смены №%1").arg(shift));
        // Day columns are 20 pixels wide, narrower than a header section would be by default.
        grid->horizontalHeader()->setMinimumSectionSize(12);
        // Passes days_ by reference, so the window's array must outlive the source.
        auto *source = new ShiftSource(views[shift - 1], days_, this);
        source->setObjectName(QStringLiteral("DataSource%1").arg(shift));
        sources_[shift - 1] = source;
        grid->setDataSource(source);
        // When drawCell returns false, the grid draws the cell itself.
        grid->setDrawCell([this](QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i,
                                 const platform::GridColumn &c) { return drawCell(p, o, i, c); });
        shiftGrids[shift - 1] = grid;

        auto *layout = form::rootColumn(page, 2, 4);
        layout->addWidget(grid, 1);
        // Only the first shift's page carries the rebuild button, the progress bar and the Excel
        // button.
        if (shift == 1) layout->addLayout(buildRebuildRow(page));
        pages->addTab(page, QStringLiteral("Смена №%1").arg(shift));
    }
    pages->setCurrentIndex(0);
    return pages;
}

QLayout *TimesheetWindow::buildRebuildRow(QWidget *page) {
    rebuildButton = form::button(page, QStringLiteral("Button1"), QStringLiteral("Перестроить"), 100);
    progressBar = form::named<QProgressBar>(page, QStringLiteral("PB"));
    // This range is a placeholder; rebuild resets it to the length of the month being rebuilt.
    progressBar->setRange(1, 31);
    progressBar->setValue(1);
    progressBar->setTextVisible(false);
    progressBar->hide();
    // The bar takes its place even while hidden, so the buttons never move.
    QSizePolicy keep = progressBar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progressBar->setSizePolicy(keep);
    excelButton = form::button(page, QStringLiteral("Button2"), QStringLiteral("Excel"), 140);
    connect(rebuildButton, &QPushButton::clicked, this, &TimesheetWindow::rebuild);
    connect(excelButton, &QPushButton::clicked, this, &TimesheetWindow::exportToSpreadsheet);
    return form::row({rebuildButton, 8, progressBar, 8, excelButton});
}

QLayout *TimesheetWindow::buildBottomStrip() {
    printButton = form::button(this, QStringLiteral("Button6"), QStringLiteral("Печать"), 90);
    monthBox = form::named<QComboBox>(this, QStringLiteral("ComboBox1"));
    form::accessibleName(monthBox, QStringLiteral("Месяц"));
    // Item index m − 1 holds month m, which month() relies on.
    for (int m = 1; m <= 12; ++m) monthBox->addItem(monthName(m));
    monthBox->setCurrentIndex(0);
    monthBox->setMinimumWidth(110);
    yearBox = form::named<QComboBox>(this, QStringLiteral("ComboBox2"));
    form::accessibleName(yearBox, QStringLiteral("Год"));
    // Today's year and the next are always in the list.
    for (int y = kFirstYear; y <= platform::Clock::today().year() + 1; ++y) yearBox->addItem(QString::number(y));
    yearBox->setMinimumWidth(70);
    refreshButton = form::button(this, QStringLiteral("Button5"), QStringLiteral("Обновить"), 90);
    exitButton = form::button(this, QStringLiteral("Button4"), QStringLiteral("Выход"), 90);

    connect(printButton, &QPushButton::clicked, this, &TimesheetWindow::printTimesheet);
    // Changing either box reloads the month. prepareFor blocks these signals while it sets both
    // boxes.
    connect(monthBox, &QComboBox::currentIndexChanged, this, &TimesheetWindow::loadMonth);
    connect(yearBox, &QComboBox::currentIndexChanged, this, &TimesheetWindow::loadMonth);
    connect(refreshButton, &QPushButton::clicked, this, &TimesheetWindow::reloadViews);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    return form::row({printButton, form::Stretch{}, monthBox, yearBox, refreshButton, form::Stretch{}, exitButton});
}

int TimesheetWindow::month() const { return monthBox->currentIndex() + 1; }

// Reads the year from the displayed text, since a year inserted by prepareFor makes the list's
// indices unrelated to years.
int TimesheetWindow::year() const { return platform::toInt(yearBox->currentText()); }

// Any shift other than 2 or 3 gives the first view.
platform::Dataset &TimesheetWindow::shiftView(int shift) const {
    return shift == 2 ? dm_.H_Tabel_2 : shift == 3 ? dm_.H_Tabel_3 : dm_.H_Tabel_1;
}

void TimesheetWindow::prepareFor(const QDate &journalDate) {
    {
        // Without the blockers, setting the month and then the year would each call loadMonth, the
        // first time with only half the period set. With them, the period is loaded once, below.
        const QSignalBlocker quietMonth(monthBox), quietYear(yearBox);
        monthBox->setCurrentIndex(journalDate.month() - 1);
        const int wanted = journalDate.year();
        int index = yearBox->findText(QString::number(wanted));
        // The list is kept in ascending order. A year below kFirstYear goes first, and one beyond
        // the last item is appended.
        if (index < 0) {
            // A year outside the list joins it in its place, so the year is always chosen.
            index = 0;
            while (index < yearBox->count() && platform::toInt(yearBox->itemText(index)) < wanted) ++index;
            yearBox->insertItem(index, QString::number(wanted));
        }
        yearBox->setCurrentIndex(index);
    }
    colourDays();
    openViews();
}

void TimesheetWindow::closeViews() {
    for (int shift = 1; shift <= 3; ++shift) shiftView(shift).close();
}

void TimesheetWindow::openViews() {
    const int m = month(), y = year();
    // A month closed for payroll is not rebuilt.
    const bool closed = db::monthClosed(dm_, QDate(y, m, 1));
    rebuildButton->setEnabled(!closed);
    rebuildButton->setToolTip(closed ? QStringLiteral("Месяц закрыт") : QString());
    for (int shift = 1; shift <= 3; ++shift) {
        platform::Dataset &view = shiftView(shift);
        // Each view must be closed before its parameters change; reopening it reads the rows for
        // the new month.
        view.close();
        view.setParam(QStringLiteral("mnth"), m);
        view.setParam(QStringLiteral("yea"), y);
        view.open();
    }
}

void TimesheetWindow::colourDays(bool readCalendar) {
    const QDate first(year(), month(), 1);
    const int days = first.daysInMonth();
    // Without the calendar (readCalendar false), the set is empty and no column is marked as a
    // weekend. The range runs from the first to the last day of the month.
    const QSet<QDate> off = readCalendar ? db::daysOff(dm_, first, first.addDays(days - 1)) : QSet<QDate>{};
    for (int day = 1; day <= 31; ++day) {
        DayColumn &c = days_[size_t(day - 1)];
        // February in a non-leap year has 28 days, so columns 29 to 31 are marked beyondMonth.
        c.beyondMonth = day > days;
        c.weekend = !c.beyondMonth && off.contains(first.addDays(day - 1));
    }
    for (platform::DatasetModel *source : sources_) static_cast<ShiftSource *>(source)->daysChanged();
    // Headers are refreshed through daysChanged, but the cell colours come from drawCell, so the
    // viewports must be repainted too.
    for (platform::DataGrid *grid : shiftGrids) grid->viewport()->update();
}

void TimesheetWindow::loadMonth() {
    platform::guarded([this] {
        // Hourglass is scoped to the lambda, so the wait cursor lasts only for the reload.
        platform::Hourglass hourglass;
        colourDays();
        openViews();
    });
}

void TimesheetWindow::reloadViews() {
    platform::guarded([this] {
        platform::Hourglass hourglass;
        openViews();
    });
}

void TimesheetWindow::rebuild() {
    platform::guarded([this] {
        const int m = month(), y = year();
        // The views are closed before the month's rows are rebuilt and reopened afterwards by
        // reloadViews.
        closeViews();
        // For example, a 30-day month gives a range of 1 … 30, so the bar is full when the last
        // day is reported.
        progressBar->setRange(1, QDate(y, m, 1).daysInMonth());
        progressBar->setValue(1);
        progressBar->show();
        // The bar is hidden when the lambda ends, whether the rebuild finishes or throws.
        platform::Afterwards hideBar([this] { progressBar->hide(); });
        platform::Hourglass hourglass;
        timesheet::rebuildMonth(dm_, m, y, [this](int day, int) {
            progressBar->setValue(day);
            // repaint() paints at once, so the bar moves while the rebuild runs without returning
            // to the event loop.
            progressBar->repaint();
        });
    });
    // What the database now holds for the month: rebuilt, or as it was when the rebuild failed.
    reloadViews();
}

void TimesheetWindow::withAllShifts(const std::function<void()> &step) {
    // As with the report queries, H_Tabel is closed when this returns, even if opening it or step
    // throws.
    platform::Afterwards closer([this] { H_Tabel.close(); });
    H_Tabel.close();
    H_Tabel.setParam(QStringLiteral("mnth"), month());
    H_Tabel.setParam(QStringLiteral("yea"), year());
    H_Tabel.open();
    step();
}

void TimesheetWindow::printTimesheet() {
    bool previewed = false;
    platform::guarded([&] {
        // The caption is the month's name, a space, the year and " г.".
        const QString period = monthBox->currentText() + u' ' + yearBox->currentText() + QStringLiteral(" г.");
        withAllShifts([&] {
            if (!showTimesheet) return;
            showTimesheet(H_Tabel, period);
            // Set only after the preview returns without throwing, so a failed print does not
            // reset the Excel caption.
            previewed = true;
        });
    });
    // Back from the preview: the window is the active one again.
    if (previewed) activate();
}

void TimesheetWindow::exportToSpreadsheet() {
    platform::guarded([this] {
        withAllShifts([this] {
            if (exportTimesheet) exportTimesheet(H_Tabel);
        });
    });
}

// Named with the month and year only, without " г.". Progress captions replace the Excel button's
// text until activate resets it.
void TimesheetWindow::writeWorkbook(platform::Dataset &q) {
    // The window repaints its progress while the export runs; its buttons, Esc and the
    // close box wait for the end (their input is dropped, not kept).
    platform::InputBlock block(this);
    reports::exportTimesheet(q, monthBox->currentText() + u' ' + QString::number(year()),
                    [this](const QString &caption) { excelButton->setText(caption); });
}

// Clears any progress caption left by an earlier export.
void TimesheetWindow::activate() { excelButton->setText(QStringLiteral("Excel")); }

void TimesheetWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Only shows made by the program reset the caption. Shows coming from the window system leave
    // it as it is.
    if (!e->spontaneous()) activate();
}

bool TimesheetWindow::drawCell(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index,
                               const platform::GridColumn &column) {
    const bool selected = opt.state & QStyle::State_Selected;
    QStyleOptionViewItem o = opt;
    // The total column is bold, and its fill is dropped when selected so that the selection colour
    // shows.
    if (column.field == QLatin1String("summ")) {
        o.font.setBold(true);
        if (!selected) o.backgroundBrush = kTotalColumn;
    } else if (const int day = dayOfColumn(index.column())) {
        // The selected cell is drawn as the grid draws it.
        if (selected) return false;
        const auto *source = static_cast<const platform::DatasetModel *>(index.model());
        // The raw value is used rather than the displayed text. A value that is not a number
        // counts as 0.
        const CellLook look = dayCellLook(source->rawValue(index).toInt(), dayColumn(day));
        switch (look.text) {
        case CellLook::Text::Normal:
            break;
        case CellLook::Text::Red:
            o.palette.setColor(QPalette::Text, kRed);
            break;
        case CellLook::Text::Silver:
            o.palette.setColor(QPalette::Text, kSilver);
            break;
        case CellLook::Text::Invisible:
            // Drawing the text in the base colour hides it while the cell stays selectable.
            o.palette.setColor(QPalette::Text, o.palette.color(QPalette::Base));
            break;
        }
        o.font.setBold(look.bold);
        if (look.filled) o.backgroundBrush = kLongDay;
    } else {
        return false;
    }
    const QWidget *w = o.widget;
    // Falls back to the application's style when the option names no widget.
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    return true;
}

} // namespace reports
