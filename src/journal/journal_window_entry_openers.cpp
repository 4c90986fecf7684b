// The journal opens the entry dialog: to add an entry, to change the current one, to show
// the current one.
#include "db/data_module.h"
#include "journal/entry_dialog.h"
#include "journal/journal_window.h"
#include "platform/data/dataset.h"
#include "platform/widgets/guard.h"

#include <QCheckBox>
#include <QDateEdit>

namespace journal {

namespace {

JournalState stateOf(const JournalWindow &j) {
    return {j.CurrentShift, j.dateEdit->date(), j.weekendBox->isChecked()};
}

} // namespace

// Coming back from the dialog re-reads the journal (activation), new entries included.
void JournalWindow::addEntry() {
    platform::guarded([this] {
        chooseCurrentQuery();
        entryDialog->prepareToAdd(stateOf(*this));
        showChild(entryDialog);
    });
}

void JournalWindow::editEntry() { showEntry(&EntryDialog::prepareToEdit); }

void JournalWindow::viewEntry() { showEntry(&EntryDialog::prepareToView); }

// The current entry in the dialog; afterwards the journal goes back to the record number
// it was on.
void JournalWindow::showEntry(bool (EntryDialog::*prepare)(const JournalState &)) {
    platform::guarded([this, prepare] {
        platform::Dataset &q = chooseCurrentQuery();
        const int recNo = q.recNo();
        if (!(entryDialog->*prepare)(stateOf(*this))) return;
        showChild(entryDialog);
        q.setRecNo(recNo);
    });
}

} // namespace journal
