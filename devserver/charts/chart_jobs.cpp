/*
 * Runs chart requests as background jobs that move from PENDING through PROCESSING to COMPLETED or
 * FAILED. Starting a job stores a row and schedules process, which schedules answer; both steps
 * carry just the job's id and read the row again. Every change of state goes through announce,
 * which saves the row, records a notification and publishes a live event. The test controls,
 * guarded by their own mutex, can delay an answer or force a failure.
 */
#include "devserver/charts/chart_jobs.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "devserver/analysis/chart_answers.h"
#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/common/time_text.h"

namespace devserver {

namespace {

// Rows outlive the process, which is what lets recover resume jobs. The index on status serves its
// search for unfinished ones.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS chart_jobs (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  prompt TEXT NOT NULL,
  provider TEXT NOT NULL,
  model TEXT,
  status TEXT NOT NULL,
  data TEXT,
  message TEXT,
  created_ms INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS chart_jobs_unfinished ON chart_jobs(status);
)sql";

// The order matters: read_record reads columns by position, 0 to 10, and the insert in start lists
// its values in the same order. Change all three together.
constexpr const char* kColumns =
    "id, tenant_id, user_id, prompt, provider, model, status, data, message, created_ms, updated_ms";

constexpr const char* kStarted = "La generación de gráficos ha comenzado";
constexpr const char* kFailedByControl = "Falla simulada de la generación de gráficos.";
constexpr const char* kFailedUnexpectedly = "No se pudieron generar los gráficos. Inténtalo de nuevo.";

ChartJobRecord read_record(const Statement& row) {
    ChartJobRecord record;
    record.id = row.text(0);
    record.tenant_id = row.text(1);
    record.user_id = row.text(2);
    record.prompt = row.text(3);
    record.provider = row.text(4);
    record.model = row.optional_text(5);
    record.status = row.text(6);
    record.data = row.json(7);
    record.message = row.optional_text(8);
    record.created_ms = row.integer(9);
    record.updated_ms = row.integer(10);
    return record;
}

std::string title_for(const std::string& status) {
    if (status == "PENDING") {
        return "Gráficos en cola";
    }
    if (status == "PROCESSING") {
        return "Generando gráficos";
    }
    if (status == "COMPLETED") {
        return "Gráficos generados";
    }
    // Anything that is not one of the three states above gets the failure title.
    return "No se pudieron generar los gráficos";
}

// What the bell says of a state; a failure says its reason.
std::string feed_message(const std::string& status, const nlohmann::json& data,
                         const std::optional<std::string>& reason) {
    if (status == "PENDING") {
        return "Tu pedido de gráficos está en cola.";
    }
    if (status == "PROCESSING") {
        return "Estamos preparando tus gráficos.";
    }
    if (status == "COMPLETED") {
        // Data without a "charts" entry counts as zero charts. Zero, one and several have separate
        // texts; 3 gives "Se generaron 3 gráficos."
        const auto count = data.is_object() && data.contains("charts") ? data["charts"].size() : 0;
        if (count == 0) {
            return "La respuesta no incluye gráficos.";
        }
        return count == 1 ? "Se generó 1 gráfico." : "Se generaron " + std::to_string(count) + " gráficos.";
    }
    return reason.value_or(kFailedUnexpectedly);
}

// The ChartResult wire form: optional texts are left out when empty.
nlohmann::json result_json(const ChartAnswer& answer) {
    // An explicit array, so an answer without charts carries [] and not null.
    nlohmann::json charts = nlohmann::json::array();
    for (const auto& chart : answer.charts) {
        nlohmann::json item = {{"spec", chart.spec}};
        if (!chart.title.empty()) {
            item["title"] = chart.title;
        }
        if (!chart.explanation.empty()) {
            item["explanation"] = chart.explanation;
        }
        charts.push_back(std::move(item));
    }
    return {{"reply", answer.reply}, {"charts", std::move(charts)}};
}

}  // namespace

// The match is exact, including case. start does not call this and stores the provider it is
// given.
bool known_chart_provider(std::string_view provider) {
    return provider == "gemini" || provider == "claude";
}

ChartJobs::ChartJobs(Store& store, Notifications& notifications, SseHub& hub, Datasets& datasets,
                     std::chrono::milliseconds step_delay)
    : store_(store), notifications_(notifications), hub_(hub), datasets_(datasets), step_delay_(step_delay) {
    {
        auto lock = store_.lock();
        if (!store_.exec(kCreateTable)) {
            throw std::runtime_error("cannot create the chart jobs table: " + store_.last_error());
        }
    }
    // Runs last, once the table exists and the lock above has been released, because recover takes
    // that lock itself.
    recover();
}

ChartJobs::~ChartJobs() {
    shut_down();
}

// Scheduled steps hold a pointer to this object, so the destructor also comes through here before
// the members go away.
void ChartJobs::shut_down() {
    scheduler_.shut_down();
}

// Jobs found in either unfinished state begin again at process, so one interrupted while
// PROCESSING is announced as such a second time. Forced failures and holds are not in the table,
// so a resumed job is answered normally unless the controls are set again.
void ChartJobs::recover() {
    std::vector<std::string> unfinished;
    {
        auto lock = store_.lock();
        auto query = store_.prepare("SELECT id FROM chart_jobs WHERE status IN ('PENDING', 'PROCESSING')");
        unfinished = query.all([](const Statement& row) { return row.text(0); });
    }
    for (const auto& id : unfinished) {
        scheduler_.after(step_delay_, [this, id] { process(id); });
    }
}

// Returns as soon as the job is stored and announced; the answer itself is worked out later. If
// the row cannot be stored this throws before anything is announced or scheduled.
nlohmann::json ChartJobs::start(const AuthUser& user, const std::string& prompt, const std::string& provider,
                                const std::optional<std::string>& model) {
    ChartJobRecord record;
    record.id = crypto::uuid4();
    record.tenant_id = user.tenant_id;
    record.user_id = user.id;
    record.prompt = prompt;
    record.provider = provider;
    record.model = model;
    record.status = "PENDING";
    record.created_ms = now_ms();
    record.updated_ms = record.created_ms;
    {
        // Taken when the job is asked for, so "the next job fails" means this one even
        // while older jobs are still under way.
        std::lock_guard lock(controls_.mutex);
        if (controls_.fail_next > 0) {
            --controls_.fail_next;
            // The message is copied now, so changing the control later does not alter this job's
            // failure. With fail_next at 2, this job and the next one started are marked.
            controls_.doomed[record.id] = controls_.message.value_or(kFailedByControl);
        }
    }
    {
        auto lock = store_.lock();
        auto insert = store_.prepare(std::string("INSERT INTO chart_jobs (") + kColumns +
                                     ") VALUES (?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?, ?)");
        // Data and message are literal NULLs in the statement, so the parameter numbers fall
        // behind the column positions: created_ms is column 10 but parameter 8.
        insert.bind(1, record.id).bind(2, record.tenant_id).bind(3, record.user_id).bind(4, record.prompt);
        insert.bind(5, record.provider).bind(6, record.model).bind(7, record.status);
        insert.bind(8, record.created_ms).bind(9, record.updated_ms);
        if (!insert.run()) {
            throw std::runtime_error("cannot store a chart job: " + store_.last_error());
        }
    }
    // Announced before the answer: the feed and a status read know the job as soon as
    // its id does.
    announce(record, "PENDING", nullptr, std::nullopt);
    // The step runs after this call has returned, so it captures its own copy of the id.
    const auto id = record.id;
    scheduler_.after(step_delay_, [this, id] { process(id); });
    return {{"jobId", record.id}, {"message", kStarted}};
}

std::optional<nlohmann::json> ChartJobs::status(const AuthUser& user, const std::string& job_id) {
    const auto record = find(job_id);
    // A job of another tenant looks the same as an unknown one. The user is not compared, so
    // colleagues in the tenant can read each other's jobs.
    if (!record || record->tenant_id != user.tenant_id) {
        return std::nullopt;
    }
    nlohmann::json out = {{"status", record->status}};
    if (record->status == "COMPLETED" && !record->data.is_null()) {
        out["data"] = record->data;
    }
    if (record->status == "FAILED" && record->message) {
        out["message"] = *record->message;
    }
    return out;
}

void ChartJobs::process(const std::string& id) {
    auto record = find(id);
    // The row may have finished or vanished since this step was scheduled; a finished job must not
    // go back to PROCESSING.
    if (!record || record->final()) {
        return;
    }
    announce(*record, "PROCESSING", nullptr, std::nullopt);
    std::int64_t hold_ms = 0;
    {
        std::lock_guard lock(controls_.mutex);
        // A negative hold counts as none. With a step delay of 200 ms and a hold of 5000, the
        // answer comes after 5200 ms; the id is remembered so release_held can bring it forward.
        hold_ms = std::max<std::int64_t>(0, controls_.hold_ms);
        if (hold_ms > 0) {
            controls_.held.insert(id);
        }
    }
    scheduler_.after(step_delay_ + std::chrono::milliseconds(hold_ms), [this, id] { answer(id); });
}

void ChartJobs::release_held() {
    std::set<std::string> held;
    {
        std::lock_guard lock(controls_.mutex);
        controls_.hold_ms = 0;
        // The swap empties the shared set under the lock, so a second release does not schedule
        // the same jobs again. Resetting hold_ms first means jobs processed from here on are not
        // held.
        held.swap(controls_.held);
    }
    // The delayed step still comes later and finds the job finished.
    for (const auto& id : held) {
        scheduler_.after(std::chrono::milliseconds(0), [this, id] { answer(id); });
    }
}

// May run twice for a released job, at once and again when its original delay ends; the check for
// a final state makes the later run do nothing.
void ChartJobs::answer(const std::string& id) {
    auto record = find(id);
    if (!record || record->final()) {
        return;
    }
    std::optional<std::string> forced_failure;
    {
        std::lock_guard lock(controls_.mutex);
        controls_.held.erase(id);
        if (const auto doomed = controls_.doomed.find(id); doomed != controls_.doomed.end()) {
            // The mark is taken out as it is used, and the job then fails without its data being
            // read.
            forced_failure = doomed->second;
            controls_.doomed.erase(doomed);
        }
    }
    if (forced_failure) {
        announce(*record, "FAILED", nullptr, forced_failure);
        return;
    }
    // A steady clock, so adjusting the system time cannot distort the logged duration.
    const auto started = std::chrono::steady_clock::now();
    nlohmann::json data;
    try {
        data = result_json(answer_chart_request(datasets_, record->tenant_id, record->prompt));
    } catch (const std::exception& error) {
        // The reader's fault is not the user's: the job fails with a generic reason and
        // the detail stays in the log.
        log().error("charts: job {} could not be answered: {}", id, error.what());
        announce(*record, "FAILED", nullptr, kFailedUnexpectedly);
        return;
    }
    log().info(
        "charts: job {} answered with {} charts ({} ms)", id, data["charts"].size(),
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count());
    // Data is moved away here, so the log line that counts its charts has to come first.
    announce(*record, "COMPLETED", std::move(data), std::nullopt);
}

// Works on its own copy of the record, so the caller's keeps the old status. The row is saved
// before the event goes out, so a client that reacts to the event by asking for the status finds
// the new state.
void ChartJobs::announce(ChartJobRecord record, const std::string& status, nlohmann::json data,
                         const std::optional<std::string>& message) {
    record.status = status;
    record.data = std::move(data);
    record.message = message;
    record.updated_ms = now_ms();
    save_state(record);

    NotificationRecord notification;
    notification.tenant_id = record.tenant_id;
    notification.user_id = record.user_id;
    notification.type = "chart_generation";
    notification.status = status;
    notification.title = title_for(status);
    notification.message = feed_message(status, record.data, message);
    notification.resource_id = record.id;
    notification.actor_user_id = record.user_id;
    // "data" becomes the live event's Data, so the client takes the result from the
    // event alone.
    notification.payload = {{"provider", record.provider}};
    if (record.model) {
        notification.payload["model"] = *record.model;
    }
    if (!record.data.is_null()) {
        notification.payload["data"] = record.data;
    }
    notification.started_ms = record.created_ms;
    // The finish time is set just for final states; while the job is under way the notification
    // shows a start alone.
    if (record.final()) {
        notification.finished_ms = record.updated_ms;
    }
    const auto saved = notifications_.upsert(notification, false);
    // The live event is built from the saved notification, so without one there is nothing to
    // publish. The job's own state has already been saved by then.
    if (!saved) {
        log().error("charts: cannot record the notification of job {}", record.id);
        return;
    }
    if (const auto event = live_event_for(*saved)) {
        hub_.publish_to_user(record.user_id, event->name, event->payload.dump());
    }
    log().info("charts: job {} {}", record.id, status);
}

std::optional<ChartJobRecord> ChartJobs::find(const std::string& id) {
    auto lock = store_.lock();
    auto query = store_.prepare(std::string("SELECT ") + kColumns + " FROM chart_jobs WHERE id = ?");
    query.bind(1, id);
    return query.first(read_record);
}

// Writes just the columns that change during a job's life; the rest stay as start inserted them.
void ChartJobs::save_state(const ChartJobRecord& record) {
    auto lock = store_.lock();
    auto write = store_.prepare(
        "UPDATE chart_jobs SET status = ?, data = ?, message = ?, updated_ms = ? WHERE id = ?");
    // Null JSON is stored as SQL NULL, because dump would otherwise write the text "null".
    const std::optional<std::string> data =
        record.data.is_null() ? std::nullopt : std::optional<std::string>(record.data.dump());
    write.bind(1, record.status).bind(2, data).bind(3, record.message).bind(4, record.updated_ms);
    write.bind(5, record.id);
    if (!write.run()) {
        log().error("charts: cannot save the state of job {}: {}", record.id, store_.last_error());
    }
}

}  // namespace devserver
