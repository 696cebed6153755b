#pragma once

#include "webshell/context.h"

namespace virelant::services {

// Cancels a derived context on every way out of a scope: its work is over,
// and a context with a deadline also ends its timer this way.
class CancelOnExit {
public:
    explicit CancelOnExit(const webshell::Context& ctx) : ctx_(ctx) {}
    ~CancelOnExit() { ctx_.cancel(); }
    CancelOnExit(const CancelOnExit&) = delete;
    CancelOnExit& operator=(const CancelOnExit&) = delete;
    CancelOnExit(CancelOnExit&&) = delete;
    CancelOnExit& operator=(CancelOnExit&&) = delete;

private:
    const webshell::Context& ctx_;
};

}  // namespace virelant::services
