#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "devserver/common/job_scheduler.h"
#include "devserver/datasets/datasets.h"
#include "devserver/events/sse_hub.h"
#include "devserver/http/routes.h"
#include "devserver/notifications/notifications.h"
#include "devserver/storage/store.h"

namespace devserver {

// The AI providers a chart request may name; the first one answers when none is named.
inline constexpr std::string_view kDefaultChartProvider = "gemini";
bool known_chart_provider(std::string_view provider);

// One chart request: who asked what of which provider, where the job is, and its
// outcome (the ChartResult once completed, the reason once failed).
struct ChartJobRecord {
    std::string id;
    std::string tenant_id;
    std::string user_id;  // who asked; the live events and the notification are theirs
    std::string prompt;
    std::string provider;
    std::optional<std::string> model;
    std::string status;                  // "PENDING", "PROCESSING", "COMPLETED" or "FAILED"
    nlohmann::json data;                 // {reply, charts} when completed, null before
    std::optional<std::string> message;  // the failure's reason
    std::int64_t created_ms = 0;
    std::int64_t updated_ms = 0;

    bool final() const { return status == "COMPLETED" || status == "FAILED"; }
};

// What tests may change while the stand-in runs.
struct ChartControls {
    std::mutex mutex;
    int fail_next = 0;                          // this many jobs requested from now on fail...
    std::optional<std::string> message;         // ...with this message (a default one when none)
    std::int64_t hold_ms = 0;                   // every job stays this long in PROCESSING first
    std::set<std::string> held;                 // jobs waiting out a hold
    std::map<std::string, std::string> doomed;  // job id -> the failure it was given when requested
};

// Chart generation: a request answers at once with the job's id, and a job on its own
// thread moves it "PENDING" -> "PROCESSING" -> "COMPLETED" (with the rule-based reader's
// reply and charts over the tenant's data) or "FAILED", one state per step, each state
// recorded as the requester's "chart_generation" notification and published as its live
// event "chart-generation". Jobs are stored, so an unfinished one carries on after a
// restart.
class ChartJobs {
public:
    ChartJobs(Store& store, Notifications& notifications, SseHub& hub, Datasets& datasets,
              std::chrono::milliseconds step_delay);
    ~ChartJobs();
    ChartJobs(const ChartJobs&) = delete;
    ChartJobs& operator=(const ChartJobs&) = delete;

    // No job moves after this.
    void shut_down();
    ChartControls& controls() { return controls_; }
    // Ends the hold: jobs held now finish at once and later ones are not held.
    void release_held();

    // {jobId, message}. `provider` is a known one (the caller checked); `model` is kept as
    // given, none when the request named none.
    nlohmann::json start(const AuthUser& user, const std::string& prompt, const std::string& provider,
                         const std::optional<std::string>& model);
    // {status, data?, message?}; none for a job of another tenant or an unknown id.
    std::optional<nlohmann::json> status(const AuthUser& user, const std::string& job_id);

private:
    void process(const std::string& id);
    void answer(const std::string& id);
    void announce(ChartJobRecord record, const std::string& status, nlohmann::json data,
                  const std::optional<std::string>& message);
    void recover();

    std::optional<ChartJobRecord> find(const std::string& id);
    void save_state(const ChartJobRecord& record);

    Store& store_;
    Notifications& notifications_;
    SseHub& hub_;
    Datasets& datasets_;
    std::chrono::milliseconds step_delay_;
    ChartControls controls_;
    // Last, so it stops before the rest goes.
    JobScheduler scheduler_;
};

}  // namespace devserver
