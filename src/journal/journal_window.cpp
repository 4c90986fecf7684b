/*
 * Builds and runs the journal dialog. A top row holds shift buttons, a date box, a weekend box and
 * a closed-month sign; below it sit a grid of the chosen shift's entries, a row of action buttons
 * and a catalogs/reports menu. Each of the four shift queries has its own grid model, so choosing
 * a shift only swaps the grid's model. reopenAll closes and reopens all four queries together,
 * then recomputes MonthClosed and re-enables buttons through applyMonthState. applyLogin sets the
 * role flags that applyMonthState combines with the closed month, and showing the window,
 * returning from a child window or confirming a date all end in reopenAll.
 */
#include "journal/journal_window.h"

#include "db/calendar.h"
#include "db/closed_months.h"
#include "db/data_module.h"
#include "platform/data/dataset.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/data_grid.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace journal {

namespace form = platform::form;

namespace {

// Used both for the chosen shift button's face and for accepted marks in the "ok" column.
const QColor kGreen(0, 128, 0); // 0x8000
// Used for the checked weekend box and for every mark in the "ok" column that is not an
// acceptance.
const QColor kRed(255, 0, 0);   // 255

// Background colour and caption weight of a shift button or the weekend box (no
// colour: the standard button face).
void paintButton(QWidget *w, const QColor *background, bool bold) {
    // A null background falls back to the application palette's button colour, so passing nullptr
    // restores the plain look.
    const QColor face = background ? *background : QApplication::palette().color(QPalette::Button);
    // The selector is the widget's own class name, for example "QRadioButton { ... }". This makes
    // the sheet style that widget rather than using a generic rule.
    w->setStyleSheet(QStringLiteral("%1 { background-color: %2; padding: 2px 4px; }")
                         .arg(QLatin1String(w->metaObject()->className()), face.name()));
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

// Each column gives the dataset field, header caption, width in pixels, alignment and a final flag
// that is false only for "prize". The field names are what the draw callback and
// paintCorrectionRow look up.
std::vector<platform::GridColumn> journalColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 250, left, true},
        {QStringLiteral("marka"), QStringLiteral("Марка изделия"), 260, left, true},
        {QStringLiteral("vid_caption"), QStringLiteral("Операция"), 155, left, true},
        {QStringLiteral("nmn"), QStringLiteral("Вид"), 157, left, true},
        {QStringLiteral("color"), QStringLiteral("Цвет"), 64, centre, true},
        {QStringLiteral("time"), QStringLiteral("Часы"), 64, right, true},
        {QStringLiteral("kol_vo"), QStringLiteral("Кол-во"), 57, right, true},
        {QStringLiteral("brak"), QStringLiteral("Брак"), 49, right, true},
        {QStringLiteral("summa"), QStringLiteral("Итого (р.)"), 78, right, true},
        {QStringLiteral("prize"), QStringLiteral("Премия (%)"), 64, right, false},
        {QStringLiteral("ok"), QStringLiteral("OK"), 37, centre, true},
        {QStringLiteral("vvod"), QStringLiteral("Заведен"), 72, centre, true},
    };
}

} // namespace

// Construction order matters: the top row, grid and bottom row create the widgets that the tab
// order, the focus and later slots refer to.
JournalWindow::JournalWindow(db::DataModule &dm, QWidget *parent) : QDialog(parent), dm_(dm) {
    // Reuses shared form helpers to set the object name, caption and main-window frame.
    form::window(this, QStringLiteral("TForm1"), QStringLiteral("Табель"), form::Frame::MainWindow);

    auto *root = form::rootColumn(this);
    // Must run before setMenuBar, which needs mainMenu to exist.
    buildMenu();
    root->setMenuBar(mainMenu);
    root->addLayout(buildTopRow());
    root->addWidget(buildGrid(), 1);
    root->addLayout(buildBottomRow());

    // The date comes first: Tab starts at the date box.
    form::tabOrder({dateEdit, shift1Button, shift2Button, shift3Button, overtimeButton, weekendBox, grid, addButton,
                    editButton, deleteButton, acceptButton, cancelButton, refreshButton, historyButton, exitButton});
    // Fixed size: client area 1281 x 585 below the menu.
    setFixedSize(1281, 585 + mainMenu->sizeHint().height());
    // Focus starts in the date box, matching the tab order that begins there.
    dateEdit->setFocus();
    // Until a shift is chosen, CurrentQuery points at shift 1's query; chooseCurrentQuery later
    // repoints it from CurrentShift.
    CurrentQuery = &dm_.Smena1;
}

// Creates the four shift buttons, the date box, the weekend box and the hidden closed-month sign,
// wires them, and returns them as one row.
QLayout *JournalWindow::buildTopRow() {
    shift1Button = form::named<QRadioButton>(this, QStringLiteral("RadioButton1"), QStringLiteral("Смена №1"));
    shift2Button = form::named<QRadioButton>(this, QStringLiteral("RadioButton2"), QStringLiteral("Смена №2"));
    shift3Button = form::named<QRadioButton>(this, QStringLiteral("RadioButton3"), QStringLiteral("Смена №3"));
    overtimeButton = form::named<QRadioButton>(this, QStringLiteral("RadioButton4"), QStringLiteral("Переработка"));
    // Index 4 is the overtime button, matching the mapping in shiftButton.
    for (int shift = 1; shift <= 4; ++shift) {
        QRadioButton *b = shiftButton(shift);
        b->setMinimumWidth(105);
        paintButton(b, nullptr, false);
    }
    // Checking shift 1 happens before the toggled connections below. That keeps shiftChosen from
    // running now, before buildGrid has created the grid it would touch.
    shift1Button->setChecked(true);
    paintButton(shift1Button, &kGreen, true);
    // Only the button turning on calls shiftChosen. The one turning off also emits toggled(false),
    // which the lambda ignores, so each switch repaints once.
    for (int shift = 1; shift <= 4; ++shift)
        connect(shiftButton(shift), &QRadioButton::toggled, this, [this, shift](bool on) { if (on) shiftChosen(shift); });

    dateEdit = form::named<QDateEdit>(this, QStringLiteral("DateT"));
    form::accessibleName(dateEdit, QStringLiteral("Дата"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    dateEdit->setMinimumWidth(110);
    dateEdit->setDate(platform::Clock::today());
    // The filter lets Enter in the date box confirm the date (see eventFilter).
    dateEdit->installEventFilter(this);
    // The drop-down calendar closing is the date picker's "close up": the journal reloads.
    calendarPopup_ = dateEdit->calendarWidget()->window();
    calendarPopup_->installEventFilter(this);

    weekendBox = form::named<QCheckBox>(this, QStringLiteral("CBox1"), QStringLiteral("Выходной"));
    paintButton(weekendBox, nullptr, false);
    connect(weekendBox, &QCheckBox::toggled, this, &JournalWindow::weekendToggled);

    closedMonthLabel = form::named<QLabel>(this, QStringLiteral("LabelClosed"), QStringLiteral("Месяц закрыт"));
    closedMonthLabel->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: #8b0000; padding: 2px 8px; }"));
    QFont closedFont = closedMonthLabel->font();
    closedFont.setBold(true);
    closedMonthLabel->setFont(closedFont);
    // Stays hidden until applyMonthState finds the journal's month closed.
    closedMonthLabel->setVisible(false);

    return form::row({shift1Button, shift2Button, shift3Button, overtimeButton, 20, dateEdit, 20, weekendBox, 20,
                      closedMonthLabel, form::Stretch{}},
                     6);
}

// Builds the grid, one model per shift over that shift's journal query, the custom cell painting
// and the row context menu.
QWidget *JournalWindow::buildGrid() {
    grid = form::named<platform::DataGrid>(this, QStringLiteral("DBGrid2"));
    form::accessibleName(grid, QStringLiteral("Журнал смены"));
    const auto cols = journalColumns();
    for (int shift = 1; shift <= 4; ++shift) {
        // Slot shift-1 holds shift's model; for example, overtime (4) lands in shiftSources_[3].
        shiftSources_[shift - 1] = new platform::DatasetModel(&dm_.journalQuery(shift), cols, this);
        shiftSources_[shift - 1]->setObjectName(QStringLiteral("DataSource%1").arg(shift));
    }
    grid->setDataSource(shiftSource(1));
    connect(grid, &platform::DataGrid::dblClick, this, &JournalWindow::rowDoubleClicked);
    // The "ok" column is painted fully by drawMark and returns its result. Every other cell first
    // gets the correction background if its row is a correction, then returns false so the grid
    // draws the cell itself.
    grid->setDrawCell([this](QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i,
                             const platform::GridColumn &c) {
        if (c.field == QLatin1String("ok")) return drawMark(p, o, i);
        paintCorrectionRow(p, o, i);
        return false;
    });
    // The menu is built once here; showRowMenu re-evaluates which actions are enabled every time
    // it pops up.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, &JournalWindow::showRowMenu);
    rowMenu = new QMenu(grid);
    rowMenu->setObjectName(QStringLiteral("PopupMenu1"));
    historyAction = rowMenu->addAction(QStringLiteral("История"));
    historyAction->setObjectName(QStringLiteral("HistoryAction"));
    takeBackAction = rowMenu->addAction(QStringLiteral("Отменить приём"));
    takeBackAction->setObjectName(QStringLiteral("TakeBackAction"));
    correctionAction = rowMenu->addAction(QStringLiteral("Корректировка"));
    correctionAction->setObjectName(QStringLiteral("CorrectionAction"));
    connect(historyAction, &QAction::triggered, this, &JournalWindow::openHistory);
    connect(takeBackAction, &QAction::triggered, this, &JournalWindow::takeBackAcceptance);
    connect(correctionAction, &QAction::triggered, this, &JournalWindow::correctEntry);
    return grid;
}

// Creates the action buttons and connects them to their slots; exit is placed apart from the
// others in the button row.
QLayout *JournalWindow::buildBottomRow() {
    addButton = form::button(this, QStringLiteral("Button1"), QStringLiteral("Добавить"), 90);
    editButton = form::button(this, QStringLiteral("Button2"), QStringLiteral("Изменить"), 90);
    deleteButton = form::button(this, QStringLiteral("Button3"), QStringLiteral("Удалить"), 90);
    acceptButton = form::button(this, QStringLiteral("Button5"), QStringLiteral("Принять"), 90);
    cancelButton = form::button(this, QStringLiteral("Button6"), QStringLiteral("Отмена"), 90);
    refreshButton = form::button(this, QStringLiteral("Button8"), QStringLiteral("Обновить"), 90);
    exitButton = form::button(this, QStringLiteral("Button4"), QStringLiteral("Выход"), 90);
    historyButton = form::button(this, QStringLiteral("Button9"), QStringLiteral("История"), 90);
    connect(historyButton, &QPushButton::clicked, this, &JournalWindow::openHistory);
    connect(addButton, &QPushButton::clicked, this, &JournalWindow::addEntry);
    connect(editButton, &QPushButton::clicked, this, &JournalWindow::editEntry);
    connect(deleteButton, &QPushButton::clicked, this, &JournalWindow::deleteEntry);
    connect(acceptButton, &QPushButton::clicked, this, &JournalWindow::acceptEntry);
    connect(refreshButton, &QPushButton::clicked, this, &JournalWindow::reloadDay);
    connect(exitButton, &QPushButton::clicked, this, &JournalWindow::exitJournal);
    form::cancelsWith(this, exitButton);
    return form::buttonRow({addButton, editButton, deleteButton, acceptButton, cancelButton, refreshButton, historyButton},
                           {exitButton});
}

// Builds the menu bar: the catalogs and reports submenus plus the top-level timesheet, day history
// and exit actions, each with its object name.
void JournalWindow::buildMenu() {
    mainMenu = form::named<QMenuBar>(this, QStringLiteral("MainMenu1"));
    // Adds a captioned action to a menu and gives it an object name.
    auto action = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    catalogsMenu = mainMenu->addMenu(QStringLiteral("Справочники"));
    catalogsMenu->setObjectName(QStringLiteral("N1"));
    workersAction = action(catalogsMenu, "N2", QStringLiteral("Рабочие"));
    productsAction = action(catalogsMenu, "N3", QStringLiteral("Изделия"));
    operationTypesAction = action(catalogsMenu, "N6", QStringLiteral("Операции"));
    pricesAction = action(catalogsMenu, "N4", QStringLiteral("Цены"));
    overtimeAction = action(catalogsMenu, "N7", QStringLiteral("Внеурочное"));
    timesheetAction = mainMenu->addAction(QStringLiteral("Табель по времени"));
    timesheetAction->setObjectName(QStringLiteral("N11"));
    reportsMenu = mainMenu->addMenu(QStringLiteral("Отчеты"));
    reportsMenu->setObjectName(QStringLiteral("N9"));
    summaryReportsAction = action(reportsMenu, "N10", QStringLiteral("Сводные отчеты"));
    dayHistoryAction = mainMenu->addAction(QStringLiteral("История дня"));
    dayHistoryAction->setObjectName(QStringLiteral("N12"));
    connect(dayHistoryAction, &QAction::triggered, this, &JournalWindow::openDayHistory);
    exitAction = mainMenu->addAction(QStringLiteral("Выход"));
    exitAction->setObjectName(QStringLiteral("N5"));
    // Workers and products are the enterprise's own lists; nothing here edits them.
    workersAction->setEnabled(false);
    productsAction->setEnabled(false);
    connect(exitAction, &QAction::triggered, this, &JournalWindow::exitJournal);
    connect(operationTypesAction, &QAction::triggered, this, &JournalWindow::openOperationTypes);
    connect(pricesAction, &QAction::triggered, this, &JournalWindow::openPrices);
    connect(overtimeAction, &QAction::triggered, this, &JournalWindow::openProductionCalendar);
    connect(timesheetAction, &QAction::triggered, this, &JournalWindow::openTimesheet);
    connect(summaryReportsAction, &QAction::triggered, this, &JournalWindow::openSummaryReports);
}

// Maps shift 1..4 to its button; any other number, including 0, falls back to shift 1's button.
QRadioButton *JournalWindow::shiftButton(int shift) const {
    switch (shift) {
    case 2:
        return shift2Button;
    case 3:
        return shift3Button;
    case 4:
        return overtimeButton;
    default:
        return shift1Button;
    }
}

// Out-of-range shifts are clamped to shift 1. Shift 3 gives shiftSources_[2], while 0 or 7 give
// shiftSources_[0].
platform::DatasetModel *JournalWindow::shiftSource(int shift) const {
    return shiftSources_[(shift >= 1 && shift <= 4 ? shift : 1) - 1];
}

// Sets the logged-in user, applies the role's rules, sets the mark parameter on all four journal
// queries, and titles the window with the server and database for non-economist roles.
void JournalWindow::applyLogin(const login::LoggedIn &who) {
    // The shift buttons are not re-checked here, so CurrentShift and the grid's source can
    // disagree until a shift is chosen.
    CurrentShift = 1;
    UserLogin = who.login;
    applyRoleRules(who.role);
    for (int shift = 1; shift <= 4; ++shift) dm_.journalQuery(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    if (who.role != login::Role::Economist)
        setWindowTitle(QStringLiteral("Табель (Сервер: ") + who.server + QStringLiteral(", БД: ") + who.database + u')');
}

// The buttons and menus of a role, in the order of the rules: accepting users; everybody
// else (acceptance only for the service account); then the economist's read-only journal.
// The catalogs of operation types and prices belong to the foremen and the service
// account; the production calendar ("Внеурочное") opens for everybody.
void JournalWindow::applyRoleRules(login::Role role) {
    // Kept for openProductionCalendar, which checks the role to decide whether the calendar may be
    // edited.
    role_ = role;
    // Re-enabled each time, so a later login starts from the same state whatever the previous role
    // was.
    catalogsMenu->menuAction()->setEnabled(true);
    overtimeAction->setEnabled(true);
    auto editing = [this](bool on) {
        addButton->setEnabled(on);
        editButton->setEnabled(on);
        deleteButton->setEnabled(on);
    };
    auto menus = [this](bool on) {
        operationTypesAction->setEnabled(on);
        pricesAction->setEnabled(on);
        timesheetAction->setEnabled(on);
        reportsMenu->menuAction()->setEnabled(on);
    };
    if (role == login::Role::AcceptingUser) {
        editing(false);
        acceptButton->setEnabled(true);
        menus(false);
    } else {
        editing(true);
        acceptButton->setEnabled(role == login::Role::ServiceAccount);
        menus(true);
    }
    // These flags outlast this call. For example, AcceptingUser gives edits=false, accepts=true,
    // closes=false; ServiceAccount gives all three true; Economist gives edits=false,
    // accepts=false, closes=true; Foreman gives edits=true only.
    roleEdits_ = role != login::Role::AcceptingUser && role != login::Role::Economist;
    roleAccepts_ = role == login::Role::AcceptingUser || role == login::Role::ServiceAccount;
    roleCloses_ = role == login::Role::Economist || role == login::Role::ServiceAccount;
    // The economist is handled after the generic branch so these disables override the enables
    // that branch just set.
    if (role == login::Role::Economist) {
        editing(false);
        for (QWidget *w : std::initializer_list<QWidget *>{shift1Button, shift2Button, shift3Button, overtimeButton,
                                                           weekendBox, refreshButton, grid, dateEdit})
            w->setEnabled(false);
        operationTypesAction->setEnabled(false);
        pricesAction->setEnabled(false);
        timesheetAction->setEnabled(false);
    }
}

// Callers use this rather than CurrentQuery directly, because shiftChosen changes CurrentShift
// without touching CurrentQuery.
platform::Dataset &JournalWindow::chooseCurrentQuery() {
    CurrentQuery = &dm_.journalQuery(CurrentShift);
    return *CurrentQuery;
}

// exec blocks until the child closes. activate then resets the date to today and reopens every
// query, which is why callers that care about position restore the record number afterwards.
int JournalWindow::showChild(QDialog *child) {
    int r = child->exec();
    activate();
    return r;
}

void JournalWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // Only shows the program itself causes (such as exec) trigger activation; spontaneous ones
    // from the window system do not.
    if (!e->spontaneous()) activate();
}

bool JournalWindow::eventFilter(QObject *watched, QEvent *e) {
    // Covers every way the popup can close, whether or not a new date was picked.
    if (watched == calendarPopup_ && e->type() == QEvent::Hide) {
        dateChosen();
    } else if (watched == dateEdit && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            dateChosen();
            // Consuming the key keeps Enter from reaching the dialog and its default-button
            // handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// With setDate false, each query keeps its previous "data" parameter, so the day is re-read even
// if the date box was edited but not confirmed.
void JournalWindow::reopenAll(bool setDate) {
    platform::Dataset *queries[] = {&dm_.Smena1, &dm_.Smena2, &dm_.Smena3, &dm_.Smena4};
    // Every query is closed before any is reopened, so none is left open while the others change.
    for (platform::Dataset *q : queries) q->close();
    for (platform::Dataset *q : queries) {
        if (setDate) q->setParam(QStringLiteral("data"), dateEdit->date());
        q->open();
    }
    // The closed-month check reads the date from shift 1's parameter, not from the date box. Both
    // only agree once setDate has copied it into all four queries.
    MonthClosed = db::monthClosed(dm_, dm_.Smena1.param(QStringLiteral("data")).toDate());
    applyMonthState();
}

// Overrides whatever applyRoleRules enabled on these four buttons. For example, a service account
// in a closed month gets add, edit, delete and accept all disabled.
void JournalWindow::applyMonthState() {
    closedMonthLabel->setVisible(MonthClosed);
    for (QPushButton *b : {addButton, editButton, deleteButton}) b->setEnabled(roleEdits_ && !MonthClosed);
    acceptButton->setEnabled(roleAccepts_ && !MonthClosed);
}

// Any exception in the reload is handled by guarded instead of escaping the slot.
void JournalWindow::activate() {
    platform::guarded([this] {
        const QDate today = platform::Clock::today();
        dateEdit->setDate(today);
        // Only checks the box when today is a day off; it does not uncheck it.
        if (db::isDayOff(dm_, today)) weekendBox->setChecked(true);
        reopenAll(true);
    });
}

// Unlike activate, this sets the weekend box both ways from the chosen date.
void JournalWindow::dateChosen() {
    platform::guarded([this] {
        {
            // The inner block ends the wait cursor before focus moves to the grid.
            platform::Hourglass hourglass;
            reopenAll(true);
            weekendBox->setChecked(db::isDayOff(dm_, dateEdit->date()));
        }
        grid->setFocus();
    });
}

void JournalWindow::weekendToggled() {
    if (weekendBox->isChecked())
        paintButton(weekendBox, &kRed, true);
    else
        paintButton(weekendBox, nullptr, false);
}

// Swaps the grid's model instead of re-reading the query, then repaints all four buttons so only
// the chosen one is green and bold.
void JournalWindow::shiftChosen(int shift) {
    grid->setDataSource(shiftSource(shift));
    for (int i = 1; i <= 4; ++i) paintButton(shiftButton(i), i == shift ? &kGreen : nullptr, i == shift);
    CurrentShift = shift;
}

// Re-reads all shifts for the dates already in their queries, under a wait cursor.
void JournalWindow::reloadDay() {
    platform::guarded([this] {
        platform::Hourglass hourglass;
        reopenAll(false);
    });
}

void JournalWindow::exitJournal() { reject(); }

// Paints the "ok" cell itself: selection or base background, then the mark in bold and centred. It
// returns true so the grid does not draw over it.
bool JournalWindow::drawMark(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) {
    auto *model = static_cast<platform::DatasetModel *>(grid->model());
    // Reads the raw field value rather than the model's display role, so the mark text comes
    // straight from the dataset.
    const QString mark = platform::displayText(model->rawValue(idx));
    const bool selected = opt.state & QStyle::State_Selected;
    p->save();
    p->fillRect(opt.rect, selected ? opt.palette.brush(QPalette::Highlight) : opt.palette.brush(QPalette::Base));
    QFont f = opt.font;
    f.setBold(true);
    p->setFont(f);
    // Only "ok" or "да" count as accepted; any other text, including an empty value, is drawn in
    // red.
    const bool accepted = mark == QLatin1String("ok") || mark == QStringLiteral("да");
    p->setPen(accepted ? kGreen : kRed);
    p->drawText(opt.rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, mark);
    p->restore();
    return true;
}

} // namespace journal
