#pragma once

#include <QDate>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace db {
class DataModule;
}

namespace reports {

// Closing a month for payroll, or opening a closed one again (TMonthCloseForm): the month, the
// year, the reason (required to reopen), and what the month's state is now. "ОК" does it
// and closes the window; a refusal (entries not accepted, the month already closed) is
// shown and the window stays as it was, the reason kept.
class MonthCloseDialog : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Close, Reopen };

    explicit MonthCloseDialog(db::DataModule &dm, QWidget *parent = nullptr);

    // Sets the mode and proposes the month of day.
    void prepare(Mode mode, const QDate &day);
    Mode mode() const { return mode_; }

    QComboBox *monthBox;
    QSpinBox *yearBox;
    QLineEdit *reasonEdit;
    QLabel *reasonLabel;
    QLabel *stateLabel; // the month's state: open, or closed when, by whom and why
    QPushButton *okButton, *cancelButton;

public slots:
    void confirm();
    void showState();

private:
    db::DataModule &dm_;
    Mode mode_ = Mode::Close;
};

} // namespace reports
