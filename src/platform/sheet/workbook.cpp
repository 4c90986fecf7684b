#include "platform/sheet/workbook.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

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

// charPixels for the characters met in names and numbers (Latin and Cyrillic), looked up
// instead of classified on every measure.
constexpr char16_t kTabulated = 0x0500;
const std::array<float, kTabulated> &pixelTable() {
    static const std::array<float, kTabulated> table = [] {
        std::array<float, kTabulated> t{};
        for (char16_t u = 0; u < kTabulated; ++u) t[u] = float(charPixels(QChar(u)));
        return t;
    }();
    return table;
}

constexpr double kDigitPixels = 7;
// The file adds the cell's padding (5 pixels) to a width itself; a pixel more keeps the
// last letter off the grid line.
constexpr double kMarginPixels = 1;
constexpr double kBoldFactor = 1.08;

QString sheetName(int index) { return QStringLiteral("Лист%1").arg(index); }

bool columnBefore(const std::pair<int, SheetCell> &cell, int column) { return cell.first < column; }

} // namespace

Workbook::Workbook(int sheets) {
    for (int i = 1; i <= std::max(sheets, 1); ++i) sheets_.push_back(Sheet{sheetName(i), {}, {}, {}});
}

SheetCell &Workbook::cell(int sheet, int row, int column) {
    auto &rows = sheets_[size_t(sheet - 1)].rows;
    // Rows come in order: the last row, or a new one after it, is found without a search.
    // A new last row is given room for as many cells as the row before it: exports write
    // rows alike.
    auto r = rows.empty() || rows.rbegin()->first < row ? rows.emplace_hint(rows.end(), row, Row{})
             : rows.rbegin()->first == row           ? std::prev(rows.end())
                                                      : rows.try_emplace(row).first;
    if (r->second.empty() && r != rows.begin() && std::next(r) == rows.end())
        r->second.reserve(std::prev(r)->second.size());
    Row &cells = r->second;
    if (cells.empty() || cells.back().first < column) return cells.emplace_back(column, SheetCell{}).second;
    if (cells.back().first == column) return cells.back().second;
    auto c = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
    if (c->first != column) c = cells.emplace(c, column, SheetCell{});
    return c->second;
}

const SheetCell *Workbook::findCell(int sheet, int row, int column) const {
    if (!hasSheet(sheet)) return nullptr;
    const Sheet &s = sheets_[size_t(sheet - 1)];
    auto r = s.rows.find(row);
    if (r == s.rows.end()) return nullptr;
    auto c = std::lower_bound(r->second.begin(), r->second.end(), column, columnBefore);
    return c == r->second.end() || c->first != column ? nullptr : &c->second;
}

QString Workbook::text(int sheet, int row, int column) const {
    const SheetCell *c = findCell(sheet, row, column);
    return c ? textOf(sheet, *c).toString() : QString();
}

void Workbook::setText(int sheet, int row, int column, QStringView text) {
    text = text.left(kMaxTextLength);
    Sheet &s = sheets_[size_t(sheet - 1)];
    const char16_t *at = reinterpret_cast<const char16_t *>(text.utf16());
    if (!s.texts.empty() && at >= s.texts.data() && at < s.texts.data() + s.texts.size()) {
        // A text of this sheet: copied first, since adding to the texts may move them.
        setText(sheet, row, column, QStringView(text.toString()));
        return;
    }
    SheetCell &c = cell(sheet, row, column);
    const double before = c.textLength == 0 ? 0 : fittedWidth(textOf(sheet, c), c.bold);
    // A text written over another is kept after the others; the one it replaces stays unused.
    c.textAt = s.texts.size();
    c.textLength = uint32_t(text.size());
    s.texts.insert(s.texts.end(), text.utf16(), text.utf16() + text.size());
    const double after = text.isEmpty() ? 0 : fittedWidth(text, c.bold);
    Column &col = s.column(column);
    if (after >= col.widest) col.widest = after;
    else if (before >= col.widest) col.widestStale = true;
}

void Workbook::setBold(int sheet, int row, int column, bool bold) {
    SheetCell &c = cell(sheet, row, column);
    if (c.bold == bold) return;
    c.bold = bold;
    if (c.textLength == 0) return;
    // Bold text is wider: the column's widest text may change either way.
    Column &col = sheets_[size_t(sheet - 1)].column(column);
    const double now = fittedWidth(textOf(sheet, c), bold);
    if (now >= col.widest) col.widest = now;
    else if (!bold && fittedWidth(textOf(sheet, c), true) >= col.widest) col.widestStale = true;
}

double Workbook::widestIn(const Sheet &s, int column) const {
    double widest = 0;
    for (const auto &[row, cells] : s.rows) {
        auto c = std::lower_bound(cells.begin(), cells.end(), column, columnBefore);
        if (c != cells.end() && c->first == column && c->second.textLength > 0)
            widest = std::max(widest, fittedWidth(s.textOf(c->second), c->second.bold));
    }
    return widest;
}

void Workbook::fitColumn(int sheet, int column) {
    Sheet &s = sheets_[size_t(sheet - 1)];
    Column &col = s.column(column);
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
    if (column < 1 || size_t(column) >= s.columns.size() || s.columns[size_t(column)].fitted <= 0)
        return kDefaultColumnWidth;
    return s.columns[size_t(column)].fitted;
}

int Workbook::usedRows(int sheet) const {
    if (!hasSheet(sheet)) return 0;
    int n = 0;
    for (const auto &[row, cells] : sheets_[size_t(sheet - 1)].rows)
        if (!cells.empty()) ++n;
    return n;
}

bool Workbook::numberText(QStringView text, double *value) {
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
        QString c = text.toString();
        c.replace(u',', u'.');
        *value = c.toDouble();
    }
    return true;
}

double Workbook::fittedWidth(QStringView text, bool bold) {
    const std::array<float, kTabulated> &table = pixelTable();
    double px = 0;
    double widestLine = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n') {
            widestLine = std::max(widestLine, px);
            px = 0;
            continue;
        }
        px += u < kTabulated ? table[u] : charPixels(c);
    }
    px = std::max(widestLine, px);
    if (bold) px *= kBoldFactor;
    // Column width is counted in digit widths.
    return std::ceil((px + kMarginPixels) / kDigitPixels * 100.0) / 100.0;
}

} // namespace platform
