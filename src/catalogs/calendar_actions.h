#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace db {
class DataModule;
}

// What the production calendar window writes, without a window: the days that differ
// from the week's rhythm and the surcharge factors of the collective agreement. Each
// action runs in one transaction; the database logs every change.
namespace catalogs {

// The kinds of surcharge as the database names them, and as the window shows them.
inline const QString kWeekendSurcharge = QStringLiteral("weekend");
inline const QString kThirdShiftSurcharge = QStringLiteral("shift3");
inline const QString kOvertimeSurcharge = QStringLiteral("overtime");
QString surchargeCaption(const QString &kind); // "Выходной и праздник", "Третья смена", "Переработка"

// Records a day of the calendar: a holiday (dayOff) or a weekend day moved to be worked.
// A day already in the calendar takes the new kind and note.
void saveCalendarDay(db::DataModule &dm, const QDate &day, bool dayOff, const QString &note);
void deleteCalendarDay(db::DataModule &dm, qint64 id);

// Sets the factor of a kind of surcharge from a date on; a factor already set from that
// date is changed.
void saveSurcharge(db::DataModule &dm, const QString &kind, const QDate &from, double factor);
// Deletes a factor unless it is the first of its kind (which holds from the first day an
// entry can have); false when refused.
bool deleteSurcharge(db::DataModule &dm, qint64 id);

} // namespace catalogs
