// Errors as values. A failure carries a message, an optional cause and, for
// sentinel errors, an identity that survives any amount of wrapping, so that
// callers can ask `is(err, kUnauthorized)` no matter who added context on top.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace webshell {

class Error {
public:
    // A plain error with its own message.
    explicit Error(std::string message);

    // A sentinel: an error whose identity is compared by address. Declare them
    // once (`inline const Error kFoo = Error::sentinel("area: text");`).
    static Error sentinel(std::string message);

    // `message` is the full text of the new error; `cause` stays attached.
    static Error wrap(std::string message, Error cause);

    [[nodiscard]] const std::string& message() const noexcept { return message_; }
    [[nodiscard]] const Error* cause() const noexcept { return cause_.get(); }

    // True when this error or any error in its cause chain is `target`
    // (same sentinel identity, or the very same plain error object).
    [[nodiscard]] bool is(const Error& target) const noexcept;

private:
    struct Identity {};
    std::string message_;
    std::shared_ptr<const Error> cause_;
    std::shared_ptr<const Identity> identity_;
};

[[nodiscard]] inline bool is(const Error& err, const Error& target) noexcept {
    return err.is(target);
}
[[nodiscard]] inline bool is(const std::optional<Error>& err, const Error& target) noexcept {
    return err.has_value() && err->is(target);
}

// The value-or-error return type used across the host.
template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
    Result(Error error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    [[nodiscard]] bool ok() const noexcept { return !error_.has_value(); }
    explicit operator bool() const noexcept { return ok(); }

    [[nodiscard]] const T& value() const& { return *value_; }
    [[nodiscard]] T& value() & { return *value_; }
    [[nodiscard]] T&& value() && { return std::move(*value_); }
    [[nodiscard]] const Error& error() const { return *error_; }

private:
    std::optional<T> value_;
    std::optional<Error> error_;
};

// Go-style quoting: the text in double quotes with backslashes, double quotes
// and control characters escaped, used by messages that quote paths and names.
[[nodiscard]] std::string quote(std::string_view text);

}  // namespace webshell
