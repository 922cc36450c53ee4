#pragma once
// Answers the CSV file chooser as a user does: picks the encoding with the
// keyboard (Down pressed `downPresses` times in the encoding list), types
// the file's name into the name field and presses Enter.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kelbrin::testing {

inline void ChooseCsvFile(QWidget* w, const QString& name, int downPresses)
{
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->objectName(), QStringLiteral("CsvFileDialog"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("CsvEncodingComboBox"));
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(QApplication::focusWidget(), name);
    // On a slow machine the list of completions may open over the field as
    // the folder is read; the user closes it and confirms the name.
    if (QWidget* popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

} // namespace kelbrin::testing
