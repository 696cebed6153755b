#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/storage/store.h"

namespace devserver {

// One presigned upload: the object key it may be PUT to, and whether it arrived.
struct UploadRecord {
    std::string id;
    std::string tenant_id;
    std::string user_id;
    std::string file_name;
    std::int64_t declared_size = 0;
    std::string object_key;
    std::int64_t expires_ms = 0;
    std::optional<std::int64_t> received_ms;
    std::optional<std::int64_t> size;
    std::int64_t created_ms = 0;
};

// The ingestion job of an arrived upload.
struct JobRecord {
    std::string id;
    std::string tenant_id;
    std::string upload_id;
    std::string user_id;  // the uploader
    std::string file_name;
    std::string status;
    std::optional<std::string> message;
    std::int64_t retries_left = 0;              // temporary failures still to simulate
    std::optional<std::string> forced_failure;  // the message this job will fail with
    nlohmann::json review;                      // the pending review (null when none)
    std::optional<std::int64_t> review_expires_ms;
    nlohmann::json decision;  // {"accept": [...]}, {"dismiss": true} or {"expired": true}; null before
    std::int64_t created_ms = 0;
    std::optional<std::int64_t> finished_ms;
    std::int64_t updated_ms = 0;

    bool final() const { return status == "COMPLETED" || status == "FAILED"; }
};

class IngestionRecords {
public:
    explicit IngestionRecords(Store& store) : store_(store) {}

    bool create_upload(const UploadRecord& upload);
    std::optional<UploadRecord> upload(const std::string& tenant_id, const std::string& id);
    std::optional<UploadRecord> upload_by_key(const std::string& object_key);
    // Only the first arrival counts; false when the object had arrived before.
    bool mark_received(const std::string& upload_id, std::int64_t size, std::int64_t now);

    bool create_job(const JobRecord& job);
    std::optional<JobRecord> job(const std::string& id);
    std::optional<JobRecord> job_of_tenant(const std::string& tenant_id, const std::string& id);
    std::optional<JobRecord> job_of_upload(const std::string& upload_id);
    bool set_status(const std::string& id, const std::string& status,
                    const std::optional<std::string>& message, bool finished);
    // The same for a caller that holds the store's lock (inside its transaction).
    bool set_status_locked(const std::string& id, const std::string& status,
                           const std::optional<std::string>& message, bool finished);
    bool set_review(const std::string& id, const nlohmann::json& review, std::int64_t expires_ms);
    // Records the decision on a review still waiting for one; false when another
    // decision (or the expiry) came first.
    bool claim_decision(const std::string& id, const nlohmann::json& decision);
    bool use_retry(const std::string& id);

    // Jobs of the tenant waiting for a review decision, oldest first.
    std::vector<JobRecord> waiting_reviews(const std::string& tenant_id);
    // Jobs that still have work to do (for a restart).
    std::vector<JobRecord> unfinished();

private:
    std::optional<JobRecord> job_where(const std::string& condition, const std::vector<std::string>& values);

    Store& store_;
};

}  // namespace devserver
