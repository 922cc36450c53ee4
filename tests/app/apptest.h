#pragma once
// Small helpers shared by the tests that drive the program's windows.
#include "app/mainform.h"
#include "controls/buttons.h"
#include "foundation/sjis.h"
#include "masters/files/masterfiles.h"
#include "modalscript.h"
#include "samplecompany.h"
#include "workspace/selectform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace kelbrin::testing {

inline std::string sj(const QString& s) { return sjis::fromUnicode(s); }

// A picture of the window beside the test programs, to look at.
inline void savePicture(QWidget* w, const char* name)
{
    w->grab().save(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name));
}

// The widget that has the keyboard focus; the test fails when none has it.
inline QWidget* focused()
{
    QWidget* w = QApplication::focusWidget();
    EXPECT_NE(w, nullptr) << "no widget has the focus";
    return w;
}

// Gives the window the activation and the widget the focus, the way a click
// into it would, and checks that it (or a part of it, such as a grid's
// in-place editor) got it.
inline bool focusInto(QWidget* w)
{
    QWidget* window = w->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return false;
    w->setFocus(Qt::OtherFocusReason);
    QWidget* now = QApplication::focusWidget();
    return now && (now == w || w->isAncestorOf(now));
}

// "抽出": every group, the date as the dialog proposes it, through the dialog.
inline void extractAll(TMainForm* main)
{
    ModalScript dialog([](QWidget* w) {
        auto* form = qobject_cast<TSelectForm*>(w);
        ASSERT_NE(form, nullptr);
        auto* rb = form->findChild<QRadioButton*>(QStringLiteral("RadioButton0"));
        ASSERT_NE(rb, nullptr);
        QTest::mouseClick(rb, Qt::LeftButton, {}, QPoint(rb->height() / 2, rb->height() / 2));
        QTest::mouseClick(form->StartBitBtn, Qt::LeftButton);
    });
    QTest::mouseClick(main->SelectBitBtn, Qt::LeftButton);
}

// A customer whose every field differs from every other field and from the
// same field of other customers: "A1" gives account "1000001", bank code
// "0101", branch code "101" and names ending in 1.
inline CustomerRecord distinctCustomer(const char* no, const char* amount, std::initializer_list<int> groups,
                                       const QString& shubetsu = QStringLiteral("普通"))
{
    const QString n = QString::fromLatin1(no).mid(1);
    const int i = n.toInt();
    CustomerRecord r;
    r.CustomNo = no;
    r.AccountName = sj(QStringLiteral("ﾔﾏﾀﾞ ﾀﾛｳ") + n);
    r.Shubetsu = sj(shubetsu);
    r.Account = QStringLiteral("%1").arg(1000000 + i).toStdString();
    r.Seikyuu = amount;
    r.Bank = sj(QStringLiteral("ﾐｽﾞﾎ") + n);
    r.BankCode = QStringLiteral("%1").arg(100 + i, 4, 10, QLatin1Char('0')).toStdString();
    r.Shiten = sj(QStringLiteral("ﾎﾝﾃﾝ") + n);
    r.ShitenCode = QStringLiteral("%1").arg(100 + i, 3, 10, QLatin1Char('0')).toStdString();
    for (int g : groups)
        r.SetMember(g, true);
    return r;
}

// One run of the real program with the start-up probe (it shows its window
// and ends at once).
struct ProbeRun {
    int exitCode = -1; // -1: not started, -2: did not end, -3: crashed
    QStringList lines; // what it printed, empty lines left out
    QString errors;    // its error output
};

inline ProbeRun runProbe(const QString& exe, QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    ProbeRun run;
    QProcess p;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELBRIN_STARTUP_PROBE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    if (!p.waitForStarted(10000))
        return run;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(10000);
        run.exitCode = -2;
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.isEmpty())
            run.lines << line;
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace kelbrin::testing
