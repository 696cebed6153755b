/*
 * Generates Excel templates in the background and reports their progress. request stores a row
 * with a copy of the schema's definition and answers at once; the scheduler then runs process and,
 * after a delay, generate, which builds the workbook and stores it as an object. These steps pass
 * along just the template's id and read the row again, so a job can be resumed from the database
 * by recover when the object is constructed. Status changes go through announce, which saves the
 * row, records a notification and publishes the live event, in that order.
 */
#include "devserver/templates/templates.h"

#include <stdexcept>

#include "devserver/common/allocator.h"
#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/common/text.h"
#include "devserver/common/time_text.h"
#include "devserver/templates/template_workbook.h"

namespace devserver {

namespace {

// The row keeps its own definition, so editing the schema later does not alter a queued template
// and a resumed job needs nothing else. The index serves the search by status in recover.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS loader_templates (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  schema_id TEXT NOT NULL,
  file_name TEXT NOT NULL,
  definition_hash TEXT NOT NULL,
  definition TEXT NOT NULL,
  status TEXT NOT NULL,
  message TEXT,
  file_key TEXT,
  created_ms INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS loader_templates_unfinished ON loader_templates(status);
)sql";

// The order matters: read_record reads these columns by position and the INSERT in request lines
// its values up with them, so the three change together.
constexpr const char* kColumns =
    "id, tenant_id, user_id, schema_id, file_name, definition_hash, definition, status, message, file_key, "
    "created_ms, updated_ms";

// Used when a failure is switched on in the controls without a message of its own.
constexpr const char* kFailedByControl = "Falla simulada de la generación de la plantilla.";

TemplateRecord read_record(const Statement& row) {
    TemplateRecord record;
    record.id = row.text(0);
    record.tenant_id = row.text(1);
    record.user_id = row.text(2);
    record.schema_id = row.text(3);
    record.file_name = row.text(4);
    record.definition_hash = row.text(5);
    record.definition = row.json(6);
    record.status = row.text(7);
    record.message = row.optional_text(8);
    record.file_key = row.optional_text(9);
    record.created_ms = row.integer(10);
    record.updated_ms = row.integer(11);
    return record;
}

// Whatever is not one of the three statuses above gets the failure title, "FAILED" included.
std::string title_for(const std::string& status) {
    if (status == "PENDING") {
        return "Plantilla Excel en cola";
    }
    if (status == "PROCESSING") {
        return "Generando la plantilla Excel";
    }
    if (status == "COMPLETED") {
        return "Plantilla Excel lista";
    }
    return "No se pudo generar la plantilla";
}

// Lets request turn an empty schema away before a row is stored, rather than have the job fail
// later.
bool has_tables(const nlohmann::json& definition) {
    if (!definition.is_object()) {
        return false;
    }
    const auto tables = definition.find("tables");
    return tables != definition.end() && tables->is_array() && !tables->empty();
}

}  // namespace

std::string template_file_name(const std::string& schema_name) {
    std::string name;
    for (const char c : schema_name) {
        // Where char is signed, the bytes of an accented letter are negative and would count as
        // below 0x20; the cast keeps them.
        const auto byte = static_cast<unsigned char>(c);
        const bool refused = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                             c == '<' || c == '>' || c == '|' || byte < 0x20 || byte == 0x7F;
        name += refused ? '_' : c;
    }
    // Outer dots and spaces go after the replacement: "Ventas: norte." becomes "Ventas_ norte."
    // and then "Ventas_ norte", to which ".xlsx" is added.
    const auto first = name.find_first_not_of(" .");
    const auto last = name.find_last_not_of(" .");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    // Long enough for any real name; a cut never splits a character.
    name = std::string(text::cut_bytes(name, 120));
    if (name.empty()) {
        name = "plantilla";
    }
    return name + ".xlsx";
}

// The order of arrays does count: the same tables listed in another order give another hash.
std::string definition_hash(const nlohmann::json& definition) {
    // nlohmann keeps object keys sorted, so the dump is the same for equal definitions.
    return crypto::hex(crypto::sha256(definition.dump()));
}

Templates::Templates(Store& store, Notifications& notifications, SseHub& hub, ObjectStore& objects,
                     const std::string& public_url, std::chrono::milliseconds step_delay)
    : store_(store),
      schemas_(store),
      notifications_(notifications),
      hub_(hub),
      objects_(objects),
      public_url_(public_url),
      step_delay_(step_delay) {
    {
        // The lock ends with this block, since recover takes it again. Without the table nothing
        // here can work, so a failure stops construction.
        auto lock = store_.lock();
        if (!store_.exec(kCreateTable)) {
            throw std::runtime_error("cannot create the templates table: " + store_.last_error());
        }
    }
    recover();
}

Templates::~Templates() {
    shut_down();
}

// Scheduled jobs capture `this`, so the scheduler is shut down before the members they use are
// destroyed.
void Templates::shut_down() {
    scheduler_.shut_down();
}

// Both unfinished statuses start over at process: a template that was interrupted while PROCESSING
// is announced as such again and built from its stored definition.
void Templates::recover() {
    std::vector<std::string> unfinished;
    {
        auto lock = store_.lock();
        auto query =
            store_.prepare("SELECT id FROM loader_templates WHERE status IN ('PENDING', 'PROCESSING')");
        unfinished = query.all([](const Statement& row) { return row.text(0); });
    }
    // The ids were collected first so that scheduling happens without the store's lock.
    for (const auto& id : unfinished) {
        scheduler_.after(step_delay_, [this, id] { process(id); });
    }
}

Result<nlohmann::json, ApiError> Templates::request(const AuthUser& user, const std::string& schema_id) {
    // Looked up within the user's tenant, so a schema of another tenant gets the same answer as
    // one that does not exist.
    const auto schema = schemas_.find(user.tenant_id, schema_id);
    if (!schema) {
        return ApiError::not_found("El schema no existe");
    }
    if (!has_tables(schema->definition)) {
        return ApiError::unprocessable("Agrega al menos una tabla antes de generar el Excel");
    }
    TemplateRecord record;
    record.id = crypto::uuid4();
    record.tenant_id = user.tenant_id;
    record.user_id = user.id;
    record.schema_id = schema->id;
    record.file_name = template_file_name(schema->name);
    record.definition = schema->definition;
    record.definition_hash = definition_hash(schema->definition);
    record.status = "PENDING";
    record.created_ms = now_ms();
    record.updated_ms = record.created_ms;
    {
        auto lock = store_.lock();
        // message and file_key are literal NULLs, so the ten bound values skip them: binds 9 and
        // 10 fill the eleventh and twelfth columns.
        auto insert = store_.prepare(std::string("INSERT INTO loader_templates (") + kColumns +
                                     ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?, ?)");
        insert.bind(1, record.id).bind(2, record.tenant_id).bind(3, record.user_id).bind(4, record.schema_id);
        insert.bind(5, record.file_name).bind(6, record.definition_hash).bind(7, record.definition.dump());
        insert.bind(8, record.status).bind(9, record.created_ms).bind(10, record.updated_ms);
        // Throws instead of just logging as save_state does: without the row, the job and later
        // status requests would find nothing.
        if (!insert.run()) {
            throw std::runtime_error("cannot store a template: " + store_.last_error());
        }
    }
    // Announced here, before the job can move it: a status read after this answer never
    // shows less than PENDING.
    announce(record, "PENDING", std::nullopt, std::nullopt);
    const auto id = record.id;
    scheduler_.after(step_delay_, [this, id] { process(id); });
    return nlohmann::json{{"templateId", record.id},
                          {"fileName", record.file_name},
                          {"definitionHash", record.definition_hash}};
}

Result<nlohmann::json, ApiError> Templates::status(const AuthUser& user, const std::string& template_id) {
    const auto record = find(template_id);
    // A template of another tenant is reported as missing, just like an unknown id; find itself
    // does not look at the tenant.
    if (!record || record->tenant_id != user.tenant_id) {
        return ApiError::not_found("La plantilla no existe");
    }
    return status_json(*record);
}

std::optional<ObjectReader> Templates::download(const std::string& key,
                                                const std::optional<std::string>& expires,
                                                const std::optional<std::string>& signature) const {
    // A true result means refusal and ends in nullopt. The time is passed in seconds, the unit
    // status_json signs with.
    if (objects_.verify_get(key, expires, signature, now_ms() / 1000)) {
        return std::nullopt;
    }
    return objects_.open(key);
}

nlohmann::json Templates::status_json(const TemplateRecord& record) const {
    nlohmann::json out = {{"id", record.id},
                          {"status", record.status},
                          {"fileName", record.file_name},
                          {"definitionHash", record.definition_hash}};
    if (record.message) {
        out["message"] = *record.message;
    }
    // The link is signed anew on each call, so its lifetime runs from the moment of asking, not
    // from when the file was made. At 5,400 ms with a lifetime of 60 it expires at second 5 + 60 =
    // 65.
    if (record.file_key && record.status == "COMPLETED") {
        const auto expires_s = now_ms() / 1000 + controls_.url_lifetime_s.load();
        out["fileKey"] = *record.file_key;
        out["downloadUrl"] = public_url_ + "/objects/" + *record.file_key + "?" +
                             objects_.presign_get(*record.file_key, expires_s);
    }
    return out;
}

void Templates::process(const std::string& id) {
    auto record = find(id);
    // The row may be gone or already finished by the time a scheduled step runs; then there is
    // nothing to do.
    if (!record || record->final()) {
        return;
    }
    announce(*record, "PROCESSING", std::nullopt, std::nullopt);
    std::int64_t hold_ms = 0;
    {
        std::lock_guard lock(controls_.mutex);
        // A negative hold counts as none. With a hold the id is noted in `held`, which lets
        // release_held start it early.
        hold_ms = std::max<std::int64_t>(0, controls_.hold_ms);
        if (hold_ms > 0) {
            controls_.held.insert(id);
        }
    }
    // Generation is a step of its own, so PROCESSING can be seen for a while: a step delay of 500
    // ms and a hold of 2,000 ms make 2,500 ms.
    scheduler_.after(step_delay_ + std::chrono::milliseconds(hold_ms), [this, id] { generate(id); });
}

void Templates::release_held() {
    std::set<std::string> held;
    {
        // The hold is cleared and the set emptied under one lock, so a process call sees either
        // the state before or the one after. Scheduling follows once the lock is free.
        std::lock_guard lock(controls_.mutex);
        controls_.hold_ms = 0;
        held.swap(controls_.held);
    }
    // The delayed step still comes later and finds the template finished.
    for (const auto& id : held) {
        scheduler_.after(std::chrono::milliseconds(0), [this, id] { generate(id); });
    }
}

void Templates::generate(const std::string& id) {
    // A separate method so that its record and the workbook's bytes are already destroyed when the
    // memory is given back.
    write_workbook(id);
    // A large schema's workbook takes tens of megabytes while it is written; they are
    // free now and go back rather than stay with the job's arena.
    give_back_free_memory();
}

void Templates::write_workbook(const std::string& id) {
    auto record = find(id);
    // A template released from its hold gets two generate calls; the one that finds it finished
    // stops here.
    if (!record || record->final()) {
        return;
    }
    {
        std::lock_guard lock(controls_.mutex);
        // Removes the id whether or not it was held, so a later release_held does not schedule it
        // again.
        controls_.held.erase(id);
        if (controls_.fail) {
            const std::string message = controls_.message.value_or(kFailedByControl);
            // Runs with controls_.mutex held while announce takes the store's lock, so no code may
            // take the two in the opposite order, and announce must not need this mutex.
            announce(*record, "FAILED", message, std::nullopt);
            return;
        }
    }
    const auto started = std::chrono::steady_clock::now();
    auto workbook = build_template_workbook(record->definition);
    if (!workbook) {
        // The builder's sentence, such as the one naming a formula Excel cannot take, becomes the
        // message users see.
        announce(*record, "FAILED", workbook.error(), std::nullopt);
        return;
    }
    // Made from the id alone, so a job that is run again after a restart uses the same key.
    const std::string key = "template-" + record->id + ".xlsx";
    if (auto stored = objects_.put(key, *workbook); !stored) {
        // The storage error goes to the log, while the user gets a fixed sentence without its
        // details.
        log().error("templates: cannot store {}: {}", key, stored.error());
        announce(*record, "FAILED", "No se pudo guardar la plantilla generada.", std::nullopt);
        return;
    }
    log().info(
        "templates: {} written ({} bytes, {} ms)", key, workbook->size(),
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count());
    // Comes after the object is stored, so a client that sees COMPLETED can use the link right
    // away.
    announce(*record, "COMPLETED", std::nullopt, key);
}

// Works on its own copy of the record and replaces message and file_key outright, so passing
// nullopt clears what an earlier status left.
void Templates::announce(TemplateRecord record, const std::string& status,
                         const std::optional<std::string>& message,
                         const std::optional<std::string>& file_key) {
    record.status = status;
    record.message = message;
    record.file_key = file_key;
    record.updated_ms = now_ms();
    // Saved before anything is published, so a client that asks for the status on receiving the
    // event finds the new one.
    save_state(record);

    NotificationRecord notification;
    notification.tenant_id = record.tenant_id;
    notification.user_id = record.user_id;
    notification.type = "loader_template";
    notification.status = status;
    notification.title = title_for(status);
    notification.message = message;
    notification.resource_id = record.id;
    notification.actor_user_id = record.user_id;
    // The live event carries "template" as its Data, so the client completes the
    // template from the event alone.
    notification.payload = {
        {"template", status_json(record)}, {"schemaId", record.schema_id}, {"fileName", record.file_name}};
    notification.started_ms = record.created_ms;
    // The finish time stays unset until a final status; the start is when the template was
    // requested, so waiting in the queue counts.
    if (record.final()) {
        notification.finished_ms = record.updated_ms;
    }
    const auto saved = notifications_.upsert(notification, false);
    // The row has already changed by now: without the notification the live event is left out, but
    // the status can still be asked for.
    if (!saved) {
        log().error("templates: cannot record the notification of template {}", record.id);
        return;
    }
    if (const auto event = live_event_for(*saved)) {
        hub_.publish_to_user(record.user_id, event->name, event->payload.dump());
    }
    log().info("templates: template {} {}", record.id, status);
}

std::optional<TemplateRecord> Templates::find(const std::string& id) {
    auto lock = store_.lock();
    auto query = store_.prepare(std::string("SELECT ") + kColumns + " FROM loader_templates WHERE id = ?");
    query.bind(1, id);
    return query.first(read_record);
}

void Templates::save_state(const TemplateRecord& record) {
    auto lock = store_.lock();
    auto write = store_.prepare(
        "UPDATE loader_templates SET status = ?, message = ?, file_key = ?, updated_ms = ? WHERE id = ?");
    write.bind(1, record.status).bind(2, record.message).bind(3, record.file_key).bind(4, record.updated_ms);
    write.bind(5, record.id);
    // A failed write is logged and the caller goes on, so the row keeps its earlier status; if
    // that was unfinished, recover picks it up at the next start.
    if (!write.run()) {
        log().error("templates: cannot save the state of {}: {}", record.id, store_.last_error());
    }
}

}  // namespace devserver
