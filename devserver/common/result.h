#pragma once

#include <string>
#include <utility>
#include <variant>

namespace devserver {

// A failure carried as a value: the stand-in reports start-up and storage problems
// this way instead of throwing through httplib's or SQLite's call paths.
struct Failure {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { return std::get<Failure>(state_).message; }

private:
    std::variant<T, Failure> state_;
};

// For operations that only succeed or fail.
struct Done {};
using Status = Result<Done>;

inline Status success() {
    return Done{};
}

}  // namespace devserver
