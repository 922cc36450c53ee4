#include "bank/floppyform.h"

#include "bank/core/requestfile.h"
#include "bank/core/requestwriter.h"
#include "controls/buttons.h"
#include "controls/labelex.h"
#include "platform/messages.h"
#include "platform/removablemedia.h"
#include "tests/support/modalscript.h"
#include "tests/bank/core/test_requestfixture.h"
#include "tests/support/guards.h"
#include "tests/support/tempdir.h"
#include "tests/support/testdir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::testing::ModalScript;
namespace fs = std::filesystem;

namespace {

// A set the user extracted and changed, not saved yet.
void unsavedSet(TransferDataSet& set)
{
    test::FillRequestSet(set, {"1000", "", "2500"});
    set.HeaderChanged = true;
    set.DetailsChanged = true;
    set.SetStatus(ExtractedDataText(), ChangedText());
}

// Presses a key on whatever has the focus, as the user's keyboard would.
void pressOnFocus(Qt::Key key)
{
    QWidget* f = QApplication::focusWidget();
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f, key);
}

TFloppyForm* floppyForm(QWidget* w)
{
    auto* form = qobject_cast<TFloppyForm*>(w);
    EXPECT_NE(form, nullptr);
    return form;
}

} // namespace

TEST(FloppyForm, YesWritesTheFileAndTheSetCountsAsSaved)
{
    test::ProgramDir program;
    test::TempDir floppy;
    FakeRemovableMedia media(floppy.path());
    ScriptedMessages messages;
    TransferDataSet set;
    unsavedSet(set);

    bool written = false;
    {
        ModalScript dialog([&](QWidget* w) {
            TFloppyForm* form = floppyForm(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), form->StartBitBtn);
            pressOnFocus(Qt::Key_Return);
        });
        written = RunFloppyCommand(nullptr, set);
    }
    EXPECT_TRUE(written);
    EXPECT_EQ(test::readBytes(floppy.file("FD000001")), BuildRequestFile(set).bytes);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Information);
    EXPECT_EQ(messages.last().text, QStringLiteral("口座振替フロッピーを作成しました"));
    EXPECT_FALSE(set.HeaderChanged);
    EXPECT_FALSE(set.DetailsChanged);
    EXPECT_EQ(set.ChangePanel, QString());
    EXPECT_EQ(set.NamePanel, ExtractedDataText());
}

TEST(FloppyForm, NoKeepsEverythingAsItWas)
{
    test::ProgramDir program;
    test::TempDir floppy;
    FakeRemovableMedia media(floppy.path());
    ScriptedMessages messages;
    TransferDataSet set;
    unsavedSet(set);
    bool written = true;
    {
        ModalScript dialog([&](QWidget* w) {
            TFloppyForm* form = floppyForm(w);
            ASSERT_NE(form, nullptr);
            form->StopBitBtn->setFocus();
            pressOnFocus(Qt::Key_Space);
        });
        written = RunFloppyCommand(nullptr, set);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_empty(floppy.path()));
    EXPECT_EQ(messages.count(), 0u);
    EXPECT_TRUE(set.HeaderChanged);
    EXPECT_TRUE(set.DetailsChanged);
    EXPECT_EQ(set.ChangePanel, ChangedText());
}

TEST(FloppyForm, AFailedWriteKeepsTheDialogOpenForAnotherTry)
{
    struct Case {
        const char* name;
        // Makes the medium fail; returns what then lets the write succeed.
        std::function<std::function<void()>(FakeRemovableMedia&, test::TempDir&)> fail;
        const char16_t* message;
    };
    const Case cases[] = {
        {"no floppy, then one is put in",
         [](FakeRemovableMedia& m, test::TempDir& d) {
             m.root.reset();
             return std::function<void()>([&m, &d] { m.root = d.path(); });
         },
         u"フロッピーが入っていないか別のフロッピーです"},
        {"a folder of the file's name on the disk, then another disk",
         [](FakeRemovableMedia& m, test::TempDir& d) {
             fs::create_directory(d.file("other"));
             fs::create_directory(d.file("other/FD000001"));
             m.root = d.file("other");
             return std::function<void()>([&m, &d] { m.root = d.path(); });
         },
         u"フロッピーに書込みできませんでした"},
    };
    for (const Case& c : cases) {
        test::ProgramDir program;
        test::TempDir floppy;
        FakeRemovableMedia media(floppy.path());
        const std::function<void()> fix = c.fail(media, floppy);
        ScriptedMessages messages;
        TransferDataSet set;
        unsavedSet(set);
        bool written = false;
        {
            ModalScript dialog([&](QWidget* w) {
                TFloppyForm* form = floppyForm(w);
                ASSERT_NE(form, nullptr);
                pressOnFocus(Qt::Key_Return);
                ASSERT_EQ(messages.count(), 1u) << c.name;
                EXPECT_EQ(messages.last().kind, MessageKind::Error) << c.name;
                EXPECT_EQ(messages.last().text, QString::fromUtf16(c.message)) << c.name;
                EXPECT_TRUE(form->isVisible()) << c.name;
                EXPECT_TRUE(set.DetailsChanged) << c.name;
                fix();
                form->StartBitBtn->setFocus();
                pressOnFocus(Qt::Key_Return);
            });
            written = RunFloppyCommand(nullptr, set);
        }
        EXPECT_TRUE(written) << c.name;
        EXPECT_EQ(messages.last().text, QStringLiteral("口座振替フロッピーを作成しました")) << c.name;
        EXPECT_TRUE(fs::is_regular_file(floppy.file("FD000001"))) << c.name;
        EXPECT_FALSE(set.DetailsChanged) << c.name;
    }
}

TEST(FloppyForm, AFullDiskTellsTheUserAndTheSetStaysUnsaved)
{
    test::ProgramDir program;
    test::TempDir floppy;
    FakeRemovableMedia media(floppy.path());
    ScriptedMessages messages;
    TransferDataSet set;
    unsavedSet(set);
    bool written = true;
    {
        ModalScript dialog([&](QWidget* w) {
            TFloppyForm* form = floppyForm(w);
            ASSERT_NE(form, nullptr);
            {
                test::FileSizeLimitGuard full(200);
                pressOnFocus(Qt::Key_Return);
            }
            EXPECT_EQ(messages.last().text, QStringLiteral("フロッピーに書込みできませんでした"));
            form->StopBitBtn->setFocus();
            pressOnFocus(Qt::Key_Space);
        });
        written = RunFloppyCommand(nullptr, set);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_empty(floppy.path())); // no temporary file left
    EXPECT_TRUE(set.HeaderChanged);
    EXPECT_TRUE(set.DetailsChanged);
    EXPECT_EQ(set.ChangePanel, ChangedText());
}

TEST(FloppyForm, AFolderInPlaceOfTheFloppyIsNamedInTheDialogAndTheMessages)
{
    test::ProgramDir program;
    test::TempDir upload;
    FakeRemovableMedia media; // no floppy anywhere
    SetFloppyFolder(upload.path());
    ScriptedMessages messages;
    TransferDataSet set;
    unsavedSet(set);
    {
        ModalScript dialog([&](QWidget* w) {
            TFloppyForm* form = floppyForm(w);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->InsertLabel->text(),
                      QStringLiteral("作成先フォルダ：") + QString::fromStdString(upload.path()));
            EXPECT_EQ(form->InsertLabel->toolTip(), QString::fromStdString(upload.path()));
            EXPECT_EQ(form->TwoDisksLabel->text(), QStringLiteral("ファイル名：FD000001"));
            EXPECT_EQ(form->OverwriteLabel->text(), QStringLiteral("フォルダにある同じ名前のファイルは上書きされます"));
            fs::create_directories("build/screenshots");
            form->grab().save(QStringLiteral("build/screenshots/floppyform-folder.png"));
            pressOnFocus(Qt::Key_Return);
        });
        EXPECT_TRUE(RunFloppyCommand(nullptr, set));
    }
    EXPECT_EQ(messages.last().text,
              QStringLiteral("口座振替ファイルを作成しました\r") + QString::fromStdString(upload.file("FD000001")));
    EXPECT_EQ(test::readBytes(upload.file("FD000001")), BuildRequestFile(set).bytes);
    EXPECT_EQ(media.asked, 0);
}

TEST(FloppyForm, AFolderTooLongForTheLineIsShortenedInTheMiddle)
{
    test::ProgramDir program;
    const std::string folder = "/srv/" + std::string(200, 'x') + "/bank-upload";
    SetFloppyFolder(folder);
    TransferDataSet set;
    unsavedSet(set);
    TFloppyForm form(set);
    const QString text = form.InsertLabel->text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("作成先フォルダ：/srv/"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("/bank-upload"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QChar(0x2026))) << text.toStdString();
    EXPECT_LE(form.InsertLabel->fontMetrics().horizontalAdvance(text), form.InsertLabel->width());
    EXPECT_EQ(form.InsertLabel->toolTip(), QString::fromStdString(folder));
}

// "改行なしで作成" in the settings: the dialog says so and the file holds the
// records back to back; off, CR LF as always.
TEST(FloppyForm, TheDialogSaysWhichFormIsWrittenAndWritesIt)
{
    struct Case {
        const char* name;
        LineBreaks breaks;
        const char16_t* text;
        const char* picture;
    };
    const Case cases[] = {
        {"with CR LF", LineBreaks::CrLf, u"形式：改行あり（1件ごとにCR LF）", "build/screenshots/floppyform.png"},
        {"without breaks", LineBreaks::Omitted, u"形式：改行なし（レコードを続けて書きます）",
         "build/screenshots/floppyform-nobreaks.png"},
    };
    for (const Case& c : cases) {
        test::ProgramDir program;
        test::TempDir floppy;
        FakeRemovableMedia media(floppy.path());
        SetChosenLineBreaks(c.breaks);
        ScriptedMessages messages;
        TransferDataSet set;
        unsavedSet(set);
        {
            ModalScript dialog([&](QWidget* w) {
                TFloppyForm* form = floppyForm(w);
                ASSERT_NE(form, nullptr);
                EXPECT_EQ(form->FormLabel->text(), QString::fromUtf16(c.text)) << c.name;
                EXPECT_EQ(form->InsertLabel->text(), QStringLiteral("ドライブにフロッピーを入れてください")) << c.name;
                fs::create_directories("build/screenshots");
                form->grab().save(QString::fromLatin1(c.picture));
                pressOnFocus(Qt::Key_Return);
            });
            EXPECT_TRUE(RunFloppyCommand(nullptr, set)) << c.name;
        }
        const std::string written = test::readBytes(floppy.file("FD000001"));
        EXPECT_EQ(written, BuildRequestFile(set, c.breaks).bytes) << c.name;
        EXPECT_EQ(written.size(), c.breaks == LineBreaks::CrLf ? 5 * 122u : 5 * 120u) << c.name;
    }
}

TEST(FloppyForm, ASetWithAFileNameThatCannotNameTheFileWritesNothing)
{
    test::ProgramDir program;
    test::TempDir floppy;
    FakeRemovableMedia media(floppy.path());
    ScriptedMessages messages;
    TransferDataSet set;
    unsavedSet(set);
    set.HeaderStrColGrid.SetCell(hcFileName, 1, "FD:0001"); // a colon names no file on the medium
    {
        ModalScript dialog([&](QWidget*) { pressOnFocus(Qt::Key_Return); });
        EXPECT_FALSE(RunFloppyCommand(nullptr, set));
    }
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().lines(), (QStringList{QStringLiteral("ﾌﾛｯﾋﾟｰﾌｧｲﾙ名を入力してください。"),
                                                    QStringLiteral("ﾌﾛｯﾋﾟｰﾌｧｲﾙ名はFDxxxxxxの形式です")}));
    EXPECT_TRUE(fs::is_empty(floppy.path()));
    EXPECT_TRUE(set.DetailsChanged);
}

// The dialog's fixed texts, its default button and the form it writes
// unless the user chose another are in tests/app/test_windowtexts.cpp.

namespace {

// In the floppy dialog: "名前を付けて保存", the chooser answered with `path`
// typed over the name it offers (which must be the floppy file name).
void saveAs(TFloppyForm* form, const std::string& path)
{
    ModalScript chooser([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        EXPECT_EQ(dialog->objectName(), QStringLiteral("RequestFileDialog"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("FD000001"));
        name->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(path));
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_Escape);
        name->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::mouseClick(form->SaveAsBitBtn, Qt::LeftButton);
}

} // namespace

// For an internet-banking upload: the same file under a name and in a
// folder the user chooses, in the form chosen; the set then counts as saved.
TEST(FloppyForm, SaveAsWritesTheFileUnderTheChosenName)
{
    struct Case {
        const char* name;
        LineBreaks breaks;
        bool exists; // a file of that name is there: replaced after the question
    };
    const Case cases[] = {
        {"with CR LF", LineBreaks::CrLf, false},
        {"without breaks", LineBreaks::Omitted, false},
        {"over a file of that name", LineBreaks::CrLf, true},
    };
    for (const Case& c : cases) {
        test::ProgramDir program;
        test::TempDir floppy;
        test::TempDir upload;
        FakeRemovableMedia media(floppy.path());
        SetChosenLineBreaks(c.breaks);
        ScriptedMessages messages;
        TransferDataSet set;
        unsavedSet(set);
        const std::string target = upload.file("irai_0427.txt");
        if (c.exists) {
            test::writeBytes(target, "old");
            messages.queueAnswer(true);
        }
        bool written = false;
        {
            ModalScript dialog([&](QWidget* w) {
                TFloppyForm* form = floppyForm(w);
                ASSERT_NE(form, nullptr);
                if (c.breaks == LineBreaks::CrLf && !c.exists) {
                    fs::create_directories("build/screenshots");
                    form->grab().save(QStringLiteral("build/screenshots/floppyform-saveas.png"));
                }
                saveAs(form, target);
            });
            written = RunFloppyCommand(nullptr, set);
        }
        ASSERT_FALSE(::testing::Test::HasFailure()) << "stopped at " << c.name;
        EXPECT_TRUE(written) << c.name;
        EXPECT_EQ(test::readBytes(target), BuildRequestFile(set, c.breaks).bytes) << c.name;
        EXPECT_FALSE(fs::exists(floppy.file("FD000001"))) << c.name; // the floppy is not touched
        ASSERT_EQ(messages.count(), c.exists ? 2u : 1u) << c.name << ": " << messages.shownTexts().toStdString();
        if (c.exists) {
            EXPECT_EQ(messages.shown()[0].lines(),
                      (QStringList{QStringLiteral("「%1」はもうあります。").arg(QString::fromStdString(target)),
                                   QStringLiteral("置き換えます。いいですか？")}))
                << c.name;
        }
        EXPECT_EQ(messages.last().kind, MessageKind::Information) << c.name;
        EXPECT_EQ(messages.last().text,
                  QStringLiteral("口座振替ファイルを作成しました\r") + QString::fromStdString(target))
            << c.name;
        EXPECT_FALSE(set.HeaderChanged || set.DetailsChanged) << c.name;
    }
}

TEST(FloppyForm, ASaveAsThatFailsIsToldAndTheDialogStaysOpen)
{
    test::ProgramDir program;
    test::TempDir floppy;
    test::TempDir upload;
    FakeRemovableMedia media(floppy.path());
    ScriptedMessages messages;
    TransferDataSet set;
    unsavedSet(set);
    const std::string target = upload.file("irai.txt");
    bool written = true;
    {
        ModalScript dialog([&](QWidget* w) {
            TFloppyForm* form = floppyForm(w);
            ASSERT_NE(form, nullptr);
            {
                test::FileSizeLimitGuard full(200);
                saveAs(form, target);
            }
            ASSERT_EQ(messages.count(), 1u) << messages.shownTexts().toStdString();
            EXPECT_EQ(messages.last().kind, MessageKind::Error);
            const QStringList lines = messages.last().lines();
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].startsWith(QStringLiteral("口座振替ファイルを保存できませんでした（")))
                << lines[0].toStdString();
            EXPECT_EQ(lines[1], QString::fromStdString(target));
            EXPECT_TRUE(form->isVisible());
            QTest::mouseClick(form->StopBitBtn, Qt::LeftButton);
        });
        written = RunFloppyCommand(nullptr, set);
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_empty(upload.path())); // no temporary file left
    EXPECT_TRUE(set.DetailsChanged);
}
