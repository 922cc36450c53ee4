#include "controls/spinedit.h"

#include "controls/singleline.h"

#include "platform/beep.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QStyleOptionFrame>
#include <limits>

namespace kelbrin {

std::optional<qint64> ParseWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i >= t.size())
        return std::nullopt;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        v = v > (kMax - digit) / 10 ? kMax : v * 10 + digit; // held at the largest value
    }
    return negative ? -v : v;
}

// --- TSpinButton -----------------------------------------------------------------

TSpinButton::TSpinButton(QWidget* parent)
    : QWidget(parent), up_(new TTimerSpeedButton(this)), down_(new TTimerSpeedButton(this)), current_(up_)
{
    setFocusPolicy(Qt::TabFocus);
    up_->setObjectName(QStringLiteral("UpButton"));
    down_->setObjectName(QStringLiteral("DownButton"));
    for (TTimerSpeedButton* b : {up_, down_}) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setCursor(Qt::ArrowCursor);
        connect(b, &QAbstractButton::pressed, this, [this] { arrowPressed(); });
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QAbstractButton::clicked, this, [this] {
        current_ = up_;
        if (OnUpClick)
            OnUpClick(this);
    });
    connect(down_, &QAbstractButton::clicked, this, [this] {
        current_ = down_;
        if (OnDownClick)
            OnDownClick(this);
    });
    resize(15, 20);
}

void TSpinButton::arrowPressed()
{
    if (focusControl_ && focusControl_->isEnabled() && !focusControl_->hasFocus())
        focusControl_->setFocus(Qt::OtherFocusReason);
}

void TSpinButton::layoutArrows()
{
    const int w = width();
    const int h = height();
    const int upHeight = (h + 1) / 2;
    up_->setGeometry(0, 0, w, upHeight);
    down_->setGeometry(0, upHeight - 1, w, h - upHeight + 1);
}

void TSpinButton::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int w = std::clamp(width(), 12, 20);
    if (w != width()) {
        resize(w, height());
        return;
    }
    layoutArrows();
}

void TSpinButton::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Space:
        current_->click();
        break;
    case Qt::Key_Up:
        current_ = up_;
        up_->click();
        break;
    case Qt::Key_Down:
        current_ = down_;
        down_->click();
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
}

// --- TSpinEdit -------------------------------------------------------------------

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(parent), button_(new TSpinButton(this))
{
    button_->setObjectName(QStringLiteral("SpinButton"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setFocusControl(this);
    button_->setCursor(Qt::ArrowCursor);
    // The arrows' events belong to this field, not to its window.
    button_->OnUpClick.bind(this, [this](QObject*) { UpClick(); });
    button_->OnDownClick.bind(this, [this](QObject*) { DownClick(); });
    setTextMargins(0, 0, kButtonWidth, 0);
    setValidator(new SingleLineValidator(this));
    setText(QStringLiteral("0"));
}

int TSpinEdit::limited(qint64 v) const
{
    if (min_ != max_) {
        if (v < min_)
            v = min_;
        else if (v > max_)
            v = max_;
    }
    constexpr qint64 lo = std::numeric_limits<int>::min();
    constexpr qint64 hi = std::numeric_limits<int>::max();
    return int(std::clamp(v, lo, hi));
}

int TSpinEdit::value() const
{
    const std::optional<qint64> n = ParseWholeNumber(text());
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return min_;
    return int(*n);
}

void TSpinEdit::setValue(int v) { setText(QString::number(limited(v))); }

void TSpinEdit::setInitialDisp(bool on)
{
    initialDisp_ = on;
    // Emptied as the program's own setting: nothing of it can be undone
    // (an undo once brought back the 0 the field was made with).
    if (on)
        setText(QString());
}

void TSpinEdit::UpClick()
{
    if (isReadOnly())
        Beep();
    else if (text().isEmpty())
        setValue(min_);
    else
        setText(QString::number(limited(qint64(value()) + increment_)));
}

void TSpinEdit::DownClick()
{
    if (isReadOnly())
        Beep();
    else if (text().isEmpty())
        setValue(max_);
    else
        setText(QString::number(limited(qint64(value()) - increment_)));
}

bool TSpinEdit::acceptedChar(QChar c) const
{
    const char16_t u = c.unicode();
    if (!editorEnabled_)
        return u < 0x20 && u != 8 && u != 13;
    if (u < 0x20)
        return u != 13;
    if ((u >= u'0' && u <= u'9') || u == u'+' || u == u'-')
        return true;
    return QString(c) == QLocale().decimalPoint();
}

void TSpinEdit::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down;
    if (key == Qt::Key_Up)
        UpClick();
    else if (key == Qt::Key_Down)
        DownClick();
    if (OnKeyDown) {
        OnKeyDown(this, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    if (arrow) {
        e->accept();
        return;
    }
    if ((!editorEnabled_ || isReadOnly()) && (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) ||
                                              (!editorEnabled_ && e->key() == Qt::Key_Delete))) {
        e->accept();
        return;
    }
    // Alt with a letter is a mnemonic of the window (or nothing), never typing.
    if (IsAltChord(e)) {
        e->ignore();
        return;
    }
    const QChar typed = TypedChar(e);
    if (GoesToDialogButton(this, typed)) {
        e->ignore();
        return;
    }
    if (!typed.isNull()) {
        if (!acceptedChar(typed)) {
            Beep();
            e->accept();
            return;
        }
        QChar k = typed;
        if (OnKeyPress) {
            OnKeyPress(this, k);
            if (k.isNull()) {
                e->accept();
                return;
            }
        }
        if (k == QChar(27)) {
            undo();
            selectAll();
        }
    }
    if (e->matches(QKeySequence::Paste) && !isReadOnly()) {
        PasteFirstLine(this);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TSpinEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (autoSelect_ && e->reason() != Qt::MouseFocusReason && !IsWindowSwitchFocusReason(e->reason()))
        selectAll();
}

void TSpinEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!IsWindowSwitchFocusReason(e->reason()))
        ApplyLimits();
}

void TSpinEdit::ApplyLimits()
{
    if (min_ == max_)
        return;
    const std::optional<qint64> n = ParseWholeNumber(text());
    if (n && (*n < min_ || *n > max_))
        setValue(limited(*n));
}

void TSpinEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int fw = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this) : 0;
    button_->setGeometry(width() - fw - kButtonWidth, fw, kButtonWidth, height() - 2 * fw);
}

void TSpinEdit::contextMenuEvent(QContextMenuEvent* e)
{
    if (editorEnabled_) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    QMenu* menu = createStandardContextMenu();
    for (const char* what : {"edit-cut", "edit-paste", "edit-delete"}) {
        if (QAction* a = StandardMenuAction(menu, QLatin1StringView(what)))
            a->setEnabled(false);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace kelbrin
