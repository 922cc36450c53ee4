#pragma once
// The error types of Kelbrin. Failures travel as exceptions; the window that
// started an operation catches them and shows its own message, and anything
// that reaches the event loop is shown in an error box by the application.
#include <cstdint>
#include <stdexcept>
#include <string>

class QString;

namespace kelbrin {

// Base of every error the program raises itself. what() is UTF-8 text.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& utf8Message) : std::runtime_error(utf8Message) { }
    explicit Error(const QString& message);
    QString message() const;
};

// A data or settings file could not be created, read or written.
class EInOutError : public Error {
public:
    using Error::Error;
};

// A grid position outside the grid.
class ERangeError : public Error {
public:
    using Error::Error;
};

// Text that code page 932 cannot hold.
class EConvertError : public Error {
public:
    using Error::Error;
};

// A field of a master editor failed its check. It carries no message text:
// the editor that raises it catches it and builds its own message.
class EDataError : public Error {
public:
    enum Kind : int { Missing = 0, Invalid = 1 };
    EDataError(int16_t column, int32_t row, int kind)
        : Error(std::string()), column_(column), row_(row), kind_(kind) { }
    int16_t column() const { return column_; }
    int32_t row() const { return row_; }
    int kind() const { return kind_; }

private:
    int16_t column_;
    int32_t row_;
    int kind_;
};

} // namespace kelbrin
