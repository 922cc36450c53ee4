#pragma once
// The watch over every window test: nothing a test waits for can hang it.
//  - A modal window that stays open longer than the wait limit while no
//    script is answering it is closed, and the running test fails naming it
//    (a dialog that opened where the test expected a message box, say).
//  - A modal window still open when a test ends is closed and reported, and
//    the program's exit status tells that a test failed, so the next test
//    does not start inside it.
//  - Scripted message boxes are strict: a question nobody answered and
//    answers left over fail the running test.
// The test programs' main functions install it once after the application.
#include <QPointer>
#include <QWidget>

namespace kelbrin::testing {

class ModalWatch {
public:
    static void Install();
    // Whether a modal window was left open at the end of a test.
    static bool LeftOpen();

    // While one lives, a script is answering `window`: the watch leaves that
    // window and the windows it opens to the script's own deadlines.
    class Answering {
    public:
        explicit Answering(QWidget* window);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;
    };
};

// Closes a window whatever its own close handling says.
void ForceClose(QWidget* w);

// Qt's own settings of this test program (the file dialogs keep their last
// folder and size there) go to a folder of its own, so test programs running
// side by side never wait for each other's lock on the user's settings file.
// Called by the test programs' main functions before the first window.
void IsolateQtSettings();

} // namespace kelbrin::testing
