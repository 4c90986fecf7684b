/*
 * Reads the text of PDF files and renders their first page by running pdftotext and pdftoppm as
 * child processes. A failing tool adds a non-fatal test failure and yields empty output, so the
 * test goes on. pdfPages splits the text at form feeds. printedLine builds a multiline regex that
 * linesWith counts over that text. keepForLooking copies results into the folder named by
 * KOLVAN_SHOTS, rendering PDFs as PNG too.
 */
#include "support/pdf_text.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Waits up to 60000 ms. A timeout, crash or nonzero exit gives an empty array, which pdfText turns
// into empty text.
QByteArray run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

} // namespace

QString pdfText(const QString &path) {
    // The trailing "-" makes pdftotext write to standard output, which run captures.
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}));
}

QStringList pdfPages(const QString &path) {
    // A form feed after the last page leaves a blank final piece, which is dropped: "p1\fp2\f"
    // splits into three pieces and ends as two.
    QStringList pages = pdfText(path).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Escaping makes punctuation match literally, and \s+ allows any run of spaces: {"Total", "8.5"}
// matches "Total    8.5". Without wholeLine, (^|\s) and (\s|$) stop a word matching inside a
// longer one. MultilineOption lets ^ and $ match at each line.
QRegularExpression printedLine(const QStringList &words, bool wholeLine) {
    QStringList escaped;
    for (const QString &w : words) escaped << QRegularExpression::escape(w);
    const QString body = escaped.join(QStringLiteral("\\s+"));
    return QRegularExpression(wholeLine ? QStringLiteral("^\\s*") + body + QStringLiteral("\\s*$")
                                        : QStringLiteral("(^|\\s)") + body + QStringLiteral("(\\s|$)"),
                              QRegularExpression::MultilineOption);
}

int linesWith(const QString &text, const QStringList &words, bool wholeLine) {
    int n = 0;
    // Counts non-overlapping matches of the pattern over the whole text.
    for (auto it = printedLine(words, wholeLine).globalMatch(text); it.hasNext(); it.next()) ++n;
    return n;
}

QString pdfFirstPageToPng(const QString &pdfPath, int dotsPerInch) {
    const QFileInfo fi(pdfPath);
    // completeBaseName drops only the last suffix. With -singlefile, pdftoppm names its output
    // stem plus ".png" rather than numbering the page, so the returned path is predictable even
    // when the tool failed.
    const QString stem = fi.absolutePath() + u'/' + fi.completeBaseName();
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch),
                                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                      QStringLiteral("-singlefile"), pdfPath, stem});
    return stem + QStringLiteral(".png");
}

} // namespace testsupport

namespace testsupport {

// Does nothing when KOLVAN_SHOTS is unset or empty. The old copy is removed first because
// QFile::copy does not overwrite an existing file.
void keepForLooking(const QString &path) {
    const QString dir = qEnvironmentVariable("KOLVAN_SHOTS");
    if (dir.isEmpty()) return;
    const QString target = dir + u'/' + QFileInfo(path).fileName();
    QFile::remove(target);
    QFile::copy(path, target);
    if (target.endsWith(QStringLiteral(".pdf"))) pdfFirstPageToPng(target);
}

} // namespace testsupport

namespace testsupport {

void keepForLooking(const QImage &image, const QString &name) {
    const QString dir = qEnvironmentVariable("KOLVAN_SHOTS");
    if (!dir.isEmpty()) image.save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace testsupport
