/*
 * Keeps uploads and ingestion jobs as rows of two SQL tables and reads them back as records. A
 * public call takes the store's lock, prepares one statement, binds it and runs it; the single-job
 * lookups share a helper that locks for them, and set_status_locked relies on its caller's lock.
 * Where only one caller may win (an arrival, a decision, a retry), the condition sits inside the
 * UPDATE and the count of changed rows gives the answer, so no earlier read can be out of date.
 * Inserts and readers meet in one column list per table and depend on its order.
 */
#include "devserver/ingestion/ingestion_records.h"

#include "devserver/common/time_text.h"

namespace devserver {

namespace {

// The order is a contract: create_upload binds parameters 1 to 10 and read_upload reads columns 0
// to 9 by position. A column added or moved here must change in both, along with the number of
// placeholders.
constexpr const char* kUploadColumns =
    "id, tenant_id, user_id, file_name, declared_size, object_key, expires_ms, received_ms, size, created_ms";

// The same contract for jobs, in create_job and read_job. Parameters count from 1 and result
// columns from 0, so review is bound as 10 and read as 9.
constexpr const char* kJobColumns =
    "id, tenant_id, upload_id, user_id, file_name, status, message, retries_left, forced_failure, review, "
    "review_expires_ms, decision, created_ms, finished_ms, updated_ms";

UploadRecord read_upload(const Statement& stmt) {
    UploadRecord upload;
    upload.id = stmt.text(0);
    upload.tenant_id = stmt.text(1);
    upload.user_id = stmt.text(2);
    upload.file_name = stmt.text(3);
    upload.declared_size = stmt.integer(4);
    upload.object_key = stmt.text(5);
    upload.expires_ms = stmt.integer(6);
    upload.received_ms = stmt.optional_integer(7);
    upload.size = stmt.optional_integer(8);
    upload.created_ms = stmt.integer(9);
    return upload;
}

JobRecord read_job(const Statement& stmt) {
    JobRecord job;
    job.id = stmt.text(0);
    job.tenant_id = stmt.text(1);
    job.upload_id = stmt.text(2);
    job.user_id = stmt.text(3);
    job.file_name = stmt.text(4);
    job.status = stmt.text(5);
    job.message = stmt.optional_text(6);
    job.retries_left = stmt.integer(7);
    job.forced_failure = stmt.optional_text(8);
    job.review = stmt.json(9);
    job.review_expires_ms = stmt.optional_integer(10);
    job.decision = stmt.json(11);
    job.created_ms = stmt.integer(12);
    job.finished_ms = stmt.optional_integer(13);
    job.updated_ms = stmt.integer(14);
    return job;
}

}  // namespace

bool IngestionRecords::create_upload(const UploadRecord& upload) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(std::string("INSERT INTO uploads (") + kUploadColumns +
                               ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    stmt.bind(1, upload.id).bind(2, upload.tenant_id).bind(3, upload.user_id).bind(4, upload.file_name);
    stmt.bind(5, upload.declared_size).bind(6, upload.object_key).bind(7, upload.expires_ms);
    stmt.bind(8, upload.received_ms);
    stmt.bind(9, upload.size);
    stmt.bind(10, upload.created_ms);
    return stmt.run();
}

// The tenant is part of the condition, so the id of another tenant's upload gives the same empty
// result as an unknown id.
std::optional<UploadRecord> IngestionRecords::upload(const std::string& tenant_id, const std::string& id) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(std::string("SELECT ") + kUploadColumns +
                               " FROM uploads WHERE tenant_id = ? AND id = ?");
    stmt.bind(1, tenant_id).bind(2, id);
    return stmt.first(read_upload);
}

// Looks across tenants, for a caller that has nothing but the object key.
std::optional<UploadRecord> IngestionRecords::upload_by_key(const std::string& object_key) {
    auto lock = store_.lock();
    auto stmt =
        store_.prepare(std::string("SELECT ") + kUploadColumns + " FROM uploads WHERE object_key = ?");
    stmt.bind(1, object_key);
    return stmt.first(read_upload);
}

bool IngestionRecords::mark_received(const std::string& upload_id, std::int64_t size, std::int64_t now) {
    auto lock = store_.lock();
    // Testing received_ms in the UPDATE makes the check and the write one step: of two arrivals
    // for one upload the first changes 1 row and the second 0. An unknown id also changes 0 rows
    // and gives false.
    auto stmt =
        store_.prepare("UPDATE uploads SET received_ms = ?, size = ? WHERE id = ? AND received_ms IS NULL");
    stmt.bind(1, now).bind(2, size).bind(3, upload_id);
    // The lock is still held here, so the count of changes belongs to this UPDATE and not to
    // another thread's statement.
    return stmt.run() && store_.changes() == 1;
}

bool IngestionRecords::create_job(const JobRecord& job) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(std::string("INSERT INTO ingestion_jobs (") + kJobColumns +
                               ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    stmt.bind(1, job.id).bind(2, job.tenant_id).bind(3, job.upload_id).bind(4, job.user_id);
    stmt.bind(5, job.file_name).bind(6, job.status).bind(7, job.message).bind(8, job.retries_left);
    stmt.bind(9, job.forced_failure);
    // A null review is stored as SQL NULL. dump() would give the text "null", which IS NULL does
    // not match, so waiting_reviews would list a job that has no review. The decision below needs
    // the same care for claim_decision.
    stmt.bind(10, job.review.is_null() ? std::optional<std::string>() : job.review.dump());
    stmt.bind(11, job.review_expires_ms);
    stmt.bind(12, job.decision.is_null() ? std::optional<std::string>() : job.decision.dump());
    stmt.bind(13, job.created_ms);
    stmt.bind(14, job.finished_ms);
    stmt.bind(15, job.updated_ms);
    return stmt.run();
}

// The condition is pasted into the SQL as it is, so it must be fixed text from this class with one
// placeholder per value; ids go in `values`, which are bound. Takes the lock itself, which is why
// the three lookups below do not.
std::optional<JobRecord> IngestionRecords::job_where(const std::string& condition,
                                                     const std::vector<std::string>& values) {
    auto lock = store_.lock();
    auto stmt =
        store_.prepare(std::string("SELECT ") + kJobColumns + " FROM ingestion_jobs WHERE " + condition);
    for (std::size_t i = 0; i < values.size(); ++i) {
        stmt.bind(static_cast<int>(i + 1), values[i]);
    }
    return stmt.first(read_job);
}

std::optional<JobRecord> IngestionRecords::job(const std::string& id) {
    return job_where("id = ?", {id});
}

std::optional<JobRecord> IngestionRecords::job_of_tenant(const std::string& tenant_id,
                                                         const std::string& id) {
    return job_where("tenant_id = ? AND id = ?", {tenant_id, id});
}

std::optional<JobRecord> IngestionRecords::job_of_upload(const std::string& upload_id) {
    return job_where("upload_id = ?", {upload_id});
}

bool IngestionRecords::set_status(const std::string& id, const std::string& status,
                                  const std::optional<std::string>& message, bool finished) {
    auto lock = store_.lock();
    return set_status_locked(id, status, message, finished);
}

// The caller must already hold the store's lock. The result says whether the statement ran;
// changed rows are not counted, so true does not prove that the job exists.
bool IngestionRecords::set_status_locked(const std::string& id, const std::string& status,
                                         const std::optional<std::string>& message, bool finished) {
    // One reading of the clock serves both columns, so a finishing job gets equal updated_ms and
    // finished_ms. With `finished` false the CASE keeps the old finished_ms and does not clear it.
    const auto now = now_ms();
    auto stmt = store_.prepare(
        "UPDATE ingestion_jobs SET status = ?, message = ?, updated_ms = ?, "
        "finished_ms = CASE WHEN ? THEN ? ELSE finished_ms END WHERE id = ?");
    stmt.bind(1, status).bind(2, message).bind(3, now).bind(4, std::int64_t{finished ? 1 : 0}).bind(5, now);
    stmt.bind(6, id);
    return stmt.run();
}

// Clearing the decision in the same statement opens the job for a new answer; with an old decision
// left in place, claim_decision would refuse the next one. The status is not touched, so the job
// is listed as waiting only while its status is NEEDS_REVIEW.
bool IngestionRecords::set_review(const std::string& id, const nlohmann::json& review,
                                  std::int64_t expires_ms) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(
        "UPDATE ingestion_jobs SET review = ?, review_expires_ms = ?, decision = NULL WHERE id = ?");
    stmt.bind(1, review.dump()).bind(2, expires_ms).bind(3, id);
    return stmt.run();
}

// Settles the race between rival decisions: the first changes 1 row, and later ones find decision
// filled and change 0. review_expires_ms is not tested here, because an expiry is itself a
// decision that competes through this condition.
bool IngestionRecords::claim_decision(const std::string& id, const nlohmann::json& decision) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(
        "UPDATE ingestion_jobs SET decision = ? WHERE id = ? AND status = 'NEEDS_REVIEW' AND decision IS "
        "NULL");
    stmt.bind(1, decision.dump()).bind(2, id);
    return stmt.run() && store_.changes() == 1;
}

// Spends one retry if there is one. With retries_left at 2, two calls return true and the third
// returns false, and the count stays at 0.
bool IngestionRecords::use_retry(const std::string& id) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(
        "UPDATE ingestion_jobs SET retries_left = retries_left - 1 WHERE id = ? AND retries_left > 0");
    stmt.bind(1, id);
    return stmt.run() && store_.changes() == 1;
}

std::vector<JobRecord> IngestionRecords::waiting_reviews(const std::string& tenant_id) {
    auto lock = store_.lock();
    // A job can have the status before its review is stored, and the last test leaves it out until
    // then. The id settles the order of jobs updated in the same millisecond.
    auto stmt = store_.prepare(std::string("SELECT ") + kJobColumns +
                               " FROM ingestion_jobs WHERE tenant_id = ? AND status = 'NEEDS_REVIEW' "
                               "AND decision IS NULL AND review IS NOT NULL ORDER BY updated_ms, id");
    stmt.bind(1, tenant_id);
    return stmt.all(read_job);
}

std::vector<JobRecord> IngestionRecords::unfinished() {
    auto lock = store_.lock();
    // A job in review without a decision waits for a person, so it is left out. Once decided it is
    // included even though its status is still NEEDS_REVIEW, since the decision has yet to be
    // carried out.
    auto stmt = store_.prepare(std::string("SELECT ") + kJobColumns +
                               " FROM ingestion_jobs WHERE status NOT IN ('COMPLETED', 'FAILED') "
                               "AND NOT (status = 'NEEDS_REVIEW' AND decision IS NULL) ORDER BY created_ms");
    return stmt.all(read_job);
}

}  // namespace devserver
