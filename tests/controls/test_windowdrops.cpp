// A window that opens dropped files takes such a drag wherever it lands, a
// field made after the call included; a text dragged onto a field is still
// the field's own.
#include "controls/windowdrops.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kelbrin;

namespace {

// Enter and drop onto w at its middle, as the pointer brings them; whether
// the drop was accepted.
bool dropOnto(QWidget* w, const QMimeData& mime)
{
    const QPoint at = w->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

std::optional<std::string> fileOf(const QMimeData* m)
{
    if (!m->hasUrls() || m->urls().size() != 1)
        return std::nullopt;
    return m->urls().constFirst().toLocalFile().toStdString();
}

} // namespace

TEST(WindowDrops, AFileGoesToTheWindowWhereverItLandsATextToTheField)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* early = new QLineEdit(&window);
    layout->addWidget(early);
    std::vector<std::string> opened;
    TakeFileDropsOnTheWholeWindow(&window, fileOf, [&](const std::string& f) { opened.push_back(f); });
    auto* inner = new QWidget(&window);
    layout->addWidget(inner);
    auto* late = new QLineEdit(inner); // made after the call, one level down
    window.show();

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/kekka.txt"))});
    file.setText(QStringLiteral("file:///tmp/kekka.txt"));
    for (QWidget* w : {static_cast<QWidget*>(&window), static_cast<QWidget*>(early), static_cast<QWidget*>(late)}) {
        EXPECT_TRUE(dropOnto(w, file));
        QApplication::processEvents(); // the file opens after the drop
    }
    EXPECT_EQ(opened, (std::vector<std::string>(3, "/tmp/kekka.txt")));
    EXPECT_TRUE(early->text().isEmpty());
    EXPECT_TRUE(late->text().isEmpty());

    QMimeData text;
    text.setText(QStringLiteral("ABC"));
    EXPECT_TRUE(dropOnto(late, text));
    QApplication::processEvents();
    EXPECT_EQ(late->text(), QStringLiteral("ABC"));
    EXPECT_FALSE(dropOnto(&window, text));
    EXPECT_EQ(opened.size(), 3u);
}
