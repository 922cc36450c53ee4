// The real program started in the user's language: Qt's own texts (the
// print dialog, the file choosers) follow it, and a user without a language
// (LANG=C) gets a program that starts all the same.
#include "apptest.h"
#include "testdir.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

using kelbrin::test::ProgramDir;

TEST(StartLanguage, QtsOwnTextsFollowTheUsersLanguage)
{
    struct Case {
        const char* name;
        const char* locale;
        const char* translation;
    };
    const Case cases[] = {
        {"Japanese", "ja_JP.UTF-8", "qtbase_ja.qm"},
        {"no language", "C", "none"},
        {"the C locale in UTF-8", "C.UTF-8", "none"},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        const QString exe = QString::fromStdString(dir.path("Tovane"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TOVANE_BINARY), exe));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LC_ALL"), QLatin1String(c.locale));
        env.insert(QStringLiteral("LANG"), QLatin1String(c.locale));
        const kelbrin::testing::ProbeRun run = kelbrin::testing::runProbe(exe, env);
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(run.lines, QStringList({QStringLiteral("qt-translation: ") + QLatin1String(c.translation),
                                          QStringLiteral("shown")}))
            << c.name;
        // The Japanese locale is there (build.sh makes it): the C library
        // takes it, and Qt has no reason to fall back to another.
        if (QLatin1String(c.locale) != QLatin1String("C")) {
            EXPECT_FALSE(run.errors.contains(QStringLiteral("Detected locale")))
                << c.name << ": " << run.errors.toStdString();
        }
    }
}
