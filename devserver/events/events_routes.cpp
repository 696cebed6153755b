// The per-user server-sent event stream.
#include <chrono>
#include <memory>

#include "devserver/auth/bearer.h"
#include "devserver/events/events_area.h"
#include "devserver/http/peer_socket.h"

namespace devserver {

namespace {

using Clock = std::chrono::steady_clock;

// How often a quiet stream looks whether its client is still there.
constexpr std::chrono::milliseconds kPeerCheck{250};

// One open stream's writer. httplib calls pump() again and again on the connection's
// thread until it answers false (drop the connection) or the sink is done.
class StreamWriter {
public:
    StreamWriter(SseHub& hub, std::unique_ptr<SseHub::Subscription> subscription, std::optional<int> socket,
                 std::chrono::milliseconds keepalive)
        : hub_(hub),
          subscription_(std::move(subscription)),
          socket_(socket),
          keepalive_(keepalive),
          next_keepalive_(Clock::now() + keepalive) {}

    bool pump(httplib::DataSink& sink) {
        std::string out;
        if (first_) {
            first_ = false;
            // A first line at once, so clients that wait for body bytes see the stream open.
            if (!hub_.silent() && !sink.write(": connected\n\n", 13)) {
                return false;
            }
        }
        const auto deadline = std::min(next_keepalive_, Clock::now() + kPeerCheck);
        switch (subscription_->channel().wait(out, deadline)) {
            case SseChannel::Wake::Closed:
                return false;
            case SseChannel::Wake::Ended:
                sink.done();
                return true;
            case SseChannel::Wake::Data:
                break;
        }
        if (socket_ && peer_closed(*socket_)) {
            return false;
        }
        const bool silent = hub_.silent();
        if (silent) {
            out.clear();
        }
        if (const auto now = Clock::now(); now >= next_keepalive_) {
            if (silent) {
                hub_.note_silenced_keepalive();
            } else {
                out += ": keep-alive\n\n";
            }
            next_keepalive_ = now + keepalive_;
        }
        return out.empty() || sink.write(out.data(), out.size());
    }

private:
    SseHub& hub_;
    std::unique_ptr<SseHub::Subscription> subscription_;
    std::optional<int> socket_;
    std::chrono::milliseconds keepalive_;
    Clock::time_point next_keepalive_;
    bool first_ = true;
};

}  // namespace

EventsArea::EventsArea(const Shared& shared, Accounts& accounts, Authenticator authenticate)
    : Area(shared), accounts_(accounts), authenticate_(std::move(authenticate)) {
    add_to_router();
}

Reply EventsArea::open_stream(RequestContext& ctx) {
    controls_.requests.fetch_add(1);
    if (const auto forced = controls_.forced.take()) {
        return Reply::error(ApiError::with_status(*forced, "Respuesta forzada por el control de pruebas"));
    }
    auto who = authenticate_(ctx.req);
    if (!who) {
        return Reply::error(who.error());
    }
    const auto& user = *who;
    auto subscribed = shared().hub.subscribe(user.id, user.tenant_id);
    if (const auto* refusal = std::get_if<SseHub::Refusal>(&subscribed)) {
        return Reply::error(ApiError::with_status(503, *refusal == SseHub::Refusal::Full
                                                           ? "Hay demasiadas conexiones de eventos abiertas"
                                                           : "El servidor se está cerrando"));
    }
    auto subscription = std::move(std::get<std::unique_ptr<SseHub::Subscription>>(subscribed));
    auto writer = std::make_shared<StreamWriter>(
        shared().hub, std::move(subscription),
        find_connection_socket(ctx.req.local_port, ctx.req.remote_port), shared().options.keepalive_interval);
    ctx.res.status = 200;
    ctx.res.set_header("Cache-Control", "no-cache");
    ctx.res.set_header("X-Accel-Buffering", "no");
    // The writer (and with it the hub subscription) lives as long as the response's
    // provider, so the stream leaves the hub however the connection ends.
    ctx.res.set_chunked_content_provider(
        "text/event-stream", [writer](std::size_t, httplib::DataSink& sink) { return writer->pump(sink); });
    return Reply::streamed();
}

void EventsArea::add_routes() {
    shared().router.add("GET", "/events/sse", Access::Public,
                        [this](RequestContext& ctx) { return open_stream(ctx); });
}

}  // namespace devserver
