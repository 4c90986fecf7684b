/*
 * Edits two tables in one dialog. The first is the calendar days of a chosen year: holidays, and
 * weekend days made working, each with a note. The second is the dated surcharge factors by kind.
 * Each table has its own dataset, days and factors, shown in a grid, and moving the current row
 * copies that row into the edit controls below through dayRowChosen and factorRowChosen.
 * prepareFor must run before the window is shown: it sets whether editing is allowed, sets the
 * year and reads both lists. Each save or delete goes through calendar_actions and is followed by
 * a re-read that puts the cursor on the affected row.
 */
#include "catalogs/production_calendar_window.h"

#include "catalogs/calendar_actions.h"
#include "db/data_module.h"
#include "platform/data/bounded_decimal.h"
#include "platform/data/field_value.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/numeric_key_filter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace catalogs {

namespace form = platform::form;

namespace {

// The year parameter bounds the range at both ends. The ISO day of week runs 1 for Monday to 7 for
// Sunday and indexes the 1-based array, so 2024-01-01, a Monday, gets the first name. kind is the
// display text of day_off.
const QString kDaysOfYear = QStringLiteral(
    "select id, day, (array['понедельник', 'вторник', 'среда', 'четверг', 'пятница', 'суббота', "
    "'воскресенье'])[extract(isodow from day)::int] as weekday, "
    "case when day_off then 'Праздник' else 'Рабочий день' end as kind, day_off, note "
    "from accounts_dep.prod_calendar where day between make_date(:year, 1, 1) and make_date(:year, 12, 31) "
    "order by day");
// first_of_kind is true on the earliest valid_from of each kind, and deleteFactor relies on it.
// Rows come ordered weekend, third shift, then the others, each by date.
const QString kFactors = QStringLiteral(
    "select id, kind, case kind when 'weekend' then 'Выходной и праздник' when 'shift3' then 'Третья смена' "
    "when 'overtime' then 'Переработка' else kind end as caption, valid_from, factor, "
    "valid_from = min(valid_from) over (partition by kind) as first_of_kind "
    "from accounts_dep.surcharge "
    "order by case kind when 'weekend' then 1 when 'shift3' then 2 else 3 end, valid_from");

// Their order in dayKindBox matters: index 0 means day_off true, index 1 a working day.
const QString kHoliday = QStringLiteral("Праздник");
const QString kWorkingDay = QStringLiteral("Рабочий день");
const int kNoteLength = 128;

// Surcharge factors: from 1 to 9,99 with two decimals.
constexpr double kLowestFactor = 1.0;
constexpr double kHighestFactor = 9.99;

} // namespace

// days and factors are separate datasets with their own SQL, built on dm.ADO_DB.
ProductionCalendarWindow::ProductionCalendarWindow(db::DataModule &dm, QWidget *parent)
    : ActivatedDialog(parent), days(dm.ADO_DB, QStringLiteral("prod_calendar")),
      factors(dm.ADO_DB, QStringLiteral("surcharge")), dm_(dm) {
    form::window(this, QStringLiteral("TForm26"), QStringLiteral("Производственный календарь"));
    days.setSql(kDaysOfYear);
    factors.setSql(kFactors);

    exitButton = form::button(this, QStringLiteral("Button5"), QStringLiteral("Выход"), 75);
    form::cancelsWith(this, exitButton);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *root = form::rootColumn(this, 6, 6);
    // The days group gets three parts of the height and the factors group two.
    root->addWidget(buildDays(), 3);
    root->addWidget(buildFactors(), 2);
    root->addLayout(form::buttonRow({}, {exitButton}));
    form::tabOrder({yearBox, daysGrid, dayEdit, dayKindBox, noteEdit, saveDayButton, deleteDayButton, factorsGrid,
                    surchargeBox, fromEdit, factorEdit, saveFactorButton, deleteFactorButton, exitButton});
    resize(620, 600);
}

QWidget *ProductionCalendarWindow::buildDays() {
    auto *box = form::named<QGroupBox>(this, QStringLiteral("GroupBox1"),
                                       QStringLiteral("Праздники и перенесённые рабочие дни"));
    QLabel *yearLabel = nullptr;
    yearBox = form::labelled<QSpinBox>(box, QStringLiteral("Label1"), QStringLiteral("Год"), QStringLiteral("SpinYear"),
                                       &yearLabel);
    yearBox->setRange(2000, 2100);
    yearBox->setKeyboardTracking(false); // a year typed digit by digit is read once, when it is whole
    // Any accepted change of year re-reads the days. prepareFor blocks this signal so it can read
    // them itself.
    connect(yearBox, &QSpinBox::valueChanged, this, &ProductionCalendarWindow::yearChosen);

    daysGrid = form::named<platform::DataGrid>(box, QStringLiteral("DBGrid1"));
    form::accessibleName(daysGrid, QStringLiteral("Дни календаря"));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    daysSource_ = new platform::DatasetModel(&days,
                                             {{QStringLiteral("day"), QStringLiteral("Дата"), 80, left},
                                              {QStringLiteral("weekday"), QStringLiteral("День недели"), 95, left},
                                              {QStringLiteral("kind"), QStringLiteral("Вид дня"), 95, left},
                                              {QStringLiteral("note"), QStringLiteral("Примечание"), 300, left}},
                                             this);
    daysGrid->setDataSource(daysSource_);
    // Each move of the days cursor refills the date, kind and note editors.
    connect(&days, &platform::Dataset::currentChanged, this, &ProductionCalendarWindow::dayRowChosen);

    QLabel *dayLabel = nullptr, *kindLabel = nullptr, *noteLabel = nullptr;
    dayEdit = form::labelled<QDateEdit>(box, QStringLiteral("Label2"), QStringLiteral("Дата"), QStringLiteral("DateDay"),
                                        &dayLabel);
    dayEdit->setCalendarPopup(true);
    dayEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dayEdit->setDateRange(QDate(2000, 1, 1), QDate(2100, 12, 31));
    dayKindBox = form::labelled<QComboBox>(box, QStringLiteral("Label3"), QStringLiteral("Вид дня"),
                                           QStringLiteral("CBKind"), &kindLabel);
    dayKindBox->addItems({kHoliday, kWorkingDay});
    noteEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label4"), QStringLiteral("Примечание"),
                                         QStringLiteral("EditNote"), &noteLabel);
    noteEdit->setMaxLength(kNoteLength);
    saveDayButton = form::button(box, QStringLiteral("Button1"), QStringLiteral("Записать"), 75);
    deleteDayButton = form::button(box, QStringLiteral("Button2"), QStringLiteral("Удалить"), 75);
    connect(saveDayButton, &QPushButton::clicked, this, &ProductionCalendarWindow::saveDay);
    connect(deleteDayButton, &QPushButton::clicked, this, &ProductionCalendarWindow::deleteDay);
    // Enter in the note records the day.
    connect(noteEdit, &QLineEdit::returnPressed, saveDayButton, &QPushButton::click);

    auto *l = new QVBoxLayout(box);
    l->addLayout(form::row({yearLabel, yearBox, form::Stretch{}}, 6));
    l->addWidget(daysGrid, 1);
    l->addLayout(form::row({dayLabel, dayEdit, 8, kindLabel, dayKindBox, 8, noteLabel, noteEdit}, 4));
    l->addLayout(form::buttonRow({saveDayButton, deleteDayButton}));
    return box;
}

QWidget *ProductionCalendarWindow::buildFactors() {
    auto *box = form::named<QGroupBox>(this, QStringLiteral("GroupBox2"), QStringLiteral("Коэффициенты доплат"));
    factorsGrid = form::named<platform::DataGrid>(box, QStringLiteral("DBGrid2"));
    form::accessibleName(factorsGrid, QStringLiteral("Коэффициенты доплат"));
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    factorsSource_ = new platform::DatasetModel(&factors,
                                                {{QStringLiteral("caption"), QStringLiteral("Доплата"), 160, left},
                                                 {QStringLiteral("valid_from"), QStringLiteral("Действует с"), 90, left},
                                                 {QStringLiteral("factor"), QStringLiteral("Коэффициент"), 90,
                                                  Qt::AlignRight | Qt::AlignVCenter}},
                                                this);
    factorsGrid->setDataSource(factorsSource_);
    connect(&factors, &platform::Dataset::currentChanged, this, &ProductionCalendarWindow::factorRowChosen);

    QLabel *kindLabel = nullptr, *fromLabel = nullptr, *factorLabel = nullptr;
    surchargeBox = form::labelled<QComboBox>(box, QStringLiteral("Label5"), QStringLiteral("Доплата"),
                                             QStringLiteral("CBSurcharge"), &kindLabel);
    // Each item carries its kind code as data. factorRowChosen selects by that data, not by the
    // caption.
    for (const QString &kind : {kWeekendSurcharge, kThirdShiftSurcharge, kOvertimeSurcharge})
        surchargeBox->addItem(surchargeCaption(kind), kind);
    fromEdit = form::labelled<QDateEdit>(box, QStringLiteral("Label6"), QStringLiteral("Действует с"),
                                         QStringLiteral("DateFrom"), &fromLabel);
    fromEdit->setCalendarPopup(true);
    fromEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    fromEdit->setDateRange(QDate(2000, 1, 1), QDate(2100, 12, 31));
    factorEdit = form::labelled<QLineEdit>(box, QStringLiteral("Label7"), QStringLiteral("Коэффициент"),
                                           QStringLiteral("EditFactor"), &factorLabel);
    // Only the length and the keys are limited here; saveFactor checks the range and the decimals.
    factorEdit->setMaxLength(5);
    platform::allowNumericKeys(factorEdit);
    saveFactorButton = form::button(box, QStringLiteral("Button3"), QStringLiteral("Записать"), 75);
    deleteFactorButton = form::button(box, QStringLiteral("Button4"), QStringLiteral("Удалить"), 75);
    connect(saveFactorButton, &QPushButton::clicked, this, &ProductionCalendarWindow::saveFactor);
    connect(deleteFactorButton, &QPushButton::clicked, this, &ProductionCalendarWindow::deleteFactor);
    connect(factorEdit, &QLineEdit::returnPressed, saveFactorButton, &QPushButton::click);

    auto *l = new QVBoxLayout(box);
    l->addWidget(factorsGrid, 1);
    l->addLayout(form::row({kindLabel, surchargeBox, 8, fromLabel, fromEdit, 8, factorLabel, factorEdit, form::Stretch{}}, 4));
    l->addLayout(form::buttonRow({saveFactorButton, deleteFactorButton}));
    return box;
}

// editable enables or disables every editor and button except the year box and the grids. The save
// and delete handlers also check editable_.
void ProductionCalendarWindow::prepareFor(const QDate &journalDate, bool editable) {
    editable_ = editable;
    for (QWidget *w : std::initializer_list<QWidget *>{dayEdit, dayKindBox, noteEdit, saveDayButton, deleteDayButton,
                                                       surchargeBox, fromEdit, factorEdit, saveFactorButton,
                                                       deleteFactorButton})
        w->setEnabled(editable);
    {
        // Blocked so that yearChosen does not read the days a second time, without a position; the
        // read below places the cursor on journalDate.
        const QSignalBlocker quiet(yearBox);
        yearBox->setValue(journalDate.year());
    }
    rereadDays(journalDate);
    rereadFactors();
    // dayRowChosen returns early on an empty year, so the editors are filled here with the journal
    // date and an empty note.
    if (days.isEmpty()) {
        dayEdit->setDate(journalDate);
        noteEdit->clear();
    }
    daysGrid->setFocus();
}

void ProductionCalendarWindow::yearChosen() {
    platform::guarded([this] { rereadDays(); });
}

// With an invalid day, the call without a date, the cursor stays where opening the list left it.
// dayRowChosen then fills the editors from whichever row is current.
void ProductionCalendarWindow::rereadDays(const QDate &day) {
    days.close();
    days.setParam(QStringLiteral("year"), yearBox->value());
    days.open();
    if (day.isValid()) days.locate(QStringLiteral("day"), day);
    dayRowChosen();
}

void ProductionCalendarWindow::rereadFactors(const QString &kind, const QDate &from) {
    factors.close();
    factors.open();
    // With an empty kind the loop stops at once on the first row. Otherwise it walks until kind
    // and date both match. Example: saving "shift3" from 01.03 stops on that row.
    for (factors.first(); !kind.isEmpty() && !factors.eof(); factors.next())
        if (factors.field(QStringLiteral("kind")).asString() == kind &&
            factors.field(QStringLiteral("valid_from")).asDate() == from)
            break;
    // No match leaves the cursor past the end, so it goes back to the first row.
    if (factors.eof()) factors.first();
    factorRowChosen();
}

void ProductionCalendarWindow::dayRowChosen() {
    if (!days.isOpen() || days.isEmpty()) return;
    dayEdit->setDate(days.field(QStringLiteral("day")).asDate());
    // day_off true selects index 0 ("Праздник"), false index 1 ("Рабочий день").
    dayKindBox->setCurrentIndex(days.field(QStringLiteral("day_off")).value().toBool() ? 0 : 1);
    noteEdit->setText(days.field(QStringLiteral("note")).asString());
}

void ProductionCalendarWindow::factorRowChosen() {
    if (!factors.isOpen() || factors.isEmpty()) return;
    // A kind that is not in the box gives index -1, which leaves the box with no selection.
    surchargeBox->setCurrentIndex(surchargeBox->findData(factors.field(QStringLiteral("kind")).asString()));
    fromEdit->setDate(factors.field(QStringLiteral("valid_from")).asDate());
    factorEdit->setText(platform::formatNumber(factors.field(QStringLiteral("factor")).asDouble()));
}

void ProductionCalendarWindow::saveDay() {
    platform::guarded([this] {
        if (!editable_) return;
        const QDate day = dayEdit->date();
        const bool dayOff = dayKindBox->currentIndex() == 0;
        // dayOfWeek runs 1 for Monday to 7 for Sunday, so only Saturday (6) and Sunday (7) can be
        // marked working. A holiday may fall on any day; a Wednesday marked working is refused.
        if (!dayOff && day.dayOfWeek() < Qt::Saturday) {
            platform::errorBox(QStringLiteral("Рабочим днём можно отметить только субботу или воскресенье: "
                                              "остальные дни недели и так рабочие."));
            dayEdit->setFocus();
            return;
        }
        saveCalendarDay(dm_, day, dayOff, noteEdit->text());
        // A date outside the shown year switches the year quietly, so the re-read lists that year
        // and lands on the saved day.
        if (day.year() != yearBox->value()) {
            const QSignalBlocker quiet(yearBox);
            yearBox->setValue(day.year());
        }
        rereadDays(day);
    });
}

void ProductionCalendarWindow::deleteDay() {
    platform::guarded([this] {
        if (!editable_ || !days.isOpen() || days.isEmpty()) return;
        const QDate day = days.field(QStringLiteral("day")).asDate();
        if (!platform::questionBox(QStringLiteral("Удалить из календаря день %1?").arg(platform::formatDate(day)),
                                   QStringLiteral("Удаление")))
            return;
        deleteCalendarDay(dm_, days.field(QStringLiteral("id")).asInt64());
        // The position is kept so the cursor stays near the deleted row. Example: deleting row 10
        // of 10 leaves 9 rows, and min(10, 9) puts the cursor on the new last row.
        const int recNo = days.recNo();
        rereadDays();
        if (!days.isEmpty()) days.setRecNo(std::min(recNo, days.recordCount()));
    });
}

void ProductionCalendarWindow::saveFactor() {
    platform::guarded([this] {
        if (!editable_) return;
        // An empty result means the text is not a number from 1 to 9,99 with at most two decimals.
        // The text is then selected so it can be retyped.
        const std::optional<double> factor =
            platform::boundedDecimal(factorEdit->text(), kLowestFactor, kHighestFactor, 2);
        if (!factor) {
            platform::errorBox(QStringLiteral("Коэффициент доплаты — число от 1 до 9,99 с двумя знаками после запятой."));
            factorEdit->setFocus();
            factorEdit->selectAll();
            return;
        }
        const QString kind = surchargeBox->currentData().toString();
        const QDate from = fromEdit->date();
        // The re-read puts the cursor on the row just written, found by kind and start date.
        saveSurcharge(dm_, kind, from, *factor);
        rereadFactors(kind, from);
    });
}

void ProductionCalendarWindow::deleteFactor() {
    platform::guarded([this] {
        if (!editable_ || !factors.isOpen() || factors.isEmpty()) return;
        // The earliest factor of each kind cannot be deleted, only changed, so every kind keeps a
        // factor from its first date.
        if (factors.field(QStringLiteral("first_of_kind")).value().toBool()) {
            platform::errorBox(QStringLiteral("Первый коэффициент доплаты удалить нельзя: он действует с первого дня "
                                              "учёта. Его можно изменить."));
            return;
        }
        const QString caption = factors.field(QStringLiteral("caption")).asString();
        const QDate from = factors.field(QStringLiteral("valid_from")).asDate();
        if (!platform::questionBox(
                QStringLiteral("Удалить коэффициент доплаты «%1» с %2?").arg(caption, platform::formatDate(from)),
                QStringLiteral("Удаление")))
            return;
        // A false result means the row was already gone. The list is re-read either way and lands
        // on the first row.
        if (!deleteSurcharge(dm_, factors.field(QStringLiteral("id")).asInt64())) platform::rowGoneBox();
        rereadFactors();
    });
}

} // namespace catalogs
