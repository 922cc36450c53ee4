#include "controls/sizableform.h"

#include <QFont>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <numeric>
#include <vector>

namespace kelbrin {

namespace {

constexpr const char* kPlacedProperty = "kelbrinPlaced";
constexpr const char* kScaleMProperty = "kelbrinScaleM";
constexpr const char* kScaleDProperty = "kelbrinScaleD";

// Every widget below root that belongs to root's window (other windows and
// their controls are left out), parents before children.
void collect(QWidget* root, std::vector<QWidget*>& out)
{
    for (QObject* o : root->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow())
            continue;
        out.push_back(w);
        collect(w, out);
    }
}

QFont scaledFont(QFont f, int m, int d)
{
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * m / d);
    else if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, MulDiv(f.pixelSize(), m, d)));
    return f;
}

// One dimension of the maximise rule.
void maximiseSpan(int pos, int maxSize, int screenSize, int areaPos, int areaSize, int& outPos, int& outSize)
{
    if (maxSize <= 0) {
        outPos = areaPos;
        outSize = areaSize;
        return;
    }
    outSize = maxSize;
    if (pos < 0)
        outPos = 0;
    else if (pos + maxSize > screenSize)
        outPos = screenSize - maxSize;
    else
        outPos = pos;
}

// One dimension of the drag rule.
void limitSpan(int curPos, int curSize, int newPos, int newSize, int maxSize, int& outPos, int& outSize)
{
    outPos = newPos;
    outSize = newSize;
    if (maxSize > 0 && newSize > maxSize) {
        outSize = maxSize;
        if (newPos != curPos)
            outPos = curPos + curSize - maxSize;
    }
}

} // namespace

ScaleRatio ScaleRatioFor(QSize screen)
{
    const qint64 w = screen.width();
    const qint64 h = screen.height();
    if (w <= 0 || h <= 0)
        return {};
    // 768 / 1024 > H / W  <=>  768 * W > 1024 * H: wider than 4:3.
    if (768 * w > 1024 * h)
        return {int(h), 768};
    return {int(w), 1024};
}

QRect ScaleRect(const QRect& r, int m, int d)
{
    const int left = MulDiv(r.x(), m, d);
    const int top = MulDiv(r.y(), m, d);
    const int right = MulDiv(r.x() + r.width(), m, d);
    const int bottom = MulDiv(r.y() + r.height(), m, d);
    return QRect(left, top, right - left, bottom - top);
}

QRect MaximisedGeometry(const QRect& window, int maxWidth, int maxHeight, QSize screen, const QRect& workArea)
{
    int x, w, y, h;
    maximiseSpan(window.x(), maxWidth, screen.width(), workArea.x(), workArea.width(), x, w);
    maximiseSpan(window.y(), maxHeight, screen.height(), workArea.y(), workArea.height(), y, h);
    return QRect(x, y, w, h);
}

QRect LimitedGeometry(const QRect& current, const QRect& proposed, int maxWidth, int maxHeight)
{
    int x, w, y, h;
    limitSpan(current.x(), current.width(), proposed.x(), proposed.width(), maxWidth, x, w);
    limitSpan(current.y(), current.height(), proposed.y(), proposed.height(), maxHeight, y, h);
    return QRect(x, y, w, h);
}

ScaleRatio AppliedScale(const QWidget* widget)
{
    if (!widget)
        return {};
    const QWidget* w = widget->window();
    const QVariant m = w->property(kScaleMProperty);
    const QVariant d = w->property(kScaleDProperty);
    if (!m.isValid() || !d.isValid() || d.toInt() <= 0)
        return {};
    return {m.toInt(), d.toInt()};
}

void place(QWidget* control, int x, int y, int width, int height)
{
    if (!control)
        return;
    QRect r(x, y, width, height);
    const ScaleRatio s = AppliedScale(control->parentWidget() ? control->parentWidget() : control);
    if (!s.isIdentity())
        r = ScaleRect(r, s.m, s.d);
    control->setProperty(kPlacedProperty, true);
    control->setGeometry(r);
    if (auto* s = dynamic_cast<ScalableControl*>(control))
        s->Placed();
}

void ScaleControls(QWidget* root, int m, int d)
{
    if (!root || m <= 0 || d <= 0 || m == d)
        return;
    std::vector<QWidget*> widgets;
    collect(root, widgets);

    // Fonts: the controls that have a font of their own keep it, scaled; the
    // others inherit the window's scaled font. The own fonts are read before
    // the window's font changes.
    std::vector<std::pair<QWidget*, QFont>> ownFonts;
    for (QWidget* w : widgets) {
        if (w->testAttribute(Qt::WA_SetFont))
            ownFonts.emplace_back(w, w->font());
    }
    root->setFont(scaledFont(root->font(), m, d));
    for (auto& [w, f] : ownFonts)
        w->setFont(scaledFont(f, m, d));

    for (QWidget* w : widgets) {
        if (w->property(kPlacedProperty).toBool())
            w->setGeometry(ScaleRect(w->geometry(), m, d));
    }
    for (QWidget* w : widgets) {
        if (auto* s = dynamic_cast<ScalableControl*>(w))
            s->ScaleBy(m, d);
    }
}

namespace detail {

void scaleWindow(QWidget* window, int m, int d)
{
    if (m <= 0 || d <= 0 || m == d)
        return;
    const QSize size = window->size();
    ScaleControls(window, m, d);
    window->resize(MulDiv(size.width(), m, d), MulDiv(size.height(), m, d));

    ScaleRatio applied = AppliedScale(window);
    qint64 am = qint64(applied.m) * m;
    qint64 ad = qint64(applied.d) * d;
    const qint64 g = std::gcd(am, ad);
    window->setProperty(kScaleMProperty, int(am / g));
    window->setProperty(kScaleDProperty, int(ad / g));
}

void applyMaximumSize(QWidget* window, const SizableState& s)
{
    window->setMaximumSize(s.maxWidth > 0 ? s.maxWidth : QWIDGETSIZE_MAX,
                           s.maxHeight > 0 ? s.maxHeight : QWIDGETSIZE_MAX);
}

void onWindowStateChange(QWidget* window, SizableState& s)
{
    if (s.applyingMaximise || !(window->windowState() & Qt::WindowMaximized))
        return;
    if (s.maxWidth <= 0 && s.maxHeight <= 0)
        return; // the platform's own maximise
    // The platform has maximised the window to the whole screen; give it its
    // maximum size where it stands instead. Done after the state change has
    // been handled, as the platform is still in the middle of it now.
    QPointer<QWidget> guard(window);
    SizableState* state = &s;
    QTimer::singleShot(0, window, [guard, state] {
        QWidget* w = guard.data();
        if (!w || !(w->windowState() & Qt::WindowMaximized))
            return;
        state->applyingMaximise = true;
        w->setWindowState(w->windowState() & ~Qt::WindowMaximized);
        const QRect frame = w->frameGeometry();
        const QRect client = w->geometry();
        const int dl = client.left() - frame.left();
        const int dt = client.top() - frame.top();
        const int dr = frame.right() - client.right();
        const int db = frame.bottom() - client.bottom();
        QRect target;
        if (state->maximisedGeometry.isValid() && frame == state->maximisedGeometry &&
            state->normalGeometry.isValid()) {
            // Maximised again while it stands maximised: back to its size before.
            target = state->normalGeometry;
            state->maximisedGeometry = QRect();
        } else {
            state->normalGeometry = client;
            const QRect f = MaximisedGeometry(frame, state->maxWidth > 0 ? state->maxWidth + dl + dr : 0,
                                              state->maxHeight > 0 ? state->maxHeight + dt + db : 0, ScreenSize(),
                                              ScreenWorkArea());
            state->maximisedGeometry = f;
            target = f.adjusted(dl, dt, -dr, -db);
        }
        w->setGeometry(target);
        state->applyingMaximise = false;
    });
}

namespace {

// The controls of the window itself (not those inside its panels).
std::vector<QWidget*> windowControls(QWidget* window)
{
    std::vector<QWidget*> out;
    for (QObject* o : window->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow())
            out.push_back(w);
    }
    return out;
}

} // namespace

void setVerticalStretch(QWidget* window, SizableState& s, QWidget* grower)
{
    s.grower = grower;
    s.referenceHeight = window->height();
    s.placements.clear();
    for (QWidget* w : windowControls(window))
        s.placements.emplace_back(w, w->geometry());
    window->setMinimumSize(window->size());
}

void applyVerticalStretch(QWidget* window, SizableState& s)
{
    if (!s.grower)
        return;
    const int dy = window->height() - s.referenceHeight;
    // A control added since stands where it was placed, for the height the
    // window has now.
    for (QWidget* w : windowControls(window)) {
        const bool known =
            std::any_of(s.placements.begin(), s.placements.end(), [w](const auto& p) { return p.first == w; });
        if (!known)
            s.placements.emplace_back(w, w->geometry());
    }
    QRect band;
    for (const auto& [w, r] : s.placements)
        if (w == s.grower)
            band = r;
    for (const auto& [w, r] : s.placements) {
        if (!w)
            continue;
        if (w == s.grower)
            w->setGeometry(r.x(), r.y(), w->width(), std::max(1, r.height() + dy));
        else if (r.top() >= band.top() + band.height())
            w->move(r.x(), r.y() + dy); // below it: with the bottom edge
        else if (r.top() + r.height() > band.top())
            w->resize(w->width(), std::max(1, r.height() + dy)); // beside it: grows with it
    }
}

void setClientSize(QWidget* window, int width, int height)
{
    if (auto* mw = qobject_cast<QMainWindow*>(window)) {
        if (QWidget* menu = mw->menuWidget())
            height += menu->sizeHint().height();
    }
    window->resize(width, height);
}

void centerOnScreen(QWidget* window)
{
    const QSize screen = ScreenSize();
    const QRect frame = window->frameGeometry();
    window->move((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}

} // namespace detail

// ---------------------------------------------------------------------------

TSizableForm::TSizableForm(QWidget* parent, Qt::WindowFlags flags) : TSizable<QDialog>(parent, flags) { }

void TSizableForm::setModalResult(int result)
{
    modalResult_ = result;
    if (result == mrNone || closePending_)
        return;
    closePending_ = true;
    QTimer::singleShot(0, this, [this] {
        closePending_ = false;
        if (modalResult_ != mrNone && isVisible())
            done(modalResult_);
    });
}

void TSizableForm::done(int result)
{
    if (isVisible() && !FormCloseQuery()) {
        modalResult_ = mrNone;
        return;
    }
    modalResult_ = result;
    QDialog::done(result);
}

void TSizableForm::reject() { done(mrCancel); }

void TSizableForm::accept() { done(mrOk); }

void TSizableForm::showEvent(QShowEvent* e)
{
    modalResult_ = mrNone;
    QDialog::showEvent(e);
}

void TSizableForm::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        if (QAbstractButton* b = FindCancelButton(this))
            b->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

TSizableMainWindow::TSizableMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : TSizable<QMainWindow>(parent, flags) { }

void TSizableMainWindow::closeEvent(QCloseEvent* e)
{
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

} // namespace kelbrin
