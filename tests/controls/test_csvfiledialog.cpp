// The CSV file chooser, driven as a user drives it: the name typed into the
// dialog's file-name field, the encoding picked with the keyboard in its list.
#include "csvchooser.h"
#include "controls/csvfiledialog.h"
#include "platform/messages.h"
#include "tests/support/modalscript.h"
#include "testdir.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <gtest/gtest.h>

using namespace kelbrin;
using kelbrin::testing::ModalScript;

namespace {

// Picks the encoding at `index` with the keyboard, types the name and presses Enter.
void Choose(QWidget* w, const QString& name, int downPresses) { kelbrin::testing::ChooseCsvFile(w, name, downPresses); }

} // namespace

TEST(CsvFileDialog, ShowsTheEncodingListBesideTheCsvFilter)
{
    ScriptedMessages messages;
    QWidget parent;
    std::optional<CsvFileChoice> choice;
    {
        // The script must exist before AskCsvFile is called, because it works on the dialog while
        // that call is still running.
        ModalScript script([](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            // A failed ASSERT leaves only this lambda and not the test around it.
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->objectName(), QStringLiteral("CsvFileDialog"));
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("CSV取込"));
            EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("CSV (*.csv)")});
            EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
            // The script depends on Qt's own dialog: a native one would have no combo box to find
            // and no widgets to grab.
            EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
            auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("CsvEncodingComboBox"));
            ASSERT_NE(combo, nullptr);
            EXPECT_TRUE(combo->isVisible());
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            EXPECT_EQ(items, (QStringList{QStringLiteral("Shift-JIS"), QStringLiteral("UTF-8"),
                                          QStringLiteral("UTF-8 (BOM付き)")}));
            // The first entry is preselected; the cases with no Down presses in the other tests
            // rely on it.
            EXPECT_EQ(combo->currentText(), QStringLiteral("Shift-JIS"));
            const QString shots = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
            // QPixmap::save does not create directories, so the target directory is made first.
            QDir().mkpath(shots);
            EXPECT_TRUE(dialog->grab().save(shots + QStringLiteral("/csv_file_dialog.png")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        choice = AskCsvFile(&parent, CsvFileMode::Open, QStringLiteral("CSV取込"));
    }
    // Esc cancels the dialog, which comes back as an empty optional rather than as an empty path.
    EXPECT_FALSE(choice.has_value());
    EXPECT_EQ(messages.count(), 0u);
}

TEST(CsvFileDialog, ReturnsThePathAndTheEncodingChosen)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("in.csv"));
    test::WriteBytes(existing.toStdString(), "A\r\n");
    // downPresses is the number of steps down the encoding list: 0 stays on Shift-JIS, 1 reaches
    // UTF-8 and 2 reaches UTF-8 with BOM.
    struct Case {
        const char* name;
        CsvFileMode mode;
        QString typed;
        int downPresses;
        QString path;
        CsvEncoding encoding;
    };
    // The save case types "out" without an extension and expects "out.csv" back, completed from
    // the dialog's default suffix; the open cases name a file that exists and get the same path
    // back.
    const Case cases[] = {
        {"open, default encoding", CsvFileMode::Open, existing, 0, existing, CsvEncoding::ShiftJis},
        {"open as UTF-8", CsvFileMode::Open, existing, 1, existing, CsvEncoding::Utf8},
        {"save with BOM, suffix added", CsvFileMode::Save, dir.filePath(QStringLiteral("out")), 2,
         dir.filePath(QStringLiteral("out.csv")), CsvEncoding::Utf8WithBom},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so the count at the end of the loop belongs to that case
        // alone.
        ScriptedMessages messages;
        QWidget parent;
        std::optional<CsvFileChoice> choice;
        {
            ModalScript script([&](QWidget* w) { Choose(w, c.typed, c.downPresses); });
            choice = AskCsvFile(&parent, c.mode, QStringLiteral("CSV"));
        }
        ASSERT_TRUE(choice.has_value()) << c.name;
        EXPECT_EQ(choice->path, c.path) << c.name;
        EXPECT_EQ(choice->encoding, c.encoding) << c.name;
        EXPECT_EQ(messages.count(), 0u) << c.name;
    }
}

TEST(CsvFileDialog, SavingOverAFileAsksAndNoBringsTheDialogBack)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("list.csv"));
    test::WriteBytes(existing.toStdString(), "old");
    const QString other = dir.filePath(QStringLiteral("new.csv"));
    ScriptedMessages messages;
    messages.queueAnswer(false); // the first question is answered No
    QWidget parent;
    // Held outside the onShow lambda so that the second script lives on until the dialog has come
    // back and been answered.
    std::optional<ModalScript> second;
    // The second script is set up only when the question appears. By then the first has typed the
    // existing name, so this one serves the dialog that returns after No.
    messages.onShow = [&](const ScriptedMessages::Shown&) { second.emplace([&](QWidget* w) { Choose(w, other, 0); }); };
    std::optional<CsvFileChoice> choice;
    {
        ModalScript first([&](QWidget* w) { Choose(w, existing, 0); });
        choice = AskCsvFile(&parent, CsvFileMode::Save, QStringLiteral("CSV出力"));
    }
    second.reset();
    // One question in all: new.csv does not exist, so the second choice is accepted without
    // asking.
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().kind, MessageKind::Question);
    EXPECT_EQ(messages.last().text, QStringLiteral("「%1」はもうあります。\r置き換えます。いいですか？").arg(existing));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->path, other);
    // The chooser only returns a path. Neither the question nor the answer touches the existing
    // file.
    EXPECT_EQ(test::ReadBytes(existing.toStdString()), "old");

    // Without this, the next question would set up the second script again although Yes brings no
    // dialog back.
    messages.onShow = nullptr;
    // Takes the first question out of the count, so the check for one message below is about this
    // run alone.
    messages.clear();
    messages.queueAnswer(true);
    {
        ModalScript script([&](QWidget* w) { Choose(w, existing, 0); });
        choice = AskCsvFile(&parent, CsvFileMode::Save, QStringLiteral("CSV出力"));
    }
    ASSERT_EQ(messages.count(), 1u);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->path, existing);
}
