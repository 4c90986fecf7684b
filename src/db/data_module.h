#pragma once

#include "db/connection_text.h"
#include "platform/data/connection.h"
#include "platform/data/dataset.h"

#include <QObject>
#include <QVariantMap>

#include <functional>

namespace db {

// The shared database layer: the one connection ADO_DB and the datasets and commands
// that more than one window uses. Created first by the composition root (app/forms) at
// start-up; the connection opens at once with the default connection text.
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(const ConnectionDefaults &defaults, QObject *parent = nullptr);

    const ConnectionDefaults &defaults() const { return defaults_; }

    // Runs the count statement on Control with its parameters and answers whether its cnt
    // is above 0: the thing exists already. The catalog actions ask it before they write;
    // the window that called the action says so in its own words.
    bool IsDuplicate(const QString &statement, const QVariantMap &params = {});

    // The scratch query Control, used the one way every user of it needs: its text is
    // replaced by statement, the parameters are bound, it opens, read (when given) gets the
    // open dataset, and it is closed again, also when a step throws.
    void runControl(const QString &statement, const std::function<void(platform::Dataset &)> &read = {},
                    const QVariantMap &params = {});
    // Runs one statement that returns nothing, with its parameters, on the connection (inside
    // the caller's transaction when one is open). Returns the number of rows it changed.
    int runCommand(const QString &statement, const QVariantMap &params = {});
    // The one value of a one-row statement on Control (an empty value when it has no row).
    platform::FieldValue controlValue(const QString &statement, const QString &field, const QVariantMap &params = {});

    // The journal query of a shift: Smena2, Smena3, Smena4 for 2 to 4, Smena1 otherwise.
    platform::Dataset &journalQuery(int shift);

    platform::Connection ADO_DB;

    platform::Dataset Smena1{ADO_DB, QStringLiteral("Smena1")};
    platform::Dataset Smena2{ADO_DB, QStringLiteral("Smena2")};
    platform::Dataset Smena3{ADO_DB, QStringLiteral("Smena3")};
    platform::Dataset Smena4{ADO_DB, QStringLiteral("Smena4")};
    platform::Dataset Workers{ADO_DB, QStringLiteral("Workers")};
    platform::Dataset Izdel{ADO_DB, QStringLiteral("Izdel")};
    platform::Dataset Oper{ADO_DB, QStringLiteral("Oper")};
    platform::Dataset Vid_oper{ADO_DB, QStringLiteral("Vid_oper")};
    // The timesheet of shifts 1 to 3; the timesheet window gives them their statements.
    platform::Dataset H_Tabel_1{ADO_DB, QStringLiteral("H_Tabel_1")};
    platform::Dataset H_Tabel_2{ADO_DB, QStringLiteral("H_Tabel_2")};
    platform::Dataset H_Tabel_3{ADO_DB, QStringLiteral("H_Tabel_3")};
    platform::Dataset Control{ADO_DB, QStringLiteral("Control")};
    platform::Command DelSmena{ADO_DB};
    platform::Command H_Tabel_ins{ADO_DB};
    platform::Command Oper_ins{ADO_DB};
    platform::Command Oper_ed{ADO_DB};
    platform::Command Oper_del{ADO_DB};

private:
    ConnectionDefaults defaults_;
};

} // namespace db
