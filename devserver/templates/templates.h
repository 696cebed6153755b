#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "devserver/common/job_scheduler.h"
#include "devserver/events/sse_hub.h"
#include "devserver/http/errors.h"
#include "devserver/http/routes.h"
#include "devserver/notifications/notifications.h"
#include "devserver/schemas/schemas.h"
#include "devserver/storage/object_store.h"
#include "devserver/storage/store.h"

namespace devserver {

// One requested template: the definition it was made from (as it was when asked
// for), where the job is, and the object it produced.
struct TemplateRecord {
    std::string id;
    std::string tenant_id;
    std::string user_id;  // who asked; the live events and the notification are theirs
    std::string schema_id;
    std::string file_name;
    std::string definition_hash;
    nlohmann::json definition;
    std::string status;  // "PENDING", "PROCESSING", "COMPLETED" or "FAILED"
    std::optional<std::string> message;
    std::optional<std::string> file_key;
    std::int64_t created_ms = 0;
    std::int64_t updated_ms = 0;

    bool final() const { return status == "COMPLETED" || status == "FAILED"; }
};

// What tests may change while the stand-in runs.
struct TemplateControls {
    std::mutex mutex;
    bool fail = false;                                  // every job from now on fails...
    std::optional<std::string> message;                 // ...with this message (a default one when none)
    std::int64_t hold_ms = 0;                           // and stays this long in PROCESSING first
    std::set<std::string> held;                         // templates waiting out a hold
    std::atomic<std::int64_t> url_lifetime_s{15 * 60};  // download links
};

// "<schema name>.xlsx" with what file systems refuse (/\:*?"<>|, control characters,
// dots and spaces at the end) replaced or dropped; "plantilla.xlsx" when nothing is left.
std::string template_file_name(const std::string& schema_name);

// A hash of a definition that does not depend on the order of its keys.
std::string definition_hash(const nlohmann::json& definition);

// Excel templates of the tenant's schemas: a request answers at once and a job on its
// own thread moves the template "PENDING" -> "PROCESSING" -> "COMPLETED" or "FAILED",
// each state recorded as the requester's "loader_template" notification and published
// as its live event. A completed template is an object of the object store, handed out
// through a presigned download link that needs no token.
class Templates {
public:
    // `public_url` is read when a link is made: it is known only once the port is bound.
    Templates(Store& store, Notifications& notifications, SseHub& hub, ObjectStore& objects,
              const std::string& public_url, std::chrono::milliseconds step_delay);
    ~Templates();
    Templates(const Templates&) = delete;
    Templates& operator=(const Templates&) = delete;

    // No job moves after this.
    void shut_down();
    TemplateControls& controls() { return controls_; }
    // Ends the hold: jobs held now finish at once and later ones are not held.
    void release_held();

    // {templateId, fileName, definitionHash}; 404 for a schema the tenant does not
    // have, 422 for one without tables.
    Result<nlohmann::json, ApiError> request(const AuthUser& user, const std::string& schema_id);
    // The TemplateStatus wire form; 404 for a template of another tenant.
    Result<nlohmann::json, ApiError> status(const AuthUser& user, const std::string& template_id);

    // Opens a presigned download: the object to send, or none when the link is not ours,
    // was altered or has lapsed.
    std::optional<ObjectReader> download(const std::string& key, const std::optional<std::string>& expires,
                                         const std::optional<std::string>& signature) const;

private:
    nlohmann::json status_json(const TemplateRecord& record) const;
    void process(const std::string& id);
    void generate(const std::string& id);
    void write_workbook(const std::string& id);
    void announce(TemplateRecord record, const std::string& status, const std::optional<std::string>& message,
                  const std::optional<std::string>& file_key);
    void recover();

    std::optional<TemplateRecord> find(const std::string& id);
    void save_state(const TemplateRecord& record);

    Store& store_;
    Schemas schemas_;  // a view of the schema records (they live in the store)
    Notifications& notifications_;
    SseHub& hub_;
    ObjectStore& objects_;
    const std::string& public_url_;
    std::chrono::milliseconds step_delay_;
    TemplateControls controls_;
    JobScheduler scheduler_;
};

}  // namespace devserver
