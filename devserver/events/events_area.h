#pragma once

#include "devserver/auth/accounts.h"
#include "devserver/events/stream_controls.h"
#include "devserver/shared/shared.h"

namespace devserver {

// The per-user server-sent event stream over the shared hub, and its test controls.
class EventsArea final : public Area {
public:
    // `authenticate` is the bearer check; the stream runs it itself, after the answers
    // the test controls force.
    EventsArea(const Shared& shared, Accounts& accounts, Authenticator authenticate);

private:
    // The stream itself (events_routes.cpp).
    void add_routes() override;
    Reply open_stream(RequestContext& ctx);

    // Publishing, forced answers, cuts and silences (events_controls.cpp).
    void add_controls() override;
    Reply publish(RequestContext& ctx);
    Reply stream_state(RequestContext& ctx);

    Accounts& accounts_;
    Authenticator authenticate_;
    StreamControls controls_;
};

}  // namespace devserver
