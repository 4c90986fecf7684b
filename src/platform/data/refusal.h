#pragma once

#include "platform/data/db_error.h"

#include <QString>

#include <vector>

namespace platform {

// How one kind of refusal by the server reads to a user. A rule names the SQLSTATE of the
// refusal, whole ("23503") or by its class ("08"), and the constraint the server names
// in its text ("oper_vid_fkey"); a rule without a constraint covers every refusal of its
// state.
struct RefusalRule {
    QString sqlState;
    QString constraint;
    QString message;
};

// The rules of the program, in one table (the data module installs the system's table at
// start). Replaces what was installed before.
void setRefusalRules(std::vector<RefusalRule> rules);
const std::vector<RefusalRule> &refusalRules();

// The constraint a refusal's text names (`violates check constraint "smena_time_check"`),
// empty when it names none.
QString refusedConstraint(const QString &serverText);

// The first line of the server's text without its severity ("ERROR:  "), the driver's
// prefixes and the trailing driver remarks.
QString serverPrimaryText(const QString &serverText);

// What a user is told about a refusal, in this order:
//   a rule for its state and the constraint it names;
//   the server's own words when they are Russian (refusals the system's functions raise);
//   a rule for its state, then for its state's class;
//   the program's own Russian message of the error (a lock wait that ran out);
//   a general message that the server refused the action.
QString refusalMessage(const DbError &e);

} // namespace platform
