#pragma once

#include "platform/data/dataset.h"
#include "reports/report_statements.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace db {
class DataModule;
}

namespace reports {

class MonthCloseDialog;

// The reports window (TForm18): the economists' production summaries for a period and a
// product kind, five printed reports and the production export.
class ReportsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReportsWindow(db::DataModule &dm, QWidget *parent = nullptr);

    // The period proposed when the window opens on today: the previous calendar month,
    // from its first day to the first day of today's month (January: December of the year
    // before).
    static std::pair<QDate, QDate> previousMonth(const QDate &today);
    // The opener's step before showing: the period of the previous month. The product
    // kind and the export's caption stay as they were left.
    void prepareFor(const QDate &today);

    QDate from() const; // "с", included
    QDate to() const;   // "по", the first day left out
    ProductKind productKind() const;

    // The statement of a report (or of the export).
    platform::Dataset &query(Report report);

    QGroupBox *kindGroup; // "Вид продукции"
    QRadioButton *allKinds, *finishedKind, *blanksKind;
    QGroupBox *periodGroup; // "Период отбора"
    QDateEdit *fromEdit, *toEdit;
    // The buttons of the printed reports, one per row of the registry, in its order.
    QPushButton *workersButton, *productsButton, *workersDetailButton, *productsDetailButton, *requisitionsButton;
    QPushButton *excelButton, *exitButton;
    QPushButton *closeMonthButton, *reopenMonthButton; // "Закрыть месяц …", "Открыть месяц …"
    // Closing and reopening months for payroll: the economists' (and the service account's).
    // The opener sets it before showing the window.
    bool MayCloseMonths = false;
    MonthCloseDialog *monthCloseDialog;

private:
    db::DataModule &dm_;
    // The statement of each row of the registry, each open only while its report is shown
    // or exported.
    std::map<Report, std::unique_ptr<platform::Dataset>> queries_;
    std::map<Report, QPushButton *> buttons_;

public:
    platform::Dataset &XLS_Rep; // the production export's statement

    // Prepares the printed report over its open statement with the title caption and
    // shows its preview until the user closes it; the report's own definition
    // (reports::printedReport) unless replaced.
    std::function<void(Report report, platform::Dataset &query, const QString &title)> showReport;
    // The production export of the open XLS_Rep; the window's own export unless replaced.
    std::function<void(platform::Dataset &XLS_Rep)> exportProduction;

public slots:
    // One of the five report buttons.
    void runReport(reports::Report report);
    // "Excel (0 из 0)".
    void exportToSpreadsheet();
    // "Закрыть месяц …" and "Открыть месяц …": the month of the period's start proposed.
    void closeMonth();
    void reopenMonth();

private:
    QWidget *buildKindGroup();
    QWidget *buildPeriodGroup();
    QLayout *buildButtons();
    void fitColumn();
    // Sets the period and the product kind of the statement, opens it, hands it to step and
    // closes it again.
    void withQuery(Report report, const std::function<void(platform::Dataset &)> &step);
};

} // namespace reports
