#pragma once

namespace platform {
class Dataset;
}

namespace exports {

// The operations with their older single price, from the operations window's XLS_Rep,
// opened: mark, operation type, price and stage, into a workbook named
// "Операции <today>", shown when complete.
void exportOperations(platform::Dataset &XLS_Rep);

} // namespace exports
