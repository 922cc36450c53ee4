#pragma once
// TEvent: an event member of a control (OnReturn, OnRepeatExpired, ...),
// whose handler is bound to the object that receives it and is never called
// once that object is no longer whole.
//
//   NameEdit->OnReturn = [this](QObject* s) { NameEditReturn(s); };
//       the handler belongs to the control's window (the window the control
//       sits in when the handler is assigned);
//   up_->OnUpClick.bind(this, [this](QObject*) { UpClick(); });
//       the handler belongs to another receiver;
//   NameEdit->OnReturn = nullptr;
//       no handler.
//
// The receiver is whole while its class, the one it had when the handler was
// bound, still stands: through its destructor's body (a window may still
// commit a field there), but not once that destructor is done and its bases
// are torn down (a window's QWidget part hiding it, deactivating it and
// deleting its controls), nor after. QPointer alone would still see such a
// receiver; the class its metaObject() gives in that state no longer
// inherits the bound class. Window classes declare Q_OBJECT for this, as
// every class of a QObject should.
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QWidget;

namespace kelbrin {

// The window a control sits in (the control itself when it has no parent).
QObject* ControlWindow(QWidget* control);

template <class Signature>
class TEvent;

template <class R, class... Args>
class TEvent<R(Args...)> {
public:
    using Handler = std::function<R(Args...)>;

    // The control the event belongs to (declared as `TNotifyEvent OnReturn{this};`).
    explicit TEvent(QWidget* control) : control_(control) { }
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    // A handler of the control's window.
    template <class F,
              std::enable_if_t<
                  !std::is_same_v<std::decay_t<F>, std::nullptr_t> && std::is_invocable_r_v<R, F&, Args...>, int> = 0>
    TEvent& operator=(F&& handler)
    {
        bind(ControlWindow(control_), std::forward<F>(handler));
        return *this;
    }
    TEvent& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    // A handler of the receiver (not null): called only while it is whole.
    template <class F>
    void bind(const QObject* receiver, F&& handler)
    {
        Handler h(std::forward<F>(handler));
        if (!receiver || !h) {
            reset();
            return;
        }
        receiver_ = receiver;
        class_ = receiver->metaObject();
        handler_ = std::make_shared<const Handler>(std::move(h));
    }
    void reset()
    {
        handler_.reset();
        receiver_.clear();
        class_ = nullptr;
    }

    // A handler is set and its receiver is whole.
    explicit operator bool() const { return handler_ && receiverWhole(); }
    // The object the handler was bound to (null without a handler or once it is gone).
    const QObject* receiver() const { return handler_ ? receiver_.data() : nullptr; }

    // Calls the handler when there is one to call (R() otherwise). A handler
    // that replaces or clears its own event finishes as it began.
    R operator()(Args... args) const
    {
        if (!*this)
            return R();
        const std::shared_ptr<const Handler> running = handler_;
        return (*running)(std::forward<Args>(args)...);
    }

private:
    bool receiverWhole() const
    {
        const QObject* r = receiver_.data();
        return r && r->metaObject()->inherits(class_);
    }

    QWidget* control_;
    QPointer<const QObject> receiver_;
    const QMetaObject* class_ = nullptr;
    std::shared_ptr<const Handler> handler_;
};

} // namespace kelbrin
