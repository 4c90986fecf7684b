#pragma once

#include "platform/data/refusal.h"

#include <vector>

namespace db {

// What the user is told when the server refuses a statement of this system: one row per
// SQLSTATE and constraint of the schema that users can meet. A new constraint or a new
// refusal of a function gets its row here.
const std::vector<platform::RefusalRule> &refusals();

} // namespace db
