#include "platform/messages.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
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
    EXPECT_TRUE(real.show(nullptr, MessageKind::Question, QStringLiteral("Kelbrin"), QStringLiteral("一行目\r二行目")));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい")}));
    EXPECT_EQ(text, QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(title, QStringLiteral("Kelbrin"));
    EXPECT_EQ(icon, QMessageBox::Question);

    answerBox(QStringLiteral("いいえ"), [](QMessageBox*) {});
    EXPECT_FALSE(real.show(nullptr, MessageKind::Question, QStringLiteral("Kelbrin"), QStringLiteral("q")));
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

// The three-button question: one queue serves both kinds of question in the
// order they are asked; Cancel only where the box has it.
TEST(Messages, ScriptAnswersThreeButtonQuestionsFromTheSameQueue)
{
    ScriptedMessages script;
    script.queueAnswer(true);
    script.queueChoice(Answer::No);
    script.queueAnswer(false);
    script.queueChoice(Answer::Cancel);
    script.queueAnswer(true);
    QWidget parent;

    EXPECT_EQ(Messages::choice(&parent, MessageKind::Question, QStringLiteral("変更しますか？")), Answer::Yes);
    EXPECT_EQ(Messages::choice(nullptr, MessageKind::Warning, QStringLiteral("過ぎています")), Answer::No);
    EXPECT_FALSE(Messages::question(nullptr, QStringLiteral("いいですか？")));
    EXPECT_EQ(Messages::choice(nullptr, MessageKind::Question, QStringLiteral("三つ目")), Answer::Cancel);
    EXPECT_TRUE(Messages::question(nullptr, QStringLiteral("最後")));

    ASSERT_EQ(script.count(), 5u);
    const auto& s = script.shown();
    const std::tuple<MessageKind, bool, QWidget*> expected[] = {{MessageKind::Question, true, &parent},
                                                                {MessageKind::Warning, true, nullptr},
                                                                {MessageKind::Question, false, nullptr},
                                                                {MessageKind::Question, true, nullptr},
                                                                {MessageKind::Question, false, nullptr}};
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].kind, std::get<0>(expected[i])) << i;
        EXPECT_EQ(s[i].withCancel, std::get<1>(expected[i])) << i;
        EXPECT_EQ(s[i].parent, std::get<2>(expected[i])) << i;
        EXPECT_EQ(s[i].caption, QStringLiteral("Kelbrin")) << i;
    }
    EXPECT_EQ(script.pendingAnswers(), 0u);
}

Answer strictAnswer = Answer::Yes;
bool strictYesNo = true;

TEST(Messages, ThreeButtonQuestionsAreStrictToo)
{
    {
        ScriptedMessages script;
        EXPECT_NONFATAL_FAILURE(strictAnswer = Messages::choice(nullptr, MessageKind::Question, QStringLiteral("誰も")),
                                "a question nobody answered: '誰も'");
        EXPECT_EQ(strictAnswer, Answer::Cancel) << "unanswered: nothing goes on";
    }
    {
        ScriptedMessages script;
        script.queueChoice(Answer::Cancel);
        EXPECT_NONFATAL_FAILURE(strictYesNo = Messages::question(nullptr, QStringLiteral("二択")),
                                "キャンセル queued for a question without it: '二択'");
        EXPECT_FALSE(strictYesNo);
    }
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages script;
            script.queueChoice(Answer::Cancel);
        },
        "1 answer(s) left over, no question took them: キャンセル");
}

// A service written before the three-button question shows it as a Yes/No
// question; its No stops what was asked.
TEST(Messages, AServiceThatKnowsTwoButtonsAnswersYesOrCancel)
{
    struct TwoButtons : MessageService {
        std::vector<std::pair<MessageKind, QString>> shown;
        bool answer = true;
        bool show(QWidget*, MessageKind kind, const QString&, const QString& text) override
        {
            shown.emplace_back(kind, text);
            return answer;
        }
    } service;
    MessageService* previous = InstallMessageService(&service);
    EXPECT_EQ(Messages::choice(nullptr, MessageKind::Warning, QStringLiteral("w")), Answer::Yes);
    service.answer = false;
    EXPECT_EQ(Messages::choice(nullptr, MessageKind::Question, QStringLiteral("q")), Answer::Cancel);
    InstallMessageService(previous);
    ASSERT_EQ(service.shown.size(), 2u);
    EXPECT_EQ(service.shown[0], std::make_pair(MessageKind::Question, QStringLiteral("w")));
}

TEST(Messages, RealThreeButtonBoxAnswersEachButtonAndEscapeCancels)
{
    QtMessageService real;
    struct Case {
        const char* name;
        MessageKind kind;
        QMessageBox::Icon icon;
        QString button; // empty: Escape
        Answer expected;
    } cases[] = {
        {"はい", MessageKind::Question, QMessageBox::Question, QStringLiteral("はい"), Answer::Yes},
        {"いいえ", MessageKind::Warning, QMessageBox::Warning, QStringLiteral("いいえ"), Answer::No},
        {"キャンセル", MessageKind::Question, QMessageBox::Question, QStringLiteral("キャンセル"), Answer::Cancel},
        {"Escape", MessageKind::Warning, QMessageBox::Warning, QString(), Answer::Cancel},
    };
    for (const Case& c : cases) {
        QStringList buttons;
        QString text;
        QString defaultButton;
        QMessageBox::Icon icon{};
        const auto look = [&](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            text = box->text();
            icon = box->icon();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        };
        if (c.button.isEmpty()) {
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                look(box);
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
                if (box->isVisible()) {
                    ADD_FAILURE() << "Escape left the box open";
                    box->reject();
                }
            });
        } else {
            answerBox(c.button, look);
        }
        EXPECT_EQ(real.showChoice(nullptr, c.kind, QStringLiteral("Kelbrin"), QStringLiteral("一行目\r二行目")),
                  c.expected)
            << c.name;
        buttons.sort();
        EXPECT_EQ(buttons,
                  (QStringList{QStringLiteral("いいえ"), QStringLiteral("はい"), QStringLiteral("キャンセル")}))
            << c.name;
        EXPECT_EQ(text, QStringLiteral("一行目\n二行目")) << c.name;
        EXPECT_EQ(icon, c.icon) << c.name;
        EXPECT_EQ(defaultButton, QStringLiteral("はい")) << c.name;
    }
}
