#include "app/application.h"
#include "foundation/errors.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace kelbrin;

namespace {

// An object whose event handling fails once per event.
class Failing : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) {
            ++handled;
            throw EInOutError(std::string("Regist.datを読み込めません"));
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(Application, AnErrorReachingTheEventLoopIsShownAndTheProgramGoesOn)
{
    ScriptedMessages messages;
    Failing target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // A QTest check macro would only return from this test when it fails:
    // wait, then let GoogleTest judge.
    (void)QTest::qWaitFor([&] { return target.handled == 2; }, 5000);
    ASSERT_EQ(target.handled, 2);
    ASSERT_EQ(messages.count(), 2u);
    EXPECT_EQ(messages.last().kind, MessageKind::Error);
    EXPECT_EQ(messages.last().text, QStringLiteral("Regist.datを読み込めません"));
}
