#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/common/job_scheduler.h"
#include "devserver/events/sse_hub.h"
#include "devserver/http/routes.h"
#include "devserver/notifications/notifications.h"

namespace devserver {

// The schema assistant's jobs. A proposal is recorded as a "schema_proposal"
// notification of its requester ("PROCESSING" at once), then on the job thread the
// assistant's explanation goes to the requester's streams piece by piece as
// "schema-proposal" events with a `Delta`, one every step, and the outcome ends it:
// "COMPLETED" with the definition and its fixes, or "FAILED" with a message, both
// recorded and published.
class ProposalJobs {
public:
    ProposalJobs(Notifications& notifications, SseHub& hub, std::chrono::milliseconds step);
    ProposalJobs(const ProposalJobs&) = delete;
    ProposalJobs& operator=(const ProposalJobs&) = delete;

    // Answers the proposal's id; the work happens later.
    std::string start(const AuthUser& user, const std::string& request, const nlohmann::json& current);

private:
    struct Job {
        std::string id;
        std::string tenant_id;
        std::string user_id;
        std::string request;
        nlohmann::json current;
        std::int64_t started_ms = 0;
    };

    void run(const Job& job);
    void stream(const Job& job, std::vector<std::string> pieces, std::size_t next, nlohmann::json definition,
                std::vector<std::string> fixes);
    void finish(const Job& job, const std::string& status, const std::string& title,
                const std::string& message, nlohmann::json payload);
    NotificationRecord record_of(const Job& job, const std::string& status, const std::string& title,
                                 const std::string& message) const;

    Notifications& notifications_;
    SseHub& hub_;
    std::chrono::milliseconds step_;
    // Last, so it stops before the rest goes.
    JobScheduler scheduler_;
};

}  // namespace devserver
