#pragma once

#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

// The text of a PDF file as pdftotext reads it (with -layout, so that the words of one
// printed line stay on one line); pages are separated by form feeds. Fails the test when
// pdftotext cannot read the file.
QString pdfText(const QString &path);
// The pages of that text.
QStringList pdfPages(const QString &path);
// A printed line holding these words in this order with nothing but spaces between them;
// with wholeLine, a line holding nothing else.
QRegularExpression printedLine(const QStringList &words, bool wholeLine = false);
// How many lines of the text match printedLine.
int linesWith(const QString &text, const QStringList &words, bool wholeLine = false);
// Renders the first page of a PDF to a PNG beside it (pdftoppm) and returns the PNG's path.
QString pdfFirstPageToPng(const QString &pdfPath, int dotsPerInch = 100);

} // namespace testsupport

namespace testsupport {

// When KOLVAN_SHOTS is set to a folder, copies the file there (PDF files also as a PNG of
// their first page), so that a person can look at what a test printed.
void keepForLooking(const QString &path);
// The same for a picture of a window: written there as NAME.png.
void keepForLooking(const QImage &image, const QString &name);

} // namespace testsupport
