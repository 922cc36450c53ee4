#include "controls/messagelistdialog.h"

#include "platform/messages.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kelbrin {

void ShowMessageList(QWidget* parent, const QString& heading, const QStringList& lines)
{
    if (!parent)
        parent = QApplication::activeWindow();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("MessageListDialog"));
    dialog.setWindowTitle(Messages::defaultCaption());
    dialog.setWindowModality(Qt::ApplicationModal);

    auto* icon = new QLabel(&dialog);
    const int iconSize = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &dialog).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(heading, &dialog);
    title->setObjectName(QStringLiteral("MessageListHeading"));
    title->setTextFormat(Qt::PlainText);

    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("MessageList"));
    list->addItems(lines);
    list->setWordWrap(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Wide enough for the longest line, tall enough for up to 25 of them,
    // within the screen.
    const QFontMetrics fm(list->font());
    int textWidth = fm.horizontalAdvance(heading);
    for (const QString& line : lines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    const int rowHeight = std::max(list->sizeHintForRow(0), fm.height());
    const int shownRows = std::clamp(int(lines.size()), 3, 25);
    const QRect screen =
        (parent && parent->screen() ? parent->screen() : QApplication::primaryScreen())->availableGeometry();
    const int frame = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12;
    list->setMinimumWidth(std::min(textWidth + frame, screen.width() * 8 / 10));
    list->setMinimumHeight(std::min(rowHeight * shownRows + 2 * list->frameWidth() + 4, screen.height() * 6 / 10));

    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("MessageListOkButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(list, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(icon, 0, Qt::AlignTop);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    ok->setFocus(Qt::OtherFocusReason);
    dialog.exec();
}

} // namespace kelbrin
