/*
 * Fills a workbook held in memory and, when it is shown, saves it to a file reserved beforehand
 * and opens it. ExcelOpen must succeed first: it reserves a new empty file in the export folder
 * and creates the workbook. Writes check the sheet and the cell before setting text, and ExcelShow
 * saves the workbook and hands the file to the opener. The process-wide SpreadsheetDesk, replaced
 * through setSpreadsheetDesk, decides the folder and the opener for every handle. A reserved file
 * that no save has filled is deleted on reopen or destruction.
 */
#include "exports/spreadsheet.h"

#include "platform/widgets/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace exports {

namespace {

const QString kCannotOpenFile = QStringLiteral("Ошибка открытия файла Microsoft Excel.");
const QString kCannotOpenApp = QStringLiteral("Невозможно открыть Microsoft Excel.");
const QString kBadSheetCaption = QStringLiteral("Ошибочный номер листа Microsoft Excel");
const QString kWriteCaption = QStringLiteral("Ошибка Microsoft Excel");

// This is a function-local static created on first use, and setSpreadsheetDesk overwrites it.
// Later calls of spreadsheetFolder and showFile therefore see the new folder and opener.
SpreadsheetDesk &desk() {
    static SpreadsheetDesk d;
    return d;
}

// An opener set in the desk replaces both the xdg check and the desktop call. Otherwise a false
// answer from either of them makes ExcelShow show its "cannot open" box.
bool showFile(const QString &path) {
    if (desk().open) return desk().open(path);
    return desktopHasSpreadsheetApplication() && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// For example, "  a/b:c " trims to "a/b:c" and becomes "a_b_c". Control characters below 32 are
// replaced as well. A title that trims to nothing becomes "Книга".
QString fileNamePart(const QString &title) {
    QString name = title.trimmed();
    for (QChar &c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = u'_';
    return name.isEmpty() ? QStringLiteral("Книга") : name;
}

// Creates path as a new empty file; false (with the reason) when it exists or cannot be made.
bool createNewFile(const QString &path, QString *reason) {
    QFile f(path);
    // NewOnly makes the open fail when the file exists, so checking and creating happen in one
    // step and an existing file is never truncated. reason must not be null.
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
    *reason = f.errorString();
    return false;
}

} // namespace

void setSpreadsheetDesk(SpreadsheetDesk d) { desk() = std::move(d); }

bool desktopHasSpreadsheetApplication() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return true;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                          QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    // The query gets up to 5 seconds. On a timeout, a crash or a non-zero exit, the process is
    // killed and given 1 second to end before the function falls back to true.
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    // The query prints the default application's desktop entry. Empty output means no application
    // is set for .xlsx files.
    return !query.readAllStandardOutput().trimmed().isEmpty();
#else
    return true;
#endif
}


QString spreadsheetFolder() {
    // A folder from the desk is returned unchecked. ExcelOpen creates it if needed with mkpath.
    if (!desk().folder.isEmpty()) return desk().folder;
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QDir::homePath() : docs;
}

QString freeWorkbookPath(const QString &folder, const QString &title) {
    const QString base = QDir(folder).filePath(fileNamePart(title));
    QString path = base + QStringLiteral(".xlsx");
    // This only looks and creates nothing. For example, if "Отчёт.xlsx" and "Отчёт (2).xlsx"
    // exist, n=2 is taken and n=3 gives "Отчёт (3).xlsx".
    for (int n = 2; QFileInfo::exists(path); ++n) path = base + QStringLiteral(" (%1).xlsx").arg(n);
    return path;
}

Spreadsheet::Spreadsheet(QString title) : title_(std::move(title)) {}

Spreadsheet::~Spreadsheet() { dropUnwrittenFile(); }

// A save that failed also leaves written_ false, so whatever that save left in the file is removed
// too.
void Spreadsheet::dropUnwrittenFile() {
    // The empty file that kept the name for a workbook never written goes again.
    if (!path_.isEmpty() && !written_) QFile::remove(path_);
}

int Spreadsheet::ExcelOpen(const QString &fileName) {
    // Reopening on the same handle first discards the previous unwritten file and workbook, so a
    // handle holds at most one reserved file.
    dropUnwrittenFile();
    book_.reset();
    path_.clear();
    written_ = false;

    const QString folder = spreadsheetFolder();
    QString path;
    QString reason;
    bool taken = false;
    // mkpath also succeeds when the folder already exists. On failure, the box names the folder in
    // place of a file.
    if (!QDir().mkpath(folder)) {
        path = folder;
        reason = QStringLiteral("папку нельзя создать");
    } else if (fileName.isEmpty()) {
        // Another program may take the free name between the look and the creation: look again.
        for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
            path = freeWorkbookPath(folder, title_);
            taken = createNewFile(path, &reason);
            if (!taken && !QFileInfo::exists(path)) break; // not a race: the folder refuses
        }
    } else {
        // A relative name is resolved under the export folder. An absolute name keeps its own
        // folder.
        path = QDir(folder).absoluteFilePath(fileName);
        if (QFileInfo::exists(path)) reason = QStringLiteral("файл уже существует");
        else taken = createNewFile(path, &reason);
    }
    // This is also reached after 20 lost races. reason then holds the last create error.
    if (!taken) {
        platform::errorBox(kCannotOpenFile + u'\n' + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
        return -1;
    }
    // path_ and book_ are set only here, after the file was taken. Before that, writes fail
    // checkCell and ExcelShow returns at once.
    path_ = path;
    book_ = std::make_unique<platform::Workbook>();
    return 1;
}

int Spreadsheet::ExcelShow(bool visible) {
    if (!book_ || !visible) return 1;
    // save returns an empty string on success and the reason text otherwise. Each later
    // ExcelShow(true) rewrites the file with the current cells.
    const QString failure = book_->save(path_);
    if (!failure.isEmpty()) {
        // A failed re-save marks the file unwritten again even if an earlier show wrote it, so the
        // destructor deletes the file.
        written_ = false;
        platform::errorBox(kCannotOpenFile + u'\n' + QDir::toNativeSeparators(path_) + QStringLiteral(": ") + failure);
        return 1;
    }
    written_ = true;
    // A failed opener leaves written_ true, so the saved file stays.
    if (!showFile(path_)) platform::errorBox(kCannotOpenApp + u'\n' + QDir::toNativeSeparators(path_));
    return 1;
}

// A missing workbook or sheet gets the sheet-number caption. An invalid cell or a text over
// kMaxTextLength gets the write caption. Both use a text such as "лист 1, столбец 3, строка 7".
int Spreadsheet::checkCell(int sheet, int column, int row, const QString &text) {
    auto failure = [&] {
        return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row);
    };
    if (!book_ || !book_->hasSheet(sheet)) {
        platform::errorBox(failure(), kBadSheetCaption);
        return -1;
    }
    if (!platform::Workbook::validCell(row, column) || text.size() > platform::Workbook::kMaxTextLength) {
        platform::errorBox(failure(), kWriteCaption);
        return -1;
    }
    return 0;
}

int Spreadsheet::ExcelWriteValue(int sheet, int column, int row, const QString &text) {
    // The empty-text check comes before validation, so an empty text returns 1 even for an invalid
    // cell or before ExcelOpen.
    if (text.isEmpty()) return 1;
    if (checkCell(sheet, column, row, text) < 0) return -1;
    // Workbook takes row before column, the reverse of this method's parameters.
    book_->setText(sheet, row, column, text);
    return 1;
}

int Spreadsheet::ExcelWriteCell(int sheet, int column, int row, const QString &text, bool textFormat,
                                bool fitColumn, bool bold) {
    if (text.isEmpty()) return 1;
    if (checkCell(sheet, column, row, text) < 0) return -1;
    if (textFormat) book_->setTextFormat(sheet, row, column);
    book_->setText(sheet, row, column, text);
    // The font is set before the column is fitted, so that a bold text fits as well.
    book_->setBold(sheet, row, column, bold);
    // The column is fitted after the text is set, so the new text counts toward the width.
    if (fitColumn) book_->fitColumn(sheet, column);
    return 1;
}

} // namespace exports
