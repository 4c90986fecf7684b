#include "platform/sheet/workbook.h"

#include <xlsxwriter.h>

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace platform {

namespace {

// libxlsxwriter prints numbers and column widths with "%G", which follows LC_NUMERIC: under
// a Russian numeric locale it would write "8,43" where the file format needs "8.43", and
// the file would not open. The numeric locale is "C" for the life of this guard.
class CNumericLocale {
public:
    CNumericLocale() {
        if (const char *now = std::setlocale(LC_NUMERIC, nullptr)) saved_ = now;
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale() {
        if (!saved_.empty()) std::setlocale(LC_NUMERIC, saved_.c_str());
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    std::string saved_;
};

// Advance of a character in pixels in Calibri 11 at 96 dpi (the default font of a new
// workbook, whose digits are 7 pixels wide), by character class.
double charPixels(QChar c) {
    const char16_t u = c.unicode();
    if (c.isDigit()) return 7;
    switch (u) {
    case u' ': return 3;
    case u'.': case u',': case u':': case u';': case u'\'': case u'!': case u'|': return 3.5;
    case u'(': case u')': case u'[': case u']': case u'-': case u'/': case u'"': return 4.5;
    case u'i': case u'l': case u'j': case u'I': case u'f': case u't': case u'r': return 3.5;
    case u'm': case u'w': case u'M': case u'W': return 11;
    case u'ж': case u'ш': case u'щ': case u'ю': case u'ы': case u'м': return 9.5;
    case u'Ж': case u'Ш': case u'Щ': case u'Ю': case u'Ы': case u'М': case u'Ф': return 12;
    default: break;
    }
    if (c.isUpper()) return 8.5;
    if (c.isLower()) return (u >= 0x0430 && u <= 0x045F) ? 7 : 6.5;
    return 7;
}

constexpr double kDigitPixels = 7;
// The file adds the cell's padding (5 pixels) to a width itself; a pixel more keeps the
// last letter off the grid line.
constexpr double kMarginPixels = 1;
constexpr double kBoldFactor = 1.08;

QString sheetName(int index) { return QStringLiteral("Лист%1").arg(index); }

} // namespace

Workbook::Workbook(int sheets) {
    for (int i = 1; i <= std::max(sheets, 1); ++i) sheets_.push_back(Sheet{sheetName(i), {}, {}});
}

SheetCell &Workbook::cell(int sheet, int row, int column) { return sheets_[size_t(sheet - 1)].rows[row][column]; }

const SheetCell *Workbook::findCell(int sheet, int row, int column) const {
    if (!hasSheet(sheet)) return nullptr;
    const Sheet &s = sheets_[size_t(sheet - 1)];
    auto r = s.rows.find(row);
    if (r == s.rows.end()) return nullptr;
    auto c = r->second.find(column);
    return c == r->second.end() ? nullptr : &c->second;
}

void Workbook::setText(int sheet, int row, int column, const QString &text) {
    SheetCell &c = cell(sheet, row, column);
    const double before = c.text.isEmpty() ? 0 : fittedWidth(c.text, c.bold);
    c.text = text;
    const double after = text.isEmpty() ? 0 : fittedWidth(text, c.bold);
    Column &col = sheets_[size_t(sheet - 1)].columns[column];
    if (after >= col.widest) col.widest = after;
    else if (before >= col.widest) col.widestStale = true;
}

void Workbook::setBold(int sheet, int row, int column, bool bold) {
    SheetCell &c = cell(sheet, row, column);
    if (c.bold == bold) return;
    c.bold = bold;
    if (c.text.isEmpty()) return;
    // Bold text is wider: the column's widest text may change either way.
    Column &col = sheets_[size_t(sheet - 1)].columns[column];
    const double now = fittedWidth(c.text, bold);
    if (now >= col.widest) col.widest = now;
    else if (!bold && fittedWidth(c.text, true) >= col.widest) col.widestStale = true;
}

double Workbook::widestIn(const Sheet &s, int column) const {
    double widest = 0;
    for (const auto &[row, cells] : s.rows) {
        auto c = cells.find(column);
        if (c != cells.end() && !c->second.text.isEmpty())
            widest = std::max(widest, fittedWidth(c->second.text, c->second.bold));
    }
    return widest;
}

void Workbook::fitColumn(int sheet, int column) {
    Sheet &s = sheets_[size_t(sheet - 1)];
    Column &col = s.columns[column];
    if (col.widestStale) {
        col.widest = widestIn(s, column);
        col.widestStale = false;
    }
    // A column without text keeps the default width, as fitting an empty column does.
    col.fitted = col.widest > 0 ? col.widest : 0;
}

double Workbook::columnWidth(int sheet, int column) const {
    if (!hasSheet(sheet)) return kDefaultColumnWidth;
    const Sheet &s = sheets_[size_t(sheet - 1)];
    auto c = s.columns.find(column);
    return c == s.columns.end() || c->second.fitted <= 0 ? kDefaultColumnWidth : c->second.fitted;
}

int Workbook::usedRows(int sheet) const {
    if (!hasSheet(sheet)) return 0;
    int n = 0;
    for (const auto &[row, cells] : sheets_[size_t(sheet - 1)].rows)
        if (!cells.empty()) ++n;
    return n;
}

bool Workbook::numberText(const QString &text, double *value) {
    const int n = int(text.size());
    int i = 0;
    if (i < n && text[i] == u'-') ++i;
    const int intStart = i;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
    const int intDigits = i - intStart;
    if (intDigits == 0) return false;
    if (intDigits > 1 && text[intStart] == u'0') return false; // "007" is a code, not seven
    int fracDigits = 0;
    if (i < n && text[i] == u',') {
        ++i;
        const int fracStart = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
        fracDigits = i - fracStart;
        if (fracDigits == 0) return false;
    }
    if (i < n && text[i] == u'E') {
        // The exponent as numbers are written in general form: "1E-05", "1,5E+20". A code
        // such as "2E3" stays text.
        ++i;
        if (i >= n || (text[i] != u'+' && text[i] != u'-')) return false;
        ++i;
        const int expStart = i;
        while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i;
        if (i - expStart < 2 || i - expStart > 3) return false;
    }
    if (i != n || intDigits + fracDigits > 15) return false;
    if (value) {
        QString c = text;
        c.replace(u',', u'.');
        *value = c.toDouble();
    }
    return true;
}

double Workbook::fittedWidth(const QString &text, bool bold) {
    double px = 0;
    double widestLine = 0;
    for (QChar c : text) {
        if (c == u'\n') {
            widestLine = std::max(widestLine, px);
            px = 0;
            continue;
        }
        px += charPixels(c);
    }
    px = std::max(widestLine, px);
    if (bold) px *= kBoldFactor;
    // Column width is counted in digit widths.
    return std::ceil((px + kMarginPixels) / kDigitPixels * 100.0) / 100.0;
}

QString Workbook::save(const QString &path) const {
    CNumericLocale cLocale;
    const QByteArray file = QFile::encodeName(path);
    errno = 0;
    lxw_workbook *wb = workbook_new(file.constData());
    if (!wb) return QStringLiteral("не удалось создать книгу: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));

    lxw_format *formats[4] = {nullptr, nullptr, nullptr, nullptr}; // [textFormat*2 + bold]
    for (int f = 1; f < 4; ++f) {
        formats[f] = workbook_add_format(wb);
        if (f & 2) format_set_num_format(formats[f], "@");
        if (f & 1) format_set_bold(formats[f]);
    }

    lxw_error firstError = LXW_NO_ERROR;
    QString where;
    auto note = [&](lxw_error e, int row, int column) {
        if (e != LXW_NO_ERROR && firstError == LXW_NO_ERROR) {
            firstError = e;
            where = row > 0 ? QStringLiteral(" (строка %1, столбец %2)").arg(row).arg(column) : QString();
        }
    };

    for (const Sheet &s : sheets_) {
        const QByteArray name = s.name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            note(LXW_ERROR_MEMORY_MALLOC_FAILED, 0, 0);
            break;
        }
        for (const auto &[column, col] : s.columns) {
            if (col.fitted > 0)
                note(worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), col.fitted, nullptr), 0, 0);
        }
        for (const auto &[row, cells] : s.rows) {
            for (const auto &[column, c] : cells) {
                lxw_format *fmt = formats[(c.textFormat ? 2 : 0) + (c.bold ? 1 : 0)];
                const auto r = lxw_row_t(row - 1);
                const auto k = lxw_col_t(column - 1);
                double number = 0;
                if (c.text.isEmpty()) {
                    if (fmt) note(worksheet_write_blank(ws, r, k, fmt), row, column);
                } else if (!c.textFormat && numberText(c.text, &number)) {
                    note(worksheet_write_number(ws, r, k, number, fmt), row, column);
                } else {
                    const QByteArray utf8 = c.text.toUtf8();
                    note(worksheet_write_string(ws, r, k, utf8.constData(), fmt), row, column);
                }
            }
        }
    }

    errno = 0;
    const lxw_error closed = workbook_close(wb); // frees the workbook whatever it returns
    if (firstError == LXW_NO_ERROR && closed != LXW_NO_ERROR) {
        firstError = closed;
        if (closed == LXW_ERROR_CREATING_XLSX_FILE && errno != 0)
            where = QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    }
    if (firstError == LXW_NO_ERROR) return {};
    return QString::fromUtf8(lxw_strerror(firstError)) + where;
}

} // namespace platform
