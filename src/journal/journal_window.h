#pragma once

#include "db/connection_text.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QDateEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QAction;
class QPainter;
class QStyleOptionViewItem;
class QModelIndex;

namespace platform {
class Command;
class Dataset;
class DataGrid;
class DatasetModel;
} // namespace platform

namespace db {
class DataModule;
}

namespace login {
class LoginWindow;
}

namespace journal {

// The journal window: one day's entries of one shift, the door to everything else.
// Created hidden at start-up; its creation creates the data module. Shown modally by the
// login; closing it ends the program.
class JournalWindow : public QDialog {
    Q_OBJECT
public:
    // arguments: the command line without the program name; the login reads them.
    JournalWindow(const db::ConnectionDefaults &defaults, const QStringList &arguments, QWidget *parent = nullptr);
    ~JournalWindow() override;

    db::DataModule &dm() const { return *dm_; }
    login::LoginWindow &login() const { return *login_; }

    // Shift shown (1, 2, 3, or 4 for overtime) and its journal query.
    int CurrentShift = 1;
    platform::Dataset *CurrentQuery = nullptr;
    QString UserLogin = QStringLiteral("sys");
    QString UserPassword;
    // Build number shown in the login caption.
    int BuildMajor = 0;
    int BuildMinor = 0;

    // Makes CurrentQuery the query of CurrentShift and returns it.
    platform::Dataset &chooseCurrentQuery();

    // Shows one of the program's windows modally from here; when it closes the journal
    // is the active window again and runs its activation.
    int showChild(QDialog *child);

    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3, *RadioButton4;
    QDateEdit *DateT;
    QCheckBox *CBox1;
    platform::DataGrid *DBGrid2;
    QPushButton *Button1, *Button2, *Button3, *Button5, *Button6, *Button8, *Button4;
    QMenuBar *MainMenu1;
    QMenu *N1;      // "Справочники"
    QAction *N2;    // "Рабочие"
    QAction *N3;    // "Изделия"
    QAction *N6;    // "Операции"
    QAction *N4;    // "Цены"
    QAction *N7;    // "Внеурочное"
    QAction *N11;   // "Табель по времени"
    QMenu *N9;      // "Отчеты"
    QAction *N10;   // "Сводные отчеты"
    QAction *N5;    // "Выход"
    platform::DatasetModel *DataSource1, *DataSource2, *DataSource3, *DataSource4;
    // Material rows of an entry, counted before it is accepted; the acceptance itself.
    platform::Dataset *smena_gds_use_cnt;
    platform::Command *smena_accept_row;

public slots:
    void FormActivate();
    void DateTChange();
    void DateTKeyPress(QChar key);
    void CBox1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void Button8Click();
    void Button4Click();
    void N5Click();
    void Button3Click(); // "Удалить"
    void Button5Click(); // "Принять"
    void DBGrid2DblClick();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void FormCreate(const db::ConnectionDefaults &defaults, const QStringList &arguments);
    void buildTopRow();
    void buildGrid();
    void buildBottomRow();
    void buildMenu();
    void reopenAll(bool setDate);
    void switchShift(int shift);
    bool drawMark(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx);

    db::DataModule *dm_ = nullptr;
    login::LoginWindow *login_ = nullptr;
    QWidget *calendarPopup_ = nullptr;
};

} // namespace journal
