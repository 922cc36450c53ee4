#include "platform/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace kelbrin;

TEST(Messages, ScriptAnswersQuestionsInOrderAndRecordsEveryBox)
{
    ScriptedMessages script;
    script.queueAnswers({true, false});
    QWidget parent;

    EXPECT_TRUE(Messages::question(&parent, QStringLiteral("削除していいですか？")));
    Messages::error(&parent, QStringLiteral("ファイルが読めません。"));
    EXPECT_FALSE(Messages::question(nullptr, QStringLiteral("終了していいですか？")));
    Messages::warning(nullptr, QStringLiteral("注意"));
    Messages::information(nullptr, QStringLiteral("完了しました。"));

    ASSERT_EQ(script.count(), 5u);
    const auto& s = script.shown();
    EXPECT_EQ(s[0].kind, MessageKind::Question);
    EXPECT_EQ(s[0].text, QStringLiteral("削除していいですか？"));
    EXPECT_EQ(s[0].parent, &parent);
    EXPECT_EQ(s[1].kind, MessageKind::Error);
    EXPECT_EQ(s[1].text, QStringLiteral("ファイルが読めません。"));
    EXPECT_EQ(s[2].kind, MessageKind::Question);
    EXPECT_EQ(s[3].kind, MessageKind::Warning);
    EXPECT_EQ(s[4].kind, MessageKind::Information);
    EXPECT_EQ(script.count(MessageKind::Question), 2u);
    EXPECT_EQ(script.pendingAnswers(), 0u);
}

// Scripted boxes are strict in the tests: a question nobody queued an answer
// for is answered No, recorded, and fails the test; so do answers left over.
bool unscriptedAnswer = true;

TEST(Messages, UnscriptedQuestionIsAnsweredNoRecordedAndFailsTheTest)
{
    ScriptedMessages script;
    EXPECT_NONFATAL_FAILURE(unscriptedAnswer = Messages::question(nullptr, QStringLiteral("続けますか？")),
                            "a question nobody answered: '続けますか？'");
    EXPECT_FALSE(unscriptedAnswer);
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.last().kind, MessageKind::Question);
}

TEST(Messages, AnswersLeftOverFailTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages script;
            script.queueAnswers({true, false});
            Messages::question(nullptr, QStringLiteral("一つ目"));
        },
        "1 answer(s) left over");
}

TEST(Messages, CaptionIsTheApplicationTitleUnlessGiven)
{
    ScriptedMessages script;
    Messages::information(nullptr, QStringLiteral("a"));
    Messages::information(nullptr, QStringLiteral("b"), QStringLiteral("バージョン情報"));
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("Kelbrin"));
    EXPECT_EQ(script.shown()[1].caption, QStringLiteral("バージョン情報"));
}

TEST(Messages, CarriageReturnMakesTwoLines)
{
    const QString text = QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。\r"
                                        "このまま終了していいですか？");
    ScriptedMessages script;
    script.queueAnswer(true);
    Messages::question(nullptr, text);
    EXPECT_EQ(script.last().text, text); // recorded exactly as given
    const QStringList lines = script.last().lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("保存もフロッピー作成もせずに終了しようとしています。"));
    EXPECT_EQ(lines[1], QStringLiteral("このまま終了していいですか？"));

    EXPECT_EQ(Messages::displayText(QStringLiteral("a\r\nb")), QStringLiteral("a\nb"));
    EXPECT_EQ(Messages::displayText(QStringLiteral("a\rb\rc")), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(Messages::displayText(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
}

TEST(Messages, ScriptsNestAndRestoreThePreviousService)
{
    ScriptedMessages outer;
    {
        ScriptedMessages inner;
        inner.queueAnswer(true);
        EXPECT_TRUE(Messages::question(nullptr, QStringLiteral("x")));
        EXPECT_EQ(inner.count(), 1u);
    }
    Messages::error(nullptr, QStringLiteral("y"));
    EXPECT_EQ(outer.count(), 1u);
    EXPECT_EQ(outer.last().text, QStringLiteral("y"));
}

TEST(Messages, OnShowSeesTheBoxBeforeTheAnswerReturns)
{
    ScriptedMessages script;
    script.queueAnswer(true);
    QString seen;
    script.onShow = [&](const ScriptedMessages::Shown& s) { seen = s.text; };
    EXPECT_TRUE(Messages::question(nullptr, QStringLiteral("q")));
    EXPECT_EQ(seen, QStringLiteral("q"));
}

namespace {
// Runs `check` on the message box once it is open, then presses the button
// with the given text.
void answerBox(const QString& buttonText, std::function<void(QMessageBox*)> check)
{
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        check(box);
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == buttonText) {
                b->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
        box->reject();
    });
}
} // namespace

TEST(Messages, RealQuestionBoxHasJapaneseYesNoAndTwoLines)
{
    QtMessageService real;
    QStringList buttons;
    QString text, title;
    QMessageBox::Icon icon{};
    answerBox(QStringLiteral("はい"), [&](QMessageBox* box) {
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
    });
    EXPECT_TRUE(real.show(nullptr, MessageKind::Question, QStringLiteral("Kelbrin"),
                          QStringLiteral("一行目\r二行目")));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
    EXPECT_EQ(text, QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(title, QStringLiteral("Kelbrin"));
    EXPECT_EQ(icon, QMessageBox::Question);

    answerBox(QStringLiteral("いいえ"), [](QMessageBox*) {});
    EXPECT_FALSE(real.show(nullptr, MessageKind::Question, QStringLiteral("Kelbrin"),
                           QStringLiteral("q")));
}

TEST(Messages, RealOkBoxesCarryTheirIcon)
{
    QtMessageService real;
    const std::pair<MessageKind, QMessageBox::Icon> kinds[] = {
        {MessageKind::Error, QMessageBox::Critical},
        {MessageKind::Warning, QMessageBox::Warning},
        {MessageKind::Information, QMessageBox::Information},
    };
    for (auto [kind, expected] : kinds) {
        QMessageBox::Icon icon{};
        int buttonCount = 0;
        answerBox(QStringLiteral("OK"), [&](QMessageBox* box) {
            icon = box->icon();
            buttonCount = int(box->buttons().size());
        });
        EXPECT_TRUE(real.show(nullptr, kind, QStringLiteral("Kelbrin"), QStringLiteral("t")));
        EXPECT_EQ(icon, expected);
        EXPECT_EQ(buttonCount, 1);
    }
}
