#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What the pickers hand back to the window that opened them. A picker never writes into
// its caller's controls: the caller writes its own boxes and members from the result.
namespace catalogs {

// A person chosen in the worker picker.
struct PickedWorker {
    QString fio;          // full name, trimmed
    qint64 workerId = 0;  // personnel code read as a number: the entry's w_id
    qint64 personId = 0;  // the person's key in the personnel records (p_id)
};

// The worker picker's answer. chosen: the user pressed "Выбрать" (or double-clicked),
// also on an empty list; worker: the person, when the list had one.
struct WorkerChoice {
    bool chosen = false;
    std::optional<PickedWorker> worker;
};

// An operation chosen in the operations window as picker.
struct PickedOperation {
    qint64 operId = 0;    // o_id
    qint64 productId = 0; // i_id
    int stage = 0;        // naimen: 0 finished product, otherwise blanks
    double price = 0;     // the operation's price (its lowest norm price)
    QString caption;      // mark, operation type and stage joined by "; "
};

// A product chosen in the product picker.
struct PickedProduct {
    qint64 productId = 0;
    QString marka; // trimmed
};

// An operation type chosen in the operation types window as picker.
struct PickedOperationType {
    qint64 typeId = 0;
    QString name; // trimmed
};

} // namespace catalogs
