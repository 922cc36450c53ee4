#pragma once
// The screen the windows are scaled to: the primary screen's full size in
// pixels (its geometry, taskbars included), and its work area (the part that
// panels leave free), used where a window fills the screen.
#include <QRect>
#include <QSize>

namespace kelbrin {

QSize ScreenSize();
QRect ScreenWorkArea();

// Test helper: while it lives, the screen reads as the given size (and work
// area; by default the whole screen).
class ScreenOverride {
public:
    explicit ScreenOverride(QSize size, QRect workArea = {});
    ~ScreenOverride();
    ScreenOverride(const ScreenOverride&) = delete;
    ScreenOverride& operator=(const ScreenOverride&) = delete;

private:
    bool hadPrevious_;
    QSize previousSize_;
    QRect previousWorkArea_;
};

} // namespace kelbrin
