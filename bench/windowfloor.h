#pragma once
// The floor of a step that opens a window over a file: read(2) of the file's
// bytes (bench/floors.h) and a bare Qt window of the window's size shown and
// painted, in one run. Any window that shows the file does at least this;
// bench_startup's empty window is the same floor in a program of its own.
#include "controls/controlbase.h"
#include "controls/sizableform.h"
#include "floors.h"
#include "paired.h"
#include "platform/screen.h"

#include <QApplication>
#include <QSize>
#include <QWidget>

#include <memory>
#include <string>

namespace kelbrin::bench {

// Shows a bare window of `size` and lets it paint; the window is handed
// back in `shown`, to be destroyed outside the timing (as the step's window
// is).
inline void ShowBareWindow(QSize size, std::unique_ptr<QWidget>& shown)
{
    shown = std::make_unique<QWidget>();
    shown->resize(size);
    shown->show();
    QApplication::processEvents();
}

// The customer editor's size on this screen: its design size scaled as every
// window is. The benchmarks check the editor they open against it, so that a
// change of the editor's size shows here.
inline QSize CustomerEditorSize()
{
    constexpr int kDesignWidth = 660, kDesignHeight = 706;
    const ScaleRatio r = ScaleRatioFor(ScreenSize());
    if (r.isIdentity())
        return {kDesignWidth, kDesignHeight};
    return {MulDiv(kDesignWidth, r.m, r.d), MulDiv(kDesignHeight, r.m, r.d)};
}

// The floor of opening a window over the file at path: the bytes read into
// memory and split at their records, and a bare window of `size` shown.
// Milliseconds; the window is given back before returning, untimed.
inline double ReadAndShowFloor(const std::string& path, QSize size)
{
    std::unique_ptr<QWidget> shown;
    const double ms = TimeOnce([&] {
                          ReadFloor(path);
                          ShowBareWindow(size, shown);
                      }).wall;
    shown.reset();
    QApplication::processEvents();
    return ms;
}

} // namespace kelbrin::bench
