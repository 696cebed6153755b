// Test controls of the event streams: publishing, forced answers, cuts and silences.
#include "devserver/controls/control_requests.h"
#include "devserver/events/events_area.h"

namespace devserver {

// All checks run before the first publish, so a refused request sends nothing.
Reply EventsArea::publish(RequestContext& ctx) {
    const auto event = optional_string(ctx.body, "event");
    if (!event || event->empty()) {
        return Reply::error(ApiError::unprocessable("Falta el nombre del evento", "event"));
    }
    // "rawData" goes out as written (line breaks become several data lines); "data" is
    // any JSON value, sent as its compact text.
    std::string data;
    if (const auto raw = optional_string(ctx.body, "rawData")) {
        data = *raw;
    } else if (ctx.body.contains("data")) {
        data = ctx.body["data"].dump();
    } else {
        return Reply::error(ApiError::unprocessable("Falta data o rawData", "data"));
    }
    // "repeat" publishes a burst in one request; object payloads then carry "seq" (0, 1,
    // ...) so the receiver can check order and completeness.
    const auto repeat = optional_integer(ctx.body, "repeat").value_or(1);
    if (repeat < 1 || repeat > 1000000) {
        return Reply::error(ApiError::unprocessable("repeat no es válido", "repeat"));
    }
    // Only an object can take one more key, and a single event keeps its payload as given. A
    // repeat of 3 with {"a":1} sends {"a":1,"seq":0} through {"a":1,"seq":2}.
    const bool numbered = repeat > 1 && ctx.body.contains("data") && ctx.body["data"].is_object();
    std::optional<std::string> tenant = optional_string(ctx.body, "tenantId");
    std::string user_id;
    // A tenant id takes precedence: the body's user is looked up only without one.
    if (!tenant) {
        auto found = named_user(accounts_, ctx.body);
        if (!found) {
            return Reply::error(found.error());
        }
        user_id = found->id;
    }
    std::size_t delivered = 0;
    for (std::int64_t seq = 0; seq < repeat; ++seq) {
        if (numbered) {
            // Copied on each pass, so the request body stays as it came; a "seq" already in the
            // payload is overwritten in the copy.
            auto numbered_data = ctx.body["data"];
            numbered_data["seq"] = seq;
            data = numbered_data.dump();
        }
        // Adds up what the hub returns for each event: if every publish returns 2, a repeat of 3
        // answers 6. Zero is a normal answer, not an error.
        delivered += tenant ? shared().hub.publish_to_tenant(*tenant, *event, data)
                            : shared().hub.publish_to_user(user_id, *event, data);
    }
    return Reply::json({{"delivered", delivered}});
}

Reply EventsArea::stream_state(RequestContext& ctx) {
    nlohmann::json body = {{"open", shared().hub.open_count()},
                           {"requests", controls_.requests.load()},
                           {"silent", shared().hub.silent()},
                           {"silencedKeepalives", shared().hub.silenced_keepalives()}};
    if (const auto name = ctx.query("userName")) {
        const auto user = accounts_.find_by_name(*name);
        // An unknown name reads as 0, the same as a known user without open streams.
        body["openForUser"] = user ? shared().hub.open_count_for(user->id) : 0;
    }
    return Reply::json(body);
}

void EventsArea::add_controls() {
    auto& router = shared().router;
    add_control(router, "POST", "/sse/publish", [this](RequestContext& ctx) { return publish(ctx); });
    // The status waits in controls_.forced until open_stream takes it, which happens before
    // authentication.
    add_control(router, "POST", "/sse/next-status",
                [this](RequestContext& ctx) { return force_next(controls_.forced, ctx.body); });
    add_control(router, "POST", "/sse/cut", [this](RequestContext& ctx) {
        // value() throws on anything but an object, hence the check first; without a body the cut
        // is abrupt.
        const bool graceful = ctx.body.is_object() && ctx.body.value("graceful", false);
        return Reply::json({{"cut", shared().hub.cut(graceful)}});
    });
    add_control(router, "POST", "/sse/silence", [this](RequestContext& ctx) {
        // Defaults to true, so a bare POST silences the streams and only {"silent": false} lets
        // them speak again.
        const bool silent = !ctx.body.is_object() || ctx.body.value("silent", true);
        shared().hub.set_silent(silent);
        return Reply::json({{"silent", silent}});
    });
    add_control(router, "GET", "/sse", [this](RequestContext& ctx) { return stream_state(ctx); });
    add_control(router, "POST", "/sse/reset", [this](RequestContext&) {
        // Resets just the request count; silence, forced answers and open streams stay as they
        // are.
        controls_.requests.store(0);
        return Reply::json({{"requests", 0}});
    });
}

}  // namespace devserver
