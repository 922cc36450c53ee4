/*
 * Filters the events of a window and the widgets inside it, so a drag with a wanted file is taken
 * before the widget under the pointer sees it. The constructor walks the existing widget tree, and
 * child-added events extend the filter to later widgets. The same test of the drag's data decides
 * at enter, move and drop.
 */
#include "controls/windowdrops.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

namespace kelbrin {

namespace {

class WindowDrops : public QObject {
public:
    WindowDrops(QWidget* window, DroppedFileOf fileOf, std::function<void(const std::string&)> open)
        : QObject(window), window_(window), fileOf_(std::move(fileOf)), open_(std::move(open))
    {
        watch(window);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::ChildAdded:
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
                watch(child);
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(e);
            if (!fileOf_(drag->mimeData()))
                return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            const std::optional<std::string> file = fileOf_(drop->mimeData());
            if (!file)
                return false;
            drop->acceptProposedAction();
            // The lambda holds its own copies, since the drop event is gone when it runs. With
            // window_ as context, the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, window_, [open = open_, f = *file] { open(f); });
            return true;
        }
        default:
            return false;
        }
    }

private:
    void watch(QWidget* w)
    {
        // Qt keeps a filter installed once per object, so a widget moved within the window may
        // pass here again.
        w->installEventFilter(this);
        for (QObject* child : w->children())
            if (auto* c = qobject_cast<QWidget*>(child))
                watch(c);
    }

    QWidget* window_;
    DroppedFileOf fileOf_;
    std::function<void(const std::string&)> open_;
};

} // namespace

void TakeFileDropsOnTheWholeWindow(QWidget* window, DroppedFileOf fileOf, std::function<void(const std::string&)> open)
{
    window->setAcceptDrops(true);
    new WindowDrops(window, std::move(fileOf), std::move(open));
}

} // namespace kelbrin
