// Workbook::save: the workbook as an .xlsx file, written part by part into a zip archive.
// A sheet's XML is produced row by row and deflated as it goes; texts are kept once, in the
// shared strings part, as spreadsheet applications write them.
#include "platform/sheet/workbook.h"
#include "platform/sheet/zip_archive.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// The namespaces that the parts and relationships below are written under.
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// The styles a cell can have, numbered as the styles part lists them: text format ("@")
// counts 2, bold 1.
int styleOf(const SheetCell &c) { return (c.textFormat ? 2 : 0) + (c.bold ? 1 : 0); }

// cellXfs are listed in styleOf's order: 0 plain, 1 bold font, 2 number format 49 (text "@"), 3
// both. A cell's s attribute is the index into this list.
const char kStyles[] =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"2\">"
    "<font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/><charset val=\"204\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/><charset val=\"204\"/></font>"
    "</fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"4\">"
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>"
    "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" applyFont=\"1\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\"/>"
    "</styleSheet>";

// Room for a row's own markup, and for each of its cells.
constexpr size_t kRowRoom = 32;
// Worst case for a cell: «<c r="» with at most three letters, seven row digits and a quote (17), «
// s="3"» (6), then either «><v>», a number of at most 22 characters and «</v></c>», or «
// t="s"><v>», at most ten index digits and «</v></c>»: well under 96. A row's own markup with
// seven digits is 23 bytes.
constexpr size_t kCellRoom = 96;

// Copies without a terminator and returns the position after it; the caller must have made room.
char *put(char *p, const char *text, size_t size) {
    std::memcpy(p, text, size);
    return p + size;
}
// Drops the literal's closing NUL.
template <size_t N> char *put(char *p, const char (&text)[N]) { return put(p, text, N - 1); }

void appendNumber(std::string &out, long long v) {
    char digits[24];
    // 24 characters hold any long long, with its sign.
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, r.ptr);
}

// "A" for 1, "AG" for 33.
std::string columnLetters(int column) {
    std::string letters;
    // Digits in base 26 without a zero: for 33, (32 % 26) gives 'G', then c = 1 gives 'A', so
    // "AG". For 26 the result is "Z", and 27 gives "AA".
    for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), char('A' + (c - 1) % 26));
    return letters;
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Text as XML character data. Characters XML cannot hold (controls other than tab and line
// breaks) are written as the file format's escapes "_xHHHH_"; an underscore that would
// read as the start of such an escape is itself escaped, so every text reads back as it was.
void appendEscaped(std::string &out, const QByteArray &utf8) {
    // Works on UTF-8 bytes. Every byte of a multibyte character is 0x80 or above, so it passes
    // through the default case unchanged.
    const char *p = utf8.constData();
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '_':
            // Only the underscore is replaced, and the rest is copied as it is: "_x0041_" becomes
            // "_x005F_x0041_", which reads back as the original text.
            if (i + 6 < n && p[i + 1] == 'x' && isHex(p[i + 2]) && isHex(p[i + 3]) && isHex(p[i + 4]) &&
                isHex(p[i + 5]) && p[i + 6] == '_')
                out += "_x005F_";
            else
                out += c;
            break;
        default:
            // For example, byte 0x01 becomes "_x0001_". Tab, line feed and carriage return are
            // kept as they are.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                static const char hex[] = "0123456789ABCDEF";
                out += "_x00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
                out += '_';
            } else {
                out += c;
            }
        }
    }
}

// The width the file holds for a column width in characters: the file counts the cell's
// padding (5 pixels) in, in 7-pixel digits, to 1/256 of a character.
double widthInFile(double characters) {
    // For 8.43 characters: floor(59.01 + 0.5) + 5 = 64 pixels, and 64/7·256 = 2340.57 becomes
    // 2340, so 9.140625. Below one character, 12 pixels count per character and no padding is
    // added.
    const double pixels = characters < 1 ? std::floor(characters * 12 + 0.5) : std::floor(characters * 7 + 0.5) + 5;
    return std::floor(pixels / 7 * 256) / 256;
}

// The sheets' texts, each kept once and numbered in the order first written.
class SharedStrings {
public:
    // The texts are views into the workbook, which outlives this table.
    unsigned indexOf(QStringView text) {
        // uses_ counts every reference and becomes the count attribute; texts_ holds each distinct
        // text once, for uniqueCount. Views with equal contents hash and compare equal, so a
        // repeated text gets its first index.
        ++uses_;
        auto [at, added] = index_.try_emplace(text, unsigned(texts_.size()));
        if (added) texts_.push_back(text);
        return at->second;
    }
    bool empty() const { return texts_.empty(); }
    void write(ZipArchive &zip) const {
        std::string out = kXmlHead;
        out += "<sst xmlns=\"";
        out += kMainNs;
        out += "\" count=\"";
        appendNumber(out, uses_);
        out += "\" uniqueCount=\"";
        appendNumber(out, qsizetype(texts_.size()));
        out += "\">";
        for (QStringView t : texts_) {
            // Every stored text is non-empty, since save asks for an index only for non-empty
            // texts. Spaces at either end need xml:space="preserve" to survive reading.
            const bool edges = t.front().isSpace() || t.back().isSpace();
            out += edges ? "<si><t xml:space=\"preserve\">" : "<si><t>";
            appendEscaped(out, t.toUtf8());
            out += "</t></si>";
            // Each string is handed to the archive at once, so the buffer never holds more than
            // one text.
            zip.append(out);
            out.clear();
        }
        out += "</sst>";
        zip.append(out);
    }

private:
    struct ViewHash {
        size_t operator()(QStringView v) const { return qHash(v); }
    };
    std::unordered_map<QStringView, unsigned, ViewHash> index_;
    std::vector<QStringView> texts_;
    long long uses_ = 0;
};

} // namespace

// Sheets are written first, because the shared strings are collected while the cells are written.
// After them come the strings, the workbook, its relationships, the styles, the package
// relationships and the content types. Only open and close are checked; their failure text is
// returned.
QString Workbook::save(const QString &path) const {
    ZipArchive zip(path);
    if (!zip.open()) return zip.failure();
    SharedStrings strings;
    std::vector<std::string> letters; // column letters by column, made as columns are met
    // Letters are made once per column and cached; slot 0 stays empty, as columns start at 1.
    auto lettersOf = [&letters](int column) -> const std::string & {
        if (size_t(column) >= letters.size()) {
            const size_t from = letters.size();
            letters.resize(size_t(column) + 1);
            for (size_t c = std::max<size_t>(from, 1); c < letters.size(); ++c) letters[c] = columnLetters(int(c));
        }
        return letters[size_t(column)];
    };

    for (size_t i = 0; i < sheets_.size(); ++i) {
        const Sheet &s = sheets_[i];
        // The part of sheet i+1 is sheet(i+1).xml, the target of relationship rId(i+1) written
        // below.
        const std::string part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        zip.beginEntry(part.c_str());
        std::string out = kXmlHead;
        out += "<worksheet xmlns=\"";
        out += kMainNs;
        out += "\" xmlns:r=\"";
        out += kRelNs;
        out += "\"><sheetViews><sheetView";
        if (i == 0) out += " tabSelected=\"1\"";
        out += " workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
        bool anyWidth = false;
        // Only fitted columns get a col element, and the cols wrapper is written only when there
        // is at least one.
        for (size_t column = 1; column < s.columns.size(); ++column) {
            const Column &col = s.columns[column];
            if (col.fitted <= 0) continue;
            out += anyWidth ? "" : "<cols>";
            anyWidth = true;
            out += "<col min=\"";
            appendNumber(out, qsizetype(column));
            out += "\" max=\"";
            appendNumber(out, qsizetype(column));
            out += "\" width=\"";
            // Seventeen significant digits give back the same double when the file is read.
            out += QByteArray::number(widthInFile(col.fitted), 'g', 17).constData();
            out += "\" customWidth=\"1\"/>";
        }
        if (anyWidth) out += "</cols>";
        out += "<sheetData>";
        for (const auto &[row, cells] : s.rows) {
            // The row is written straight into room made for it: a cell takes at most
            // kCellRoom bytes (its place, its style, and a number of at most 22 characters
            // or the number of its text).
            const size_t used = out.size();
            // Room for the worst case is made first, so the pointer writes need no bounds checks;
            // a row of 10 cells reserves 32 + 960 bytes. The string is cut back to what was
            // written afterwards.
            out.resize(used + kRowRoom + cells.size() * kCellRoom);
            char *p = out.data() + used;
            char rowNumber[16];
            // The row number's digits are made once and reused in each cell's reference, as in
            // "AG12".
            const size_t rowDigits = size_t(std::to_chars(rowNumber, rowNumber + sizeof rowNumber, row).ptr - rowNumber);
            bool rowOpen = false;
            for (const auto &[column, c] : cells) {
                const int style = styleOf(c);
                const QStringView text = s.textOf(c);
                if (text.isEmpty() && style == 0) continue; // nothing written, nothing set
                // A row whose cells were all skipped writes no row element.
                if (!rowOpen) {
                    p = put(p, "<row r=\"");
                    p = put(p, rowNumber, rowDigits);
                    p = put(p, "\">");
                    rowOpen = true;
                }
                p = put(p, "<c r=\"");
                const std::string &place = lettersOf(column);
                p = put(p, place.data(), place.size());
                p = put(p, rowNumber, rowDigits);
                *p++ = '"';
                if (style != 0) {
                    p = put(p, " s=\"");
                    *p++ = char('0' + style);
                    *p++ = '"';
                }
                // A styled cell without text is still written, so its format or bold reaches the
                // file.
                if (text.isEmpty()) {
                    p = put(p, "/>");
                } else if (!c.textFormat && numberText(text)) {
                    // The number as the text has it, with the decimal point the file uses.
                    p = put(p, "><v>");
                    // numberText admits only digits, '-', ',', 'E' and '+', so each character fits
                    // one byte. "2,5" is written as 2.5.
                    for (QChar ch : text) *p++ = ch == u',' ? '.' : char(ch.unicode());
                    p = put(p, "</v></c>");
                } else {
                    p = put(p, " t=\"s\"><v>");
                    // An unsigned index has at most ten digits, within the 16 allowed.
                    p = std::to_chars(p, p + 16, strings.indexOf(text)).ptr;
                    p = put(p, "</v></c>");
                }
            }
            if (rowOpen) p = put(p, "</row>");
            out.resize(size_t(p - out.data()));
            zip.append(out);
            out.clear();
        }
        out += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
               "footer=\"0.3\"/></worksheet>";
        zip.append(out);
    }

    // The strings part, its relationship and its content type are all written only when some cell
    // was written as text, and all test the same empty().
    if (!strings.empty()) {
        zip.beginEntry("xl/sharedStrings.xml");
        strings.write(zip);
    }

    const int n = sheetCount();
    std::string out = kXmlHead;
    out += "<workbook xmlns=\"";
    out += kMainNs;
    out += "\" xmlns:r=\"";
    out += kRelNs;
    out += "\"><bookViews><workbookView/></bookViews><sheets>";
    for (int i = 1; i <= n; ++i) {
        out += "<sheet name=\"";
        // A sheet name is escaped like cell text; sheetId and rId i match the worksheet
        // relationships.
        appendEscaped(out, sheets_[size_t(i - 1)].name.toUtf8());
        out += "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>";
    }
    out += "</sheets></workbook>";
    zip.beginEntry("xl/workbook.xml");
    zip.append(out);

    out = kXmlHead;
    out += "<Relationships xmlns=\"";
    out += kPackageRelNs;
    out += "\">";
    for (int i = 1; i <= n; ++i)
        out += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + kRelNs + "/worksheet\" Target=\"worksheets/sheet" +
               std::to_string(i) + ".xml\"/>";
    // The styles take rId n+1 and the shared strings n+2, after the sheets' rId1 to rIdn.
    out += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + kRelNs + "/styles\" Target=\"styles.xml\"/>";
    if (!strings.empty())
        out += "<Relationship Id=\"rId" + std::to_string(n + 2) + "\" Type=\"" + kRelNs +
               "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    out += "</Relationships>";
    zip.beginEntry("xl/_rels/workbook.xml.rels");
    zip.append(out);

    // The styles part is always written, because cells refer to its styles 1 to 3.
    zip.beginEntry("xl/styles.xml");
    zip.append(std::string(kXmlHead) + kStyles);

    out = kXmlHead;
    out += "<Relationships xmlns=\"";
    out += kPackageRelNs;
    out += "\"><Relationship Id=\"rId1\" Type=\"";
    out += kRelNs;
    out += "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // The package relationship points readers to the workbook part.
    zip.beginEntry("_rels/.rels");
    zip.append(out);

    const std::string sheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    out = kXmlHead;
    // Defaults cover .rels and .xml; each part then gets its own content type.
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    out += "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + sheetType + "sheet.main+xml\"/>";
    for (int i = 1; i <= n; ++i)
        out += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) + ".xml\" ContentType=\"" + sheetType +
               "worksheet+xml\"/>";
    out += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + sheetType + "styles+xml\"/>";
    if (!strings.empty())
        out += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + sheetType + "sharedStrings+xml\"/>";
    out += "</Types>";
    zip.beginEntry("[Content_Types].xml");
    zip.append(out);

    // The archive is complete only after close succeeds.
    if (!zip.close()) return zip.failure();
    return {};
}

} // namespace platform
