#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/common/forced_answers.h"
#include "devserver/common/job_scheduler.h"
#include "devserver/datasets/datasets.h"
#include "devserver/events/sse_hub.h"
#include "devserver/http/errors.h"
#include "devserver/http/routes.h"
#include "devserver/ingestion/duplicates.h"
#include "devserver/ingestion/ingestion_records.h"
#include "devserver/ingestion/link_suggestions.h"
#include "devserver/notifications/notifications.h"
#include "devserver/storage/object_store.h"
#include "devserver/storage/store.h"

namespace devserver {

// What tests may change while the stand-in runs.
struct IngestionControls {
    std::atomic<std::int64_t> step_delay_ms{800};            // between two states of a job
    std::atomic<std::int64_t> url_lifetime_s{15 * 60};       // presigned URLs
    std::atomic<std::int64_t> review_lifetime_s{72 * 3600};  // reviews waiting for a decision

    std::mutex mutex;
    std::optional<std::string> fail_next;  // message of the next job's failure
    std::int64_t retries_next = 0;         // temporary failures of the next job

    ForcedAnswers refused_puts;  // object-store PUTs answered with an error status instead
};

// The road of an uploaded workbook: a presigned upload into the object store, then a
// job that reads it and moves "PENDING" -> "PROCESSING" (-> "RETRYING") -> "COMPLETED",
// "NEEDS_REVIEW" or "FAILED", each state recorded as an "ingestion" notification of the
// uploader and published as its live event. The scheduler's one thread moves jobs
// along; a state that answers a request (the first "PENDING", the outcome of a review
// decision) is announced by that request while the job is in nobody else's hands, so
// a status read after the answer never shows the state before it.
class Ingestion {
public:
    Ingestion(Store& store, Notifications& notifications, SseHub& hub, Datasets& datasets,
              LinkSuggestions& suggestions, ObjectStore& objects, std::chrono::milliseconds step_delay);
    ~Ingestion();
    Ingestion(const Ingestion&) = delete;
    Ingestion& operator=(const Ingestion&) = delete;

    // Picks up the jobs a previous run left half done.
    void recover();
    // No job moves after this.
    void shut_down();

    IngestionControls& controls() { return controls_; }

    struct Presigned {
        std::string upload_id;
        std::string url;
        std::int64_t expires_ms = 0;
    };
    // `base_url` is the stand-in's public address ("http://host:port"), never one a
    // request named: a Host header is the client's to choose.
    Result<Presigned, ApiError> presign(const AuthUser& user, const std::string& name, std::int64_t size,
                                        const std::string& base_url);
    // Reads a request body of at most the given number of bytes (413 beyond).
    using BodyReader = std::function<Result<std::string, ApiError>(std::size_t)>;
    // A PUT into the object store: verified, read up to the tenant's size limit,
    // stored, and its job started.
    std::optional<ApiError> receive_object(const std::string& key, const std::optional<std::string>& expires,
                                           const std::optional<std::string>& signature,
                                           const std::string& content_type, const BodyReader& read_body);

    Result<nlohmann::json, ApiError> upload_status(const AuthUser& user, const std::string& upload_id);

    nlohmann::json reviews(const AuthUser& user);
    Result<nlohmann::json, ApiError> review(const AuthUser& user, const std::string& job_id);
    Result<nlohmann::json, ApiError> decide_review(const AuthUser& user, const std::string& job_id,
                                                   const nlohmann::json& body);

    nlohmann::json link_suggestions(const AuthUser& user);
    Result<nlohmann::json, ApiError> decide_link(const AuthUser& user, const std::string& id,
                                                 const nlohmann::json& body);

private:
    std::chrono::milliseconds step_delay() const;
    void later(std::chrono::milliseconds delay, std::function<void()> task);

    // Steps of a job; each reads the job afresh and stops when it has ended meanwhile.
    void begin(const std::string& job_id);
    void retry(const std::string& job_id);
    void process(const std::string& job_id);
    void resume(const std::string& job_id);
    // What of the file's reading the completion message tells, beyond the rows loaded.
    struct Reading {
        std::size_t tables = 0;
        std::vector<std::string> left_out;  // sheets with nothing table-like
    };
    // Loads the tables read, or stops in a review of the columns they miss.
    void load_or_review(const JobRecord& job, std::vector<Table> tables, const Reading& reading,
                        const ChosenHeaders& chosen);
    void commit(const JobRecord& job, const SortedSheets& sheets, const Reading& reading);
    struct StoredOutcome {
        bool recorded = false;  // false: nothing of the job was kept, `message` says why
        std::string status;
        std::string message;
        std::vector<LoadedTable> loaded;
    };
    // The rows and the job's final state in one transaction; on a failed write, neither.
    StoredOutcome store_rows_and_outcome(const JobRecord& job, const SortedSheets& sheets,
                                         const Reading& reading);
    // Completes a job whose rows are in though its outcome was never recorded.
    void finish_loaded(const std::string& job_id);
    void fail(const JobRecord& job, const std::string& message);

    // Reads the job's workbook into tables; on failure the job has already failed.
    std::optional<SheetTables> read_tables(const JobRecord& job, const ChosenHeaders& chosen);
    void announce(const JobRecord& job, const std::string& status, const std::optional<std::string>& message);
    // The feed's notification and the live event of a status already recorded.
    void notify(const JobRecord& job, const std::string& status, const std::optional<std::string>& message);

    // Ends reviews whose time ran out; answers whether this one did.
    bool expire_if_due(const JobRecord& job);

    Store& store_;
    Notifications& notifications_;
    SseHub& hub_;
    Datasets& datasets_;
    LinkSuggestions& suggestions_;
    ObjectStore& objects_;
    IngestionRecords records_;
    IngestionControls controls_;
    // What status reads answer beyond the job's record.
    struct PendingOutcomes {
        std::mutex mutex;
        // Jobs whose outcome is committed while their link suggestions are still sought.
        std::set<std::string> settling;
        // Failures that could not be written (a full disk), by job.
        std::map<std::string, std::string> unrecorded_failures;
    };
    PendingOutcomes outcomes_;
    JobScheduler scheduler_;
};

// "[422] kind: detail": the form in which a job's failure reaches the client.
std::string failure_message(int code, const std::string& kind, const std::string& detail);

// Uploaders decide on their own files; administrators on any of the tenant.
bool can_decide(const AuthUser& user, const std::string& uploader_id);

}  // namespace devserver
