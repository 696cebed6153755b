#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace devserver {

// A start-up or storage failure: the stand-in reports those as values instead of
// throwing through httplib's or SQLite's call paths.
struct Failure {
    std::string message;
};

// A value or the reason there is none. `E` is Failure for start-up and storage, and
// the ApiError a client is answered with for what a request asks.
template <class T, class E = Failure>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(E error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The error; for a Failure, its message.
    decltype(auto) error() const {
        if constexpr (std::is_same_v<E, Failure>) {
            return (std::get<Failure>(state_).message);
        } else {
            return (std::get<E>(state_));
        }
    }

private:
    std::variant<T, E> state_;
};

// For operations that only succeed or fail.
struct Done {};
using Status = Result<Done>;

inline Status success() {
    return Done{};
}

}  // namespace devserver
