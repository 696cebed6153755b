#include "host/services/sse/sse_session.h"

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include <spdlog/spdlog.h>

#include "host/services/http/http_url.h"
#include "host/services/sse/backend_url.h"
#include "host/services/sse/sse_stream.h"

namespace virelant::services {
namespace {

// What a stream's thread shares with its cancel function.
struct StreamShared {
    StreamShared(webshell::Context c, PageEventEmitter e) : ctx(std::move(c)), emit(std::move(e)) {}

    webshell::Context ctx;
    PageEventEmitter emit;
    std::mutex reportMu;
    std::atomic<bool> live{true};

    // Logs and raises page events only while the stream is current. The
    // cancel function takes reportMu after clearing `live`, so once it has
    // returned no report of this stream can follow.
    template <typename Fn>
    void report(Fn&& fn) {
        std::lock_guard lock(reportMu);
        if (!live || ctx.cancelled()) {
            return;
        }
        try {
            fn();
        } catch (const std::exception& e) {
            spdlog::error("sse: cannot raise page event: {}", e.what());
        }
    }
};

// Owns a stream's thread; stopping it ends the stream and waits for the thread.
class StreamTask {
public:
    explicit StreamTask(std::shared_ptr<StreamShared> shared) : shared_(std::move(shared)) {}
    StreamTask(const StreamTask&) = delete;
    StreamTask& operator=(const StreamTask&) = delete;
    StreamTask(StreamTask&&) = delete;
    StreamTask& operator=(StreamTask&&) = delete;

    ~StreamTask() {
        stop();
        std::lock_guard lock(threadMu_);
        if (thread_.joinable()) {
            thread_.detach();  // only when the stream's own thread let go of it last
        }
    }

    void start(std::function<void()> body) {
        std::lock_guard lock(threadMu_);
        thread_ = std::thread(std::move(body));
    }

    void stop() {
        shared_->live = false;
        const bool onOwnThread = [&] {
            std::lock_guard lock(threadMu_);
            return thread_.get_id() == std::this_thread::get_id();
        }();
        if (onOwnThread) {
            // Called from one of this stream's own reports: it cannot wait for itself.
            shared_->ctx.cancel();
            return;
        }
        { std::lock_guard waitForReport(shared_->reportMu); }
        shared_->ctx.cancel();
        std::lock_guard lock(threadMu_);
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    std::shared_ptr<StreamShared> shared_;
    std::mutex threadMu_;
    std::thread thread_;
};

}  // namespace

void StartSseSession(const webshell::Context& appCtx, std::mutex& sseMu, std::function<void()>& sseCancel,
                     const std::string& accessToken, const std::string& baseUrl, PageEventEmitter emit,
                     const SseSessionOptions& options) {
    const std::string url = backendURL(baseUrl) + "/events/sse";

    std::shared_ptr<StreamShared> shared;
    std::shared_ptr<StreamTask> task;
    {
        std::lock_guard lock(sseMu);
        if (sseCancel) {
            sseCancel();
        }
        shared = std::make_shared<StreamShared>(appCtx.withCancel(), std::move(emit));
        task = std::make_shared<StreamTask>(shared);
        sseCancel = [task] { task->stop(); };
    }

    spdlog::info("sse: opening stream {}", urlForLog(url));

    auto body = [shared, url, token = accessToken, options] {
        const auto onEvent = [&](const std::string& name, const std::string& data) {
            shared->report([&] {
                spdlog::info("sse: event {} received", webshell::quote(name));
                shared->emit("sse:" + name, data);
            });
        };
        const auto onStatus = [&](std::string_view state) {
            shared->report([&] {
                spdlog::info("sse: {}", state);
                shared->emit("sse:status", std::string(state));
            });
        };
        const auto onError = [&](const webshell::Error& error) {
            shared->report([&] {
                if (error.is(kSseUnauthorized)) {
                    spdlog::warn("sse: unauthorized, requesting token refresh");
                    shared->emit("sse:unauthorized", "");
                } else {
                    spdlog::warn("sse: connection lost: {}", error.message());
                }
            });
        };
        RunSseStream(shared->ctx, url, token, onEvent, onStatus, onError, options.initialBackoff,
                     options.maxBackoff, options.stableAfter, options.idleTimeout, options.hooks);
    };
    try {
        task->start(std::move(body));
    } catch (const std::exception& e) {
        // SseHandler never fails; the page sees no state and may ask again.
        spdlog::error("sse: cannot start stream: {}", e.what());
    }
}

void StopSseSession(std::mutex& sseMu, std::function<void()>& sseCancel) {
    std::lock_guard lock(sseMu);
    if (sseCancel) {
        sseCancel();
        sseCancel = nullptr;
    }
}

}  // namespace virelant::services
