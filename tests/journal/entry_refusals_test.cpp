// Refusals in the entry dialog: what the dialog checks itself, what the server refuses,
// and a brigade division that fails (a lock held by another user, a connection cut while
// waiting), which keeps the dialog open with its brigade so that it can be divided again,
// then or later.
#include "entry_fixture.h"

#include "platform/widgets/data_grid.h"


namespace {

const QString kBusy = QStringLiteral("Данные заняты другим пользователем, повторите позже");

class EntryRefusalsTest : public EntryFixture {
protected:
    static void press(const char *name) { child<QPushButton>(&dialog(), name)->click(); }
    static void setText(const char *box, const QString &text) { child<QLineEdit>(&dialog(), box)->setText(text); }
    // Opens the journal's current entry for editing and runs inside in the dialog.
    void inEditedEntry(const std::function<void()> &inside) {
        auto &j = *app::forms().Form1;
        whileShown(dialog(), inside, [&] { j.editButton->click(); });
    }
    QString entries() { return count(QStringLiteral("accounts_dep.smena")); }
    QString pendingBrigade() { return count(QStringLiteral("accounts_dep.person_temp")); }
    static QString brigadeShown() {
        return testsupport::column(child<platform::DataGrid>(&dialog(), "DBGrid2"), QStringLiteral("s_caption")).join(u'|');
    }
    static QString enabledOf(std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *n : names)
            out << QLatin1String(n) + (child<QWidget>(&dialog(), n)->isEnabled() ? QStringLiteral("=1") : QStringLiteral("=0"));
        return out.join(u' ');
    }
};

struct SaveRefusal {
    const char *name;
    const char *quantity, *defects, *hours;
    platform::BoxKind kind;
    const char *message;
    const char *serverWords; // in the details; empty: the dialog refused before the server did
};

std::ostream &operator<<(std::ostream &os, const SaveRefusal &c) { return os << c.name; }

class EntrySaveRefusalTest : public EntryRefusalsTest, public ::testing::WithParamInterface<SaveRefusal> {};

TEST_P(EntrySaveRefusalTest, TheDialogSaysWhyAndTheEntryStaysAsItWas) {
    const SaveRefusal &c = GetParam();
    const qint64 id = add({.pieces = 4, .hours = 2, .docItem = 950002}); // a line without a required quantity
    openJournal();
    inEditedEntry([&] {
        setText("Edit3", QString::fromUtf8(c.quantity));
        setText("Edit4", QString::fromUtf8(c.defects));
        setText("Edit6", QString::fromUtf8(c.hours));
        press("Button1");
        EXPECT_TRUE(dialog().isVisible());
        EXPECT_EQ(child<QLineEdit>(&dialog(), "Edit6")->text(), QString::fromUtf8(c.hours)) << "what was typed stays";
    });
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    EXPECT_EQ(messages.boxes()[0].kind, c.kind);
    EXPECT_EQ(messages.boxes()[0].text, QString::fromUtf8(c.message));
    if (*c.serverWords)
        EXPECT_TRUE(messages.boxes()[0].details.contains(QString::fromUtf8(c.serverWords)))
            << messages.boxes()[0].details.toStdString();
    EXPECT_EQ(entryRow(id, QStringLiteral("kol_vo, brak, time")), QStringLiteral("4|0|2"));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, EntrySaveRefusalTest,
    ::testing::Values(SaveRefusal{"HoursAboveADay", "5", "0", "25", platform::BoxKind::Error,
                                  "Время не может быть больше 24 часов!", ""},
                      SaveRefusal{"DefectsBeyondTheirColumn", "50000", "40000", "8", platform::BoxKind::Error,
                                  "Брак не может быть больше 32 767!", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// Васильев waits in the brigade of entry id, as a division that failed leaves him.
class BrigadeDivisionTest : public EntryRefusalsTest {
protected:
    void SetUp() override {
        EntryRefusalsTest::SetUp();
        id = add({.pieces = 10, .docItem = kLine});
        db.admin(QStringLiteral("insert into accounts_dep.person_temp(id_smena, id_person) values (%1, 1003)").arg(id));
    }
    qint64 id = 0;
};

TEST_F(BrigadeDivisionTest, AnEntryLeftUndividedIsDividedWhenOpenedAgain) {
    openJournal();
    QString shown, enabled;
    bool closedByDivision = false;
    inEditedEntry([&] {
        shown = brigadeShown();
        enabled = enabledOf({"GroupBox1", "DBGrid2", "Button7", "Button8", "Button9"});
        press("Button9");
        closedByDivision = !dialog().isVisible();
    });
    EXPECT_EQ(shown, QStringLiteral("Антонов Алексей Иванович|Васильев Глеб Олегович")); // the entry's own worker first
    EXPECT_EQ(enabled, QStringLiteral("GroupBox1=1 DBGrid2=1 Button7=1 Button8=1 Button9=1"));
    EXPECT_TRUE(closedByDivision);
    EXPECT_TRUE(messages.boxes().empty()) << messages.summary().toStdString();
    EXPECT_EQ(entries(), QStringLiteral("2"));
    EXPECT_EQ(pendingBrigade(), QStringLiteral("0"));
    EXPECT_EQ(db.adminValue(QStringLiteral("select string_agg(concat_ws('/', w_id, kol_vo), ' ' order by w_id) "
                                           "from accounts_dep.smena")),
              QStringLiteral("101/5 103/5"));
}

enum class Failure { HeldLock, CutConnection };

class BrigadeDivisionFailureTest : public BrigadeDivisionTest, public ::testing::WithParamInterface<Failure> {
protected:
    // While another foreman keeps the entry busy, "Сохранить" of the brigade is pressed;
    // with CutConnection the program's connection is cut while the division waits.
    void pressWhileBusy(Failure failure) {
        testsupport::Session other(db, QStringLiteral("master"), QStringLiteral("master1"));
        platform::Transaction busy(other.c);
        other.exec(QStringLiteral("select id from accounts_dep.smena where id = %1 for update").arg(id));
        if (failure == Failure::HeldLock) {
            app::dm().ADO_DB.setSessionSetting(QStringLiteral("lock_timeout"), QStringLiteral("300ms"));
            press("Button9");
            app::dm().ADO_DB.setSessionSetting(QStringLiteral("lock_timeout"), platform::Connection::kLockTimeout);
            return;
        }
        // The division waits for the lock, and the program's connection is cut meanwhile.
        testsupport::cutOnceItWaitsForALock(db, backendOfTheProgram(), [&] { press("Button9"); });
    }
    static QString backendOfTheProgram() {
        platform::Dataset q(app::dm().ADO_DB);
        q.setSql(QStringLiteral("select pg_backend_pid() as pid"));
        q.open();
        return q.field(QStringLiteral("pid")).asString();
    }
};

TEST_P(BrigadeDivisionFailureTest, TheDialogKeepsItsBrigadeSaysWhyAndDividesOnTheNextPress) {
    const Failure failure = GetParam();
    openJournal();
    QString shownAfterFailure, enabledAfterFailure;
    bool openAfterFailure = false, closedByDivision = false;
    inEditedEntry([&] {
        pressWhileBusy(failure);
        openAfterFailure = dialog().isVisible();
        shownAfterFailure = brigadeShown();
        enabledAfterFailure = enabledOf({"DBGrid2", "Button7", "Button8", "Button9"});
        EXPECT_EQ(entries(), QStringLiteral("1")) << "nothing of the division was written";
        EXPECT_EQ(pendingBrigade(), QStringLiteral("1"));
        press("Button9"); // the other user is done
        closedByDivision = !dialog().isVisible();
    });
    ASSERT_EQ(messages.boxes().size(), 1u) << messages.summary().toStdString();
    // A cut before the division wrote anything is repeated on a new connection, which then
    // meets the same held lock: the user is told the cause that remains.
    EXPECT_EQ(messages.boxes()[0].text, kBusy);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_EQ(shownAfterFailure, QStringLiteral("Антонов Алексей Иванович|Васильев Глеб Олегович"));
    EXPECT_EQ(enabledAfterFailure, QStringLiteral("DBGrid2=1 Button7=1 Button8=1 Button9=1"));
    EXPECT_TRUE(closedByDivision);
    EXPECT_EQ(entries(), QStringLiteral("2"));
    EXPECT_EQ(pendingBrigade(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Causes, BrigadeDivisionFailureTest, ::testing::Values(Failure::HeldLock, Failure::CutConnection),
                         [](const auto &info) {
                             return std::string(info.param == Failure::HeldLock ? "HeldLock" : "CutConnection");
                         });

} // namespace
