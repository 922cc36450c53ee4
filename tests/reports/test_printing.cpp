// Printing from the preview as a user does it, through Qt's real print
// dialog: the pages and copies chosen there, a system without a printer, the
// names the job and its file take, the status line, the window on small
// screens, and Qt's dialogs in Japanese. The print queue itself is in
// queue/test_printqueue.cpp.
#include "controls/buttons.h"
#include "platform/messages.h"
#include "platform/printsystem.h"
#include "platform/qttranslation.h"
#include "platform/screen.h"
#include "reports/engine/transferreport.h"
#include "reports/printform.h"
#include "reports/reportpreview.h"
#include "tests/reports/reportfixture.h"
#include "tests/reports/reporttools.h"
#include "tests/support/modalscript.h"
#include "tests/support/tempdir.h"
#include "tests/support/typetext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include "reports/pageview.h"
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <filesystem>
#include <gtest/gtest.h>

namespace kelbrin {
namespace {

using testing::ModalScript;
namespace fs = std::filesystem;

using test::withPreview;

// Answers Qt's print dialog once for each case and reads the printed pages back from the PDF by
// the numbers at their foot. Copies go into the file as further pages, so two copies of pages 2 to
// 3 make four pages.
TEST(Printing, ThePagesAndCopiesChosenInThePrintDialogArePrintedToAFile)
{
    test::TempDir dir;
    FakePrintSystem system; // a printer is installed; Qt's dialog offers the file
    ScriptedMessages messages;
    const auto set = test::setOfPages(7);
    struct Case {
        const char* name;
        test::PrintChoice choice;
        int shownPage; // the page the preview shows
        std::vector<int> printed;
    };
    // A choice names the option, then the first and last page, the number of copies and whether
    // they are collated. Collated copies come out as 2, 3, 2, 3 and the others as 2, 2, 3, 3. The
    // case for the page shown uses page 5, so that printing page 1 by default would be noticed.
    const Case cases[] = {
        {"pages 2 to 3", {"printRange", 2, 3}, 1, {2, 3}},
        {"pages 2 to 3, two copies collated", {"printRange", 2, 3, 2, true}, 1, {2, 3, 2, 3}},
        {"pages 2 to 3, two copies not collated", {"printRange", 2, 3, 2, false}, 1, {2, 2, 3, 3}},
        {"the page shown", {"printCurrentPage"}, 5, {5}},
        {"every page", {"printAll"}, 1, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        // Each case gets a file of its own, so the output of an earlier case cannot satisfy the
        // checks.
        const QString file = QString::fromStdString(dir.file(std::string(c.name) + ".pdf"));
        TPrintForm form(*set);
        form.show();
        QString status;
        withPreview(form, [&](TReportPreview& preview) {
            ASSERT_EQ(preview.PageCount(), 7) << c.name;
            preview.PreviewWidget->setCurrentPage(c.shownPage);
            // Created before the click, because the click does not return until the print dialog
            // has been answered.
            ModalScript dialog([&](QWidget* w) { test::answerPrintDialog(w, {}, file, c.choice); });
            QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
            // Copied while the preview is open, since the comparison follows after it has closed.
            status = preview.StatusBar->text();
        });
        EXPECT_EQ(messages.count(), 0u) << c.name;
        ASSERT_TRUE(QFileInfo::exists(file)) << c.name;
        EXPECT_EQ(test::pdfPageCount(file), int(c.printed.size())) << c.name;
        EXPECT_EQ(test::pdfFootNumbers(file), c.printed) << c.name;
        EXPECT_EQ(status, QStringLiteral("PDFファイルに保存しました：") + file) << c.name;
    }
}

// With no printer installed, the print button has to give a warning that points to saving as a
// PDF. The print dialog is not opened, no job or file is made, and the status line stays blank.
TEST(Printing, WithoutAPrinterThePrintCommandSaysSoAndThePreviewStaysOpen)
{
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.system.installed.clear();
    dialogs.printTo = QString::fromStdString(dir.file("printed.pdf"));
    ScriptedMessages messages;
    const auto set = test::makeSet(test::payableRows(3));
    TPrintForm form(*set);
    form.show();
    withPreview(form, [&](TReportPreview& preview) {
        QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
        EXPECT_TRUE(preview.isVisible());
        EXPECT_EQ(preview.StatusBar->text(), QString());
    });
    EXPECT_EQ(dialogs.printCalls, 0);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text, QStringLiteral("プリンタが設定されていません。PDF保存で保存できます。"));
    EXPECT_TRUE(dialogs.system.jobs.empty());
    EXPECT_FALSE(QFileInfo::exists(dialogs.printTo));
}

// The report's title is the name of the print job and, with .pdf added, the name suggested for the
// file. docName is read before a button is clicked, so it must be set by the time the preview is
// open.
TEST(Printing, TheJobAndItsFileAreNamedAfterTheReport)
{
    test::TempDir dir;
    test::FakeReportDialogs dialogs;
    dialogs.printTo = QString::fromStdString(dir.file("printed.pdf"));
    dialogs.pdfPath = QString::fromStdString(dir.file("saved.pdf"));
    const auto set = test::makeSet(test::payableRows(3));
    TPrintForm form(*set);
    form.show();
    QString docName;
    QString status;
    withPreview(form, [&](TReportPreview& preview) {
        docName = preview.Printer().docName();
        QTest::mouseClick(preview.PdfBitBtn, Qt::LeftButton);
        status = preview.StatusBar->text();
        preview.grab().save(test::screenshotPath(QStringLiteral("preview_pdf_saved")));
    });
    EXPECT_EQ(docName, QStringLiteral("口座振替データ"));
    EXPECT_EQ(dialogs.suggestedPdfName, QStringLiteral("口座振替データ.pdf"));
    EXPECT_EQ(status, QStringLiteral("PDFファイルに保存しました：") + dialogs.pdfPath);
    EXPECT_EQ(test::pdfPageCount(dialogs.pdfPath), 1);
}

// The preview is laid out for 900 x 700 at 1,024 x 768 and scaled with the
// screen; every button, 閉じる included, stays on the screen, whole.
TEST(Printing, ThePreviewFitsTheScreen)
{
    const auto set = test::makeSet(test::payableRows(3));
    struct Case {
        const char* name;
        QSize screen;
        QRect workArea;
    };
    // The second screen has a 32 pixel panel at the top, which leaves 736 of the 768 pixels. A
    // preview 700 high plus 30 for the title bar needs 730 and fits with 6 to spare.
    const Case cases[] = {
        {"1024x768", QSize(1024, 768), QRect(0, 0, 1024, 768)},
        {"1024x768_panel", QSize(1024, 768), QRect(0, 32, 1024, 736)},
        {"1280x1024", QSize(1280, 1024), QRect(0, 0, 1280, 1024)},
    };
    for (const Case& c : cases) {
        // Set before the form and the preview are made, so that they are sized for this screen,
        // and ended with each pass of the loop.
        ScreenOverride screen(c.screen, c.workArea);
        TPrintForm form(*set);
        form.show();
        withPreview(form, [&](TReportPreview& preview) {
            const QRect area = c.workArea;
            EXPECT_TRUE(area.contains(preview.frameGeometry()))
                << c.name << " " << preview.frameGeometry().x() << "," << preview.frameGeometry().y() << " "
                << preview.frameGeometry().width() << "x" << preview.frameGeometry().height();
            // Room for a title bar stays above the window's client area.
            EXPECT_LE(preview.height() + 30, area.height()) << c.name;
            for (auto* b : preview.findChildren<TColorBitBtn*>()) {
                // A widget's position is relative to its parent, so it is mapped to the preview
                // before it is compared with the preview's rectangle.
                const QRect r(b->mapTo(&preview, QPoint(0, 0)), b->size());
                EXPECT_TRUE(b->isVisible()) << c.name << " " << b->objectName().toStdString();
                EXPECT_TRUE(preview.rect().contains(r)) << c.name << " " << b->objectName().toStdString();
                // The caption fits inside the button.
                QString caption = b->text();
                // The ampersand marks the shortcut letter and is not drawn, so it is taken out
                // before the width is measured. The 8 pixels are room for the button's edges.
                caption.remove(QLatin1Char('&'));
                EXPECT_LE(b->fontMetrics().horizontalAdvance(caption) + 8, b->width())
                    << c.name << " " << b->objectName().toStdString();
            }
            preview.grab().save(test::screenshotPath(QStringLiteral("preview_") + QLatin1String(c.name)));
        });
    }
}

// ---- Qt's own dialogs in Japanese ---------------------------------------------------

// Qt's translation for Japanese, loaded as the program loads it at start,
// and removed again afterwards.
class JapaneseQtTexts {
public:
    JapaneseQtTexts() { file = InstallQtTranslation(*qApp, QLocale(QLocale::Japanese, QLocale::Japan)); }
    ~JapaneseQtTexts()
    {
        // Deletes the translators that are direct children of the application, whoever installed
        // them, so nothing else in a test may count on such a translator staying. Deleting a
        // QTranslator also takes it out of the application. findChildren returns a list of its
        // own, which the deletions do not change.
        for (auto* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly))
            delete t;
    }
    // The path returned by the installation. The tests check it first, because without the
    // translation the comparisons of dialog texts would fail for a reason that has nothing to do
    // with the dialogs.
    QString file;
};

// The translation is installed before the dialogs are created, because they take their texts as
// they are built. Both are closed with キャンセル, so nothing is printed. The confirming button reads
// 印刷(&P) in the print dialog but OK in the set-up.
TEST(QtDialogsInJapanese, ThePrintDialogAndThePrinterSetUpSpeakJapanese)
{
    JapaneseQtTexts japanese;
    ASSERT_TRUE(japanese.file.endsWith(QStringLiteral("qtbase_ja.qm")))
        << japanese.file.toStdString() << " (qt6-translations-l10n installed?)";
    FakePrintSystem system;
    ScriptedMessages messages;
    const auto set = test::makeSet(test::payableRows(3));
    TPrintForm form(*set);
    form.show();
    withPreview(form, [&](TReportPreview& preview) {
        {
            // Each script has a block of its own, so the first is gone before the second dialog
            // opens.
            ModalScript dialog([&](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), QStringLiteral("印刷"));
                QPushButton* ok = test::buttonOf(w, QDialogButtonBox::Ok);
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(ok->text(), QStringLiteral("印刷(&P)"));
                EXPECT_EQ(test::buttonOf(w, QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
                // The button ending in >> unfolds the dialog's options, so that the picture shows
                // them too.
                for (auto* b : w->findChildren<QPushButton*>())
                    if (b->text().endsWith(QStringLiteral(">>")))
                        QTest::mouseClick(b, Qt::LeftButton);
                w->grab().save(test::screenshotPath(QStringLiteral("print_dialog_ja")));
                QTest::mouseClick(test::buttonOf(w, QDialogButtonBox::Cancel), Qt::LeftButton);
            });
            QTest::mouseClick(preview.PrintBitBtn, Qt::LeftButton);
        }
        {
            ModalScript dialog([&](QWidget* w) {
                EXPECT_EQ(w->windowTitle(), QStringLiteral("プリンタの設定"));
                // Nothing is printed here: the button confirms the set-up.
                QPushButton* ok = test::buttonOf(w, QDialogButtonBox::Ok);
                ASSERT_NE(ok, nullptr);
                EXPECT_EQ(ok->text(), QStringLiteral("OK"));
                w->grab().save(test::screenshotPath(QStringLiteral("printer_setup_ja")));
                QTest::mouseClick(test::buttonOf(w, QDialogButtonBox::Cancel), Qt::LeftButton);
            });
            QTest::mouseClick(preview.SetupBitBtn, Qt::LeftButton);
        }
    });
    EXPECT_EQ(messages.count(), 0u);
}

// Saves over an existing file, so that the chooser asks before replacing it. The scripts are
// nested: the inner one answers the question while the outer one is still inside its Return key
// click.
TEST(QtDialogsInJapanese, TheFileChooserAndItsReplaceQuestionSpeakJapanese)
{
    JapaneseQtTexts japanese;
    ASSERT_FALSE(japanese.file.isEmpty());
    test::TempDir dir;
    const QString existing = QString::fromStdString(dir.file("口座振替データ.pdf"));
    test::writeBytes(existing.toStdString(), "older");
    ScriptedMessages messages;
    const auto set = test::makeSet(test::payableRows(3));
    TPrintForm form(*set);
    form.show();
    QString question;
    QString status;
    withPreview(form, [&](TReportPreview& preview) {
        ModalScript chooser([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // The name field and the buttons are looked up inside the window, so it has to be Qt's
            // own file dialog.
            ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
            QPushButton* save = test::buttonOf(w, QDialogButtonBox::Save);
            ASSERT_NE(save, nullptr);
            EXPECT_EQ(save->text(), QStringLiteral("保存(&S)"));
            EXPECT_EQ(test::buttonOf(w, QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
            // The path is typed as it is, in lower case.
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setFocus();
            // Selects the name already in the field, so that typing replaces it instead of adding
            // to it.
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            testing::typeText(name, existing);
            w->grab().save(test::screenshotPath(QStringLiteral("file_chooser_ja")));
            // Has to exist before Return is pressed, because that key click opens the question and
            // comes back once it has been answered.
            ModalScript replace([&](QWidget* box) {
                auto* m = qobject_cast<QMessageBox*>(box);
                ASSERT_NE(m, nullptr) << box->metaObject()->className();
                question = m->text();
                box->grab().save(test::screenshotPath(QStringLiteral("file_replace_ja")));
                QTest::mouseClick(m->button(QMessageBox::Yes), Qt::LeftButton);
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(preview.PdfBitBtn, Qt::LeftButton);
        status = preview.StatusBar->text();
    });
    // Two parts of the question are looked for, the file's name and the words saying that it
    // exists, so the rest of Qt's wording may vary.
    EXPECT_TRUE(question.contains(QStringLiteral("口座振替データ.pdf"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("既に存在します"))) << question.toStdString();
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_EQ(status, QStringLiteral("PDFファイルに保存しました：") + existing);
    // The file held the word older, which is no PDF, so a page count of 1 shows that it was
    // replaced.
    EXPECT_EQ(test::pdfPageCount(existing), 1);
}

} // namespace
} // namespace kelbrin
