// A cancellable context: the host's way to stop work that is under way.
//
// Contexts form a tree. Cancelling a context cancels every context derived
// from it; a context with a deadline cancels itself when the deadline passes.
// Copies share the same state, so a context can be handed to another thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "webshell/error.h"

namespace webshell {

// Why a context ended; tested with `is(err, kCanceled)`. (Sentinels are
// made at start-up, where running out of memory ends the program anyway.)
// NOLINTNEXTLINE(cert-err58-cpp)
inline const Error kCanceled = Error::sentinel("context canceled");
// NOLINTNEXTLINE(cert-err58-cpp)
inline const Error kDeadlineExceeded = Error::sentinel("context deadline exceeded");

class Context {
public:
    using Clock = std::chrono::steady_clock;

    // A context that is never cancelled on its own (the root of a tree).
    static Context background();

    // A child that ends when this context ends or when `cancel()` is called on it.
    [[nodiscard]] Context withCancel() const;
    // A child that also ends by itself after `timeout`.
    [[nodiscard]] Context withTimeout(Clock::duration timeout) const;

    // Ends this context and every context derived from it. Idempotent; safe
    // from any thread.
    void cancel() const;

    [[nodiscard]] bool cancelled() const;
    // kCanceled or kDeadlineExceeded once ended.
    [[nodiscard]] std::optional<Error> err() const;
    [[nodiscard]] std::optional<Clock::time_point> deadline() const;

    // Blocks until the context ends or `timeout` passes; true when it ended.
    [[nodiscard]] bool waitFor(Clock::duration timeout) const;
    void wait() const;

    // Runs `fn` once when the context ends (at once, on this thread, when it
    // already has). The returned handle unregisters it when destroyed, so a
    // callback never outlives the object it points into.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&&) noexcept = default;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration();

    private:
        friend class Context;
        struct State;
        std::shared_ptr<State> state_;
        std::uint64_t id_ = 0;
    };
    [[nodiscard]] Registration onCancel(std::function<void()> fn) const;

    struct State;

private:
    explicit Context(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// Cancels a context on every way out of a scope: its work is over, and a
// context with a deadline also ends its timer this way. In tests it keeps a
// failed check from leaving work under way that a destructor would wait for.
class CancelOnExit {
public:
    explicit CancelOnExit(Context ctx) : ctx_(std::move(ctx)) {}
    ~CancelOnExit() { ctx_.cancel(); }
    CancelOnExit(const CancelOnExit&) = delete;
    CancelOnExit& operator=(const CancelOnExit&) = delete;
    CancelOnExit(CancelOnExit&&) = delete;
    CancelOnExit& operator=(CancelOnExit&&) = delete;

private:
    Context ctx_;
};

}  // namespace webshell
