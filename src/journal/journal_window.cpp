#include "journal/journal_window.h"

#include "db/data_module.h"
#include "login/login_window.h"
#include "platform/data/dataset.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/data_grid.h"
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

namespace {

const QColor kGreen(0, 128, 0); // 0x8000
const QColor kRed(255, 0, 0);   // 255

// Background colour and caption weight of a shift button or the weekend box (no
// colour: the standard button face).
void paintButton(QWidget *w, const QColor *background, bool bold) {
    const QColor face = background ? *background : QApplication::palette().color(QPalette::Button);
    w->setStyleSheet(QStringLiteral("%1 { background-color: %2; padding: 2px 4px; }")
                         .arg(QLatin1String(w->metaObject()->className()), face.name()));
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

std::vector<platform::GridColumn> journalColumns() {
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        {QStringLiteral("fio"), QStringLiteral("Фамилия И.О."), 250, left, true},
        {QStringLiteral("marka"), QStringLiteral("Марка изделия"), 260, left, true},
        {QStringLiteral("vid"), QStringLiteral("Операция"), 155, left, true},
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

JournalWindow::JournalWindow(const db::ConnectionDefaults &defaults, const QStringList &arguments, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Табель"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    BuildMajor = KOLVAN_VERSION_MAJOR;
    BuildMinor = KOLVAN_VERSION_MINOR;
    FormCreate(defaults, arguments);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);
    buildMenu();
    root->setMenuBar(MainMenu1);
    buildTopRow();
    buildGrid();
    buildBottomRow();

    // Fixed size: client area 1281 x 585 below the menu.
    setFixedSize(1281, 585 + MainMenu1->sizeHint().height());
    DateT->setFocus();
    CurrentQuery = &dm_->Smena1;
}

JournalWindow::~JournalWindow() {
    delete login_;
    delete smena_accept_row;
}

// Creates the data module (its connection opens at once) and then the login window,
// which becomes the program's main window.
void JournalWindow::FormCreate(const db::ConnectionDefaults &defaults, const QStringList &arguments) {
    dm_ = new db::DataModule(defaults, this);
    smena_gds_use_cnt = new platform::Dataset(dm_->ADO_DB, QStringLiteral("smena_gds_use_cnt"), this);
    smena_gds_use_cnt->setSql(QStringLiteral(
        "select count(id) as id_cnt from accounts_dep.smena_gds_use sgu where sgu.id_smena = :id_smena"));
    smena_accept_row = new platform::Command(dm_->ADO_DB);
    smena_accept_row->setSql(QStringLiteral("select accounts_dep.smena__accept_row(:id)\n"));
    login_ = new login::LoginWindow(*this, arguments);
}

void JournalWindow::buildTopRow() {
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    RadioButton1 = new QRadioButton(QStringLiteral("Смена №1"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("Смена №2"), this);
    RadioButton3 = new QRadioButton(QStringLiteral("Смена №3"), this);
    RadioButton4 = new QRadioButton(QStringLiteral("Переработка"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    for (QRadioButton *b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        b->setMinimumWidth(105);
        paintButton(b, nullptr, false);
        row->addWidget(b);
    }
    RadioButton1->setChecked(true);
    paintButton(RadioButton1, &kGreen, true);
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton1Click(); });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton2Click(); });
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton3Click(); });
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) { if (on) RadioButton4Click(); });

    row->addSpacing(20);
    DateT = new QDateEdit(this);
    DateT->setObjectName(QStringLiteral("DateT"));
    DateT->setAccessibleName(QStringLiteral("Дата"));
    DateT->setCalendarPopup(true);
    DateT->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateT->setMinimumWidth(110);
    DateT->setDate(platform::Clock::today());
    DateT->installEventFilter(this);
    // The drop-down calendar closing is the date picker's "close up": the journal reloads.
    calendarPopup_ = DateT->calendarWidget()->window();
    calendarPopup_->installEventFilter(this);
    row->addWidget(DateT);

    row->addSpacing(20);
    CBox1 = new QCheckBox(QStringLiteral("Выходной"), this);
    CBox1->setObjectName(QStringLiteral("CBox1"));
    paintButton(CBox1, nullptr, false);
    connect(CBox1, &QCheckBox::toggled, this, [this] { CBox1Click(); });
    row->addWidget(CBox1);
    row->addStretch(1);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void JournalWindow::buildGrid() {
    DBGrid2 = new platform::DataGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setAccessibleName(QStringLiteral("Журнал смены"));
    auto cols = journalColumns();
    DataSource1 = new platform::DatasetModel(&dm_->Smena1, cols, this);
    DataSource2 = new platform::DatasetModel(&dm_->Smena2, cols, this);
    DataSource3 = new platform::DatasetModel(&dm_->Smena3, cols, this);
    DataSource4 = new platform::DatasetModel(&dm_->Smena4, cols, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    DataSource3->setObjectName(QStringLiteral("DataSource3"));
    DataSource4->setObjectName(QStringLiteral("DataSource4"));
    DBGrid2->setDataSource(DataSource1);
    connect(DBGrid2, &platform::DataGrid::dblClick, this, &JournalWindow::DBGrid2DblClick);
    DBGrid2->setDrawCell([this](QPainter *p, const QStyleOptionViewItem &o, const QModelIndex &i,
                                const platform::GridColumn &c) {
        return c.field == QLatin1String("ok") && drawMark(p, o, i);
    });
    static_cast<QVBoxLayout *>(layout())->addWidget(DBGrid2, 1);
}

void JournalWindow::buildBottomRow() {
    auto *row = new QHBoxLayout;
    auto make = [this, row](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        row->addWidget(b);
    };
    make(Button1, "Button1", QStringLiteral("Добавить"));
    make(Button2, "Button2", QStringLiteral("Изменить"));
    make(Button3, "Button3", QStringLiteral("Удалить"));
    make(Button5, "Button5", QStringLiteral("Принять"));
    make(Button6, "Button6", QStringLiteral("Отмена"));
    make(Button8, "Button8", QStringLiteral("Обновить"));
    row->addStretch(1);
    make(Button4, "Button4", QStringLiteral("Выход"));
    connect(Button3, &QPushButton::clicked, this, &JournalWindow::Button3Click);
    connect(Button5, &QPushButton::clicked, this, &JournalWindow::Button5Click);
    connect(Button8, &QPushButton::clicked, this, &JournalWindow::Button8Click);
    connect(Button4, &QPushButton::clicked, this, &JournalWindow::Button4Click);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void JournalWindow::buildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    N1 = MainMenu1->addMenu(QStringLiteral("Справочники"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = N1->addAction(QStringLiteral("Рабочие"));
    N3 = N1->addAction(QStringLiteral("Изделия"));
    N6 = N1->addAction(QStringLiteral("Операции"));
    N4 = N1->addAction(QStringLiteral("Цены"));
    N7 = N1->addAction(QStringLiteral("Внеурочное"));
    N11 = MainMenu1->addAction(QStringLiteral("Табель по времени"));
    N9 = MainMenu1->addMenu(QStringLiteral("Отчеты"));
    N9->setObjectName(QStringLiteral("N9"));
    N10 = N9->addAction(QStringLiteral("Сводные отчеты"));
    N5 = MainMenu1->addAction(QStringLiteral("Выход"));
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));
    N6->setObjectName(QStringLiteral("N6"));
    N4->setObjectName(QStringLiteral("N4"));
    N7->setObjectName(QStringLiteral("N7"));
    N11->setObjectName(QStringLiteral("N11"));
    N10->setObjectName(QStringLiteral("N10"));
    N5->setObjectName(QStringLiteral("N5"));
    // Workers and products are the enterprise's own lists; nothing here edits them.
    N2->setEnabled(false);
    N3->setEnabled(false);
    connect(N5, &QAction::triggered, this, &JournalWindow::N5Click);
}

platform::Dataset &JournalWindow::chooseCurrentQuery() {
    CurrentQuery = &dm_->journalQuery(CurrentShift);
    return *CurrentQuery;
}

int JournalWindow::showChild(QDialog *child) {
    int r = child->exec();
    FormActivate();
    return r;
}

void JournalWindow::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormActivate();
}

bool JournalWindow::eventFilter(QObject *watched, QEvent *e) {
    if (watched == calendarPopup_ && e->type() == QEvent::Hide) {
        DateTChange();
    } else if (watched == DateT && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            DateTKeyPress(QChar(13));
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void JournalWindow::reopenAll(bool setDate) {
    platform::Dataset *queries[] = {&dm_->Smena1, &dm_->Smena2, &dm_->Smena3, &dm_->Smena4};
    for (platform::Dataset *q : queries) q->close();
    for (platform::Dataset *q : queries) {
        if (setDate) q->setParam(QStringLiteral("data"), DateT->date());
        q->open();
    }
}

void JournalWindow::FormActivate() {
    platform::guarded([this] {
        const QDate today = platform::Clock::today();
        DateT->setDate(today);
        if (today.dayOfWeek() >= 6) CBox1->setChecked(true);
        reopenAll(true);
    });
}

void JournalWindow::DateTChange() {
    platform::guarded([this] {
        {
            platform::Hourglass hourglass;
            reopenAll(true);
            CBox1->setChecked(DateT->date().dayOfWeek() >= 6);
        }
        DBGrid2->setFocus();
    });
}

void JournalWindow::DateTKeyPress(QChar key) {
    if (key == QChar(13)) DateTChange();
}

void JournalWindow::CBox1Click() {
    if (CBox1->isChecked())
        paintButton(CBox1, &kRed, true);
    else
        paintButton(CBox1, nullptr, false);
}

void JournalWindow::switchShift(int shift) {
    platform::DatasetModel *sources[] = {DataSource1, DataSource2, DataSource3, DataSource4};
    QRadioButton *buttons[] = {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
    DBGrid2->setDataSource(sources[shift - 1]);
    for (int i = 0; i < 4; ++i) paintButton(buttons[i], i == shift - 1 ? &kGreen : nullptr, i == shift - 1);
    CurrentShift = shift;
}

void JournalWindow::RadioButton1Click() { switchShift(1); }
void JournalWindow::RadioButton2Click() { switchShift(2); }
void JournalWindow::RadioButton3Click() { switchShift(3); }
void JournalWindow::RadioButton4Click() { switchShift(4); }

void JournalWindow::Button8Click() {
    platform::guarded([this] {
        platform::Hourglass hourglass;
        reopenAll(false);
    });
}

void JournalWindow::Button4Click() { reject(); }
void JournalWindow::N5Click() { reject(); }

bool JournalWindow::drawMark(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) {
    auto *model = static_cast<platform::DatasetModel *>(DBGrid2->model());
    const QString mark = platform::displayText(model->rawValue(idx));
    const bool selected = opt.state & QStyle::State_Selected;
    p->save();
    p->fillRect(opt.rect, selected ? opt.palette.brush(QPalette::Highlight) : opt.palette.brush(QPalette::Base));
    QFont f = opt.font;
    f.setBold(true);
    p->setFont(f);
    const bool accepted = mark == QLatin1String("ok") || mark == QStringLiteral("да");
    p->setPen(accepted ? kGreen : kRed);
    p->drawText(opt.rect.adjusted(2, 0, -2, 0), Qt::AlignCenter, mark);
    p->restore();
    return true;
}

} // namespace journal
