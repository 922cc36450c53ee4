#pragma once
// The hourglass for long operations. While a BusyCursor lives the application
// shows the wait cursor; it is restored on every way out of the scope,
// exceptions included.
//
//   { kelbrin::BusyCursor busy; SortCustomers(); }
namespace kelbrin {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Restores the cursor before the end of the scope (once).
    void release();

private:
    bool active_ = false;
};

} // namespace kelbrin
