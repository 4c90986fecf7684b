/*
 * Builds the reports dialog and runs its reports over a period and a product kind. The constructor
 * makes one dataset per registry row and keeps them for the window's lifetime. It also adds a
 * button for each row that has a printed layout, and binds XLS_Rep to the export's dataset. A
 * report button or the Excel button goes through withQuery: it closes the dataset, binds the
 * period and kind, opens it, hands it to showReport or exportProduction, and closes it again. The
 * opener sets MayCloseMonths and then calls prepareFor, which proposes the previous month and
 * enables the month-closing buttons.
 */
#include "reports/reports_window.h"

#include "db/data_module.h"
#include "platform/data/afterwards.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/form_kit.h"
#include "platform/widgets/guard.h"
#include "platform/widgets/report_preview.h"
#include "reports/exports.h"
#include "reports/month_close_dialog.h"
#include "reports/report_layouts.h"
#include "reports/report_registry.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace reports {

namespace form = platform::form;

namespace {

constexpr int kColumnWidth = 180;

// Child widgets take the group box's font, so a bold group makes its contents bold unless
// plainFont is applied to them.
QGroupBox *boldGroup(QWidget *parent, const QString &name, const QString &title) {
    auto *g = form::named<QGroupBox>(parent, name, title);
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    return g;
}

// The group's title is bold; what it holds is not.
void plainFont(QWidget *w) {
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

// A dataset for each row of the registry, named as its layout names it, over its statement.
std::map<Report, std::unique_ptr<platform::Dataset>> queriesOf(platform::Connection &connection) {
    // The export row gets a dataset as well, even though it has no button. Its rows are read from
    // the server in chunks of kReportRowsPerChunk.
    std::map<Report, std::unique_ptr<platform::Dataset>> queries;
    for (const ReportRow &row : reportRegistry()) {
        auto q = std::make_unique<platform::Dataset>(connection, row.datasetName);
        q->setSql(row.statement);
        q->setRowsPerChunk(kReportRowsPerChunk);
        queries.emplace(row.report, std::move(q));
    }
    return queries;
}

} // namespace

// XLS_Rep is a reference into queries_, and it is initialised after queries_ because of their
// order in the class. If the registry has no ProductionExport row, queries_.at throws while the
// window is being constructed.
ReportsWindow::ReportsWindow(db::DataModule &dm, QWidget *parent)
    : QDialog(parent),
      dm_(dm),
      queries_(queriesOf(dm.ADO_DB)),
      XLS_Rep(*queries_.at(Report::ProductionExport)) {
    form::window(this, QStringLiteral("TForm18"), QStringLiteral("Отчеты"), form::Frame::FixedDialogWithMenu);
    // The default preview shows the report's own definition, with the title as its caption.
    // Assigning another function to showReport replaces this for every report button.
    showReport = [this](Report r, platform::Dataset &q, const QString &title) {
        platform::previewReport(printedReport(r, title), q, this);
    };
    // The export's progress is shown by rewriting the Excel button's caption, which starts as
    // "Excel (0 из 0)".
    exportProduction = [this](platform::Dataset &q) {
        reportRow(Report::ProductionExport)
            .exportRows(q, productionExportTitle(from(), to(), productKind()),
                        [this](const QString &caption) { excelButton->setText(caption); });
    };

    auto *root = form::rootColumn(this, 8, 6);
    root->addWidget(buildKindGroup());
    root->addWidget(buildPeriodGroup());
    root->addLayout(buildButtons());
    // fitColumn measures size hints, so it must run after every group and button has been created.
    fitColumn();
    form::tabOrder({allKinds, finishedKind, blanksKind, fromEdit, toEdit, workersButton, productsButton,
                    workersDetailButton, productsDetailButton, requisitionsButton, excelButton, closeMonthButton,
                    reopenMonthButton, exitButton});
    // MayCloseMonths is still false at this point, so the month buttons stay disabled until the
    // opener sets it and calls prepareFor again.
    prepareFor(platform::Clock::today());
    // Freezes the window at the size of the finished layout.
    setFixedSize(sizeHint());
}

QWidget *ReportsWindow::buildKindGroup() {
    kindGroup = boldGroup(this, QStringLiteral("RadioGroup1"), QStringLiteral("Вид продукции"));
    allKinds = form::named<QRadioButton>(kindGroup, QStringLiteral("RadioGroup1Item0"), QStringLiteral("Все"));
    finishedKind = form::named<QRadioButton>(kindGroup, QStringLiteral("RadioGroup1Item1"), QStringLiteral("Готовая продукция"));
    blanksKind = form::named<QRadioButton>(kindGroup, QStringLiteral("RadioGroup1Item2"), QStringLiteral("Заготовки"));
    for (QWidget *w : {static_cast<QWidget *>(allKinds), static_cast<QWidget *>(finishedKind),
                       static_cast<QWidget *>(blanksKind)})
        plainFont(w);
    // With no other choice made, productKind() returns All.
    allKinds->setChecked(true);
    auto *layout = form::column({allKinds, finishedKind, blanksKind}, 2);
    kindGroup->setLayout(layout);
    return kindGroup;
}

QWidget *ReportsWindow::buildPeriodGroup() {
    periodGroup = boldGroup(this, QStringLiteral("GroupBox1"), QStringLiteral("Период отбора"));
    QLabel *fromLabel = nullptr, *toLabel = nullptr;
    // labelled returns the date edit and passes its label back through fromLabel. That label is
    // needed below for the grid.
    fromEdit = form::labelled<QDateEdit>(periodGroup, QStringLiteral("Label1"), QStringLiteral("с"),
                                         QStringLiteral("DTPicker1"), &fromLabel);
    toEdit = form::labelled<QDateEdit>(periodGroup, QStringLiteral("Label2"), QStringLiteral("по"),
                                       QStringLiteral("DTPicker2"), &toLabel);
    auto *grid = new QGridLayout;
    int row = 0;
    // Each pair becomes one grid row: the label in column 0 and the edit in column 1. The edit's
    // column stretches to fill the width.
    for (auto [label, edit] : {std::pair{fromLabel, fromEdit}, std::pair{toLabel, toEdit}}) {
        plainFont(label);
        plainFont(edit);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    periodGroup->setLayout(grid);
    return periodGroup;
}

QLayout *ReportsWindow::buildButtons() {
    auto *column = form::column({}, 4);
    for (const ReportRow &row : reportRegistry()) {
        // Rows without a layout, such as the export, get no button here.
        if (!row.layout) continue;
        QPushButton *b = form::button(this, row.buttonName, row.name);
        const Report report = row.report;
        // The report is copied into the lambda so that each button runs its own row.
        connect(b, &QPushButton::clicked, this, [this, report] { runReport(report); });
        buttons_[report] = b;
        column->addWidget(b);
    }
    // at() throws if any of the five printed reports is missing from the registry or has no
    // layout.
    workersButton = buttons_.at(Report::Workers);
    productsButton = buttons_.at(Report::Products);
    workersDetailButton = buttons_.at(Report::WorkersDetail);
    productsDetailButton = buttons_.at(Report::ProductsDetail);
    requisitionsButton = buttons_.at(Report::RequisitionsDetail);
    excelButton = form::button(this, QStringLiteral("Button6"), QStringLiteral("Excel (0 из 0)"));
    exitButton = form::button(this, QStringLiteral("Button5"), QStringLiteral("Выход"));
    connect(excelButton, &QPushButton::clicked, this, &ReportsWindow::exportToSpreadsheet);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    closeMonthButton = form::button(this, QStringLiteral("ButtonCloseMonth"), QStringLiteral("Закрыть месяц …"));
    reopenMonthButton = form::button(this, QStringLiteral("ButtonReopenMonth"), QStringLiteral("Открыть месяц …"));
    connect(closeMonthButton, &QPushButton::clicked, this, &ReportsWindow::closeMonth);
    connect(reopenMonthButton, &QPushButton::clicked, this, &ReportsWindow::reopenMonth);
    // One month-closing dialog is created here and reused for every close and reopen.
    monthCloseDialog = new MonthCloseDialog(dm_, this);
    form::addItems(column, {excelButton, 8, closeMonthButton, reopenMonthButton, 8, exitButton});
    return column;
}

// Every widget in the column gets the same width: the larger of 180 and the widest size hint. For
// example, if one caption needs 212 pixels, every widget is set to 212.
void ReportsWindow::fitColumn() {
    std::vector<QWidget *> stacked{kindGroup, periodGroup, excelButton, closeMonthButton, reopenMonthButton, exitButton};
    for (const auto &[report, button] : buttons_) stacked.push_back(button);
    // 180 pixels, or wider where the screen's font needs it to show a caption whole.
    int width = kColumnWidth;
    for (QWidget *w : stacked) width = std::max(width, w->sizeHint().width());
    for (QWidget *w : stacked) w->setFixedWidth(width);
}

// Moving to day 1 before addMonths(-1) makes the result the previous month's first day whatever
// today's day is. addMonths also handles the change of year.
std::pair<QDate, QDate> ReportsWindow::previousMonth(const QDate &today) {
    const QDate thisMonth(today.year(), today.month(), 1);
    return {thisMonth.addMonths(-1), thisMonth};
}

// The month buttons follow MayCloseMonths as it stands when this is called, so the opener must set
// the flag first.
void ReportsWindow::prepareFor(const QDate &today) {
    const auto [first, next] = previousMonth(today);
    fromEdit->setDate(first);
    toEdit->setDate(next);
    closeMonthButton->setEnabled(MayCloseMonths);
    reopenMonthButton->setEnabled(MayCloseMonths);
}

QDate ReportsWindow::from() const { return fromEdit->date(); }

QDate ReportsWindow::to() const { return toEdit->date(); }

// Finished is checked before Blanks; if neither radio button is checked, the kind is All.
ProductKind ReportsWindow::productKind() const {
    if (finishedKind->isChecked()) return ProductKind::Finished;
    if (blanksKind->isChecked()) return ProductKind::Blanks;
    return ProductKind::All;
}

// Throws std::out_of_range for a report that has no registry row.
platform::Dataset &ReportsWindow::query(Report report) { return *queries_.at(report); }

// The closer is set up before anything else, so the dataset is closed again even if open() or step
// throws. Closing first makes the new period and filter take effect when the dataset is reopened.
void ReportsWindow::withQuery(Report report, const std::function<void(platform::Dataset &)> &step) {
    platform::Dataset &q = query(report);
    platform::Afterwards closer([&q] { q.close(); });
    q.close();
    prepareReportQuery(q, from(), to(), productKind());
    q.open();
    step(q);
}

void ReportsWindow::runReport(Report report) {
    // guarded wraps the whole run, so an exception from opening the query or from the preview does
    // not escape the slot.
    platform::guarded([&] {
        withQuery(report, [&](platform::Dataset &q) {
            // The title uses the dates as they are at the moment of the click, the same ones
            // withQuery bound to data1 and data2.
            const QString title = reportTitle(report, from(), to());
            if (showReport) showReport(report, q, title);
        });
    });
}

void ReportsWindow::exportToSpreadsheet() {
    platform::guarded([this] {
        withQuery(Report::ProductionExport, [this](platform::Dataset &q) {
            if (exportProduction) exportProduction(q);
        });
    });
}

// The flag is checked again here, so calling the slot directly does nothing without the right to
// close months. The month of the period's first day is the one proposed.
void ReportsWindow::closeMonth() {
    if (!MayCloseMonths) return;
    monthCloseDialog->prepare(MonthCloseDialog::Mode::Close, from());
    monthCloseDialog->exec();
}

void ReportsWindow::reopenMonth() {
    if (!MayCloseMonths) return;
    monthCloseDialog->prepare(MonthCloseDialog::Mode::Reopen, from());
    monthCloseDialog->exec();
}

} // namespace reports
