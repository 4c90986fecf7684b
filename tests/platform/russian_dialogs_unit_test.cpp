// Qt's own dialogs as users see them, in Russian: the buttons of message boxes ("Нет" the
// default of a question, the server's text of a refusal behind the details button), the
// print preview's tools and the file dialog of "Сохранить в PDF".
#include "platform/report/report_layout.h"
#include "platform/report/report_source.h"
#include "platform/widgets/messages.h"
#include "platform/widgets/report_preview.h"
#include "support/pdf_text.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QToolBar>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs act on the message box once it is up; the box is closed by act.
void onBox(const std::function<void(QMessageBox &)> &act) {
    // Unlike whilePreviewIsOpen, nothing closes the box afterwards, so act must answer it or the
    // blocking call never returns.
    QTimer::singleShot(0, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "no message box";
            return;
        }
        act(*box);
    });
}

QStringList buttonTexts(const QMessageBox &box) {
    QStringList out;
    // Ampersands mark shortcut letters and are dropped; sorting makes the comparison independent
    // of the order the platform lays buttons out in.
    for (QAbstractButton *b : box.buttons()) out << b->text().remove(u'&');
    out.sort();
    return out;
}

TEST(QuestionBox, ReadsDaAndNetAndEnterAnswersNo) {
    QStringList buttons;
    QString defaultButton;
    onBox([&](QMessageBox &box) {
        buttons = buttonTexts(box);
        // A box may have no default button, in which case an empty string is kept.
        defaultButton = box.defaultButton() ? box.defaultButton()->text().remove(u'&') : QString();
        testsupport::keepForLooking(box.grab().toImage(), QStringLiteral("question"));
        // Return presses the default button, so with Нет as default the question is answered no.
        QTest::keyClick(&box, Qt::Key_Return);
    });
    const bool yes = platform::questionBox(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление"));
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
    EXPECT_EQ(defaultButton, QStringLiteral("Нет"));
    EXPECT_FALSE(yes);
}

TEST(StandardErrorBox, KeepsTheServersTextInTheDetails) {
    QString text, details;
    QStringList buttons;
    onBox([&](QMessageBox &box) {
        text = box.text();
        details = box.detailedText();
        buttons = buttonTexts(box);
        testsupport::keepForLooking(box.grab().toImage(), QStringLiteral("refusal-box"));
        // accept closes the box so standardErrorBox returns.
        box.accept();
    });
    platform::standardErrorBox(QStringLiteral("Число слишком большое!"), QStringLiteral("ERROR: integer out of range"));
    EXPECT_EQ(text, QStringLiteral("Число слишком большое!"));
    EXPECT_EQ(details, QStringLiteral("ERROR: integer out of range"));
    // OK and the button that shows the details, both in Russian.
    ASSERT_EQ(buttons.size(), 2) << buttons.join(u'|').toStdString();
    // Each button must contain Cyrillic or read exactly OK; both the OK button and the details
    // toggle are checked.
    for (const QString &b : buttons) EXPECT_TRUE(b.contains(QRegularExpression(QStringLiteral("[А-Яа-я]|^OK$")))) << b.toStdString();
    // 'одробн' matches the details button's text whether it begins with a capital or a small П.
    EXPECT_TRUE(buttons.join(u' ').contains(QStringLiteral("одробн"))) << buttons.join(u'|').toStdString();
}

// Ё and ё are listed separately because they lie outside the Unicode range from А to я.
bool russian(const QString &text) { return text.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))); }

// The preview's tools and the file dialog it opens for "Сохранить в PDF".
TEST(ReportPreview, ToolsAndThePdfFileDialogAreInRussian) {
    using namespace platform::report;
    ReportDefinition d;
    d.name = QStringLiteral("Отчет по рабочим");
    d.addBand(BandKind::Detail, 4.2).add(field(QStringLiteral("nom"), 0.3, 0, 60, 4.2));
    TableSource rows({QStringLiteral("nom")});
    rows.addRow({QStringLiteral("Изделие")});

    QStringList englishTools, fileDialogTexts;
    bool fileDialogSeen = false;
    // Runs inside the preview's modal loop once previewReport has shown it.
    QTimer::singleShot(0, [&] {
        auto *preview = qobject_cast<platform::ReportPreview *>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        // Separators and actions without text are skipped; an action counts as English only when
        // neither its text nor its tooltip has Cyrillic.
        for (QAction *a : preview->findChild<QToolBar *>()->actions())
            if (!a->isSeparator() && !a->text().isEmpty() && !russian(a->text()) && !russian(a->toolTip()))
                englishTools << a->text();
        testsupport::keepForLooking(preview->grab().toImage(), QStringLiteral("preview-toolbar"));
        // Armed before the save action is triggered, so it fires inside the modal loop of the file
        // dialog that trigger opens.
        QTimer::singleShot(0, [&] {
            auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // If no file dialog came up, fileDialogSeen stays false and the later assertion fails,
            // but the preview is still closed so previewReport returns.
            if (files) {
                fileDialogSeen = true;
                for (QLabel *l : files->findChildren<QLabel *>())
                    if (l->isVisible() && !l->text().isEmpty()) fileDialogTexts << l->text();
                // Only visible push buttons are collected, since hidden ones are never seen by
                // users.
                for (QAbstractButton *b : files->findChildren<QPushButton *>())
                    if (b->isVisible()) fileDialogTexts << b->text();
                testsupport::keepForLooking(files->grab().toImage(), QStringLiteral("pdf-file-dialog"));
                files->reject();
            }
            preview->reject();
        });
        preview->findChild<QAction *>(QStringLiteral("savePdfAction"))->trigger();
    });
    platform::previewReport(d, rows);

    EXPECT_TRUE(englishTools.isEmpty()) << englishTools.join(u'|').toStdString();
    ASSERT_TRUE(fileDialogSeen);
    EXPECT_FALSE(fileDialogTexts.isEmpty());
    for (const QString &t : fileDialogTexts) EXPECT_TRUE(russian(t)) << t.toStdString();
}

} // namespace
