#pragma once
// Typing any text into a widget in tests.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace kelbrin::testing {

// Types text the way a keyboard with an input method does: one key event per
// character carrying the character as its text (QTest::keyClicks only knows
// ASCII keys).
inline void typeText(QWidget* w, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            one = text.mid(i++, 2);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace kelbrin::testing
