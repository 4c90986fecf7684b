#pragma once

#include <QObject>

namespace timesheet {

// "The month changed": told whenever the hours of a month of the timesheet may differ
// from what a window last read of it (an entry saved or deleted, a month rebuilt). A
// window that shows the timesheet subscribes and reads the month afresh when it next
// shows it; the writers never touch another window's datasets.
class MonthNotice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void monthChanged(int month, int year);
};

// The program's one notice.
MonthNotice &monthNotice();

} // namespace timesheet
