/*
 * Takes an uploaded workbook from its signed URL to rows in the tenant's datasets. presign records
 * the upload, receive_object stores the bytes and creates a job, and scheduled steps carry it on:
 * begin, perhaps retry, then process, which reads the tables and either commits them or stops for
 * a review that resume continues. Steps pass only the job's id and load its record again, so a job
 * that has ended in the meantime is left alone. The job's row holds the state, while `outcomes_`
 * keeps in memory the two cases where a status read must answer something else. recover puts
 * unfinished jobs back on the scheduler.
 */
#include "devserver/ingestion/ingestion.h"

#include <algorithm>

#include <sqlite3.h>

#include "devserver/auth/accounts.h"
#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/common/time_text.h"
#include "devserver/ingestion/ingestion_limits.h"
#include "devserver/ingestion/review_options.h"
#include "devserver/ingestion/table_finding.h"
#include "devserver/storage/transaction.h"
#include "devserver/workbooks/workbook_isolation.h"

namespace devserver {

namespace {

struct StatusTexts {
    const char* title;
    std::string message;
};

// The feed's title and message of each state (the message also travels in the live
// event as its ErrorMessage).
StatusTexts texts_for(const std::string& status, const std::string& file_name) {
    if (status == "PENDING") {
        return {"Archivo en cola", file_name + " está en cola para procesarse."};
    }
    if (status == "PROCESSING") {
        return {"Procesando archivo", "Estamos cargando " + file_name + "."};
    }
    if (status == "RETRYING") {
        return {"Reintentando la carga",
                "Hubo un problema temporal al leer el archivo; volvemos a intentarlo."};
    }
    if (status == "NEEDS_REVIEW") {
        return {"Tu archivo necesita revisión",
                "Elige cómo completar las columnas de " + file_name + " para continuar la carga."};
    }
    // The two final states have no fixed message: a load's is built from the tables it loaded and
    // a failure's from its cause, and both reach announce or notify from the caller.
    if (status == "COMPLETED") {
        return {"Carga de datos completada", ""};
    }
    return {"Error al cargar datos", ""};
}

// Keeps only the two workbook extensions, in lower case, because the result becomes part of the
// object key: "Ventas.XLSX" gives ".xlsx", while "ventas.csv" or a name without a dot gives an
// empty string.
std::string extension_of(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) {
        return "";
    }
    std::string ext = name.substr(dot);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for the bytes of accented letters.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".xlsx" || ext == ".xls" ? ext : "";
}

// Adds up the rows of the loaded tables and picks singular or plural. Tables of 240 and 12 rows
// give "Se cargaron 252 filas en 2 tablas: Ventas, Clientes."; a single row gives "Se cargó 1 fila
// en la tabla Ventas."
std::string completed_message(const std::vector<LoadedTable>& loaded) {
    std::int64_t rows = 0;
    std::string names;
    for (const auto& table : loaded) {
        rows += table.rows;
        names += (names.empty() ? "" : ", ") + table.entity_name;
    }
    std::string text = rows == 1 ? "Se cargó 1 fila" : "Se cargaron " + std::to_string(rows) + " filas";
    if (loaded.size() == 1) {
        return text + " en la tabla " + names + ".";
    }
    return text + " en " + std::to_string(loaded.size()) + " tablas: " + names + ".";
}

}  // namespace

// Gives failures one shape, code first and then a kind that does not depend on the wording: "[409]
// duplicate: ...". The codes follow HTTP's meaning, though they travel in the job's message and
// not as a response status.
std::string failure_message(int code, const std::string& kind, const std::string& detail) {
    return "[" + std::to_string(code) + "] " + kind + ": " + detail;
}

// The uploader may decide whatever their role is; another user needs the admin role.
bool can_decide(const AuthUser& user, const std::string& uploader_id) {
    return user.id == uploader_id || user.role == kRoleAdmin;
}

Ingestion::Ingestion(Store& store, Notifications& notifications, SseHub& hub, Datasets& datasets,
                     LinkSuggestions& suggestions, ObjectStore& objects, std::chrono::milliseconds step_delay)
    : store_(store),
      notifications_(notifications),
      hub_(hub),
      datasets_(datasets),
      suggestions_(suggestions),
      objects_(objects),
      records_(store) {
    controls_.step_delay_ms.store(step_delay.count());
}

// Queued tasks hold a raw `this`, so the scheduler is shut down here, before the members those
// tasks use are destroyed.
Ingestion::~Ingestion() {
    shut_down();
}

void Ingestion::shut_down() {
    scheduler_.shut_down();
}

// A negative setting counts as no delay. The value is read anew for each step, so a change applies
// from the next step scheduled.
std::chrono::milliseconds Ingestion::step_delay() const {
    return std::chrono::milliseconds(std::max<std::int64_t>(0, controls_.step_delay_ms.load()));
}

void Ingestion::later(std::chrono::milliseconds delay, std::function<void()> task) {
    scheduler_.after(delay, std::move(task));
}

void Ingestion::recover() {
    // The order of the branches matters: rows already loaded win over whatever the status says,
    // and only then do the status and the stored decision choose the step. Nothing runs inside
    // this loop; each job goes to the scheduler.
    for (const auto& job : records_.unfinished()) {
        const auto id = job.id;
        // Stopped between loading its rows and recording that it had: reading the file
        // again would find its own rows and call it a duplicate.
        if (!datasets_.loads_of_job(id).empty()) {
            later(std::chrono::milliseconds(0), [this, id] { finish_loaded(id); });
        } else if (job.status != "NEEDS_REVIEW") {
            // PENDING, PROCESSING and RETRYING jobs all start over from begin. They have loaded
            // nothing, so reading the file again cannot store its rows twice.
            later(step_delay(), [this, id] { begin(id); });
        } else if (job.decision.is_object() && job.decision.contains("accept")) {
            later(step_delay(), [this, id] { resume(id); });
        } else if (job.decision.is_object() && job.decision.contains("expired")) {
            // Captures a copy of the whole record, as the loop's `job` reference is gone by the
            // time the task runs.
            later(std::chrono::milliseconds(0), [this, job] {
                fail(job, failure_message(410, "review_expired",
                                          "La revisión de " + job.file_name + " venció sin una decisión."));
            });
        } else {
            later(std::chrono::milliseconds(0), [this, job] {
                fail(job, failure_message(409, "review_cancelled",
                                          "La carga de " + job.file_name + " se canceló en la revisión."));
            });
        }
    }
}

Result<Ingestion::Presigned, ApiError> Ingestion::presign(const AuthUser& user, const std::string& name,
                                                          std::int64_t size, const std::string& base_url) {
    if (!user.has_permission("CREATE")) {
        return ApiError::forbidden("No tienes permiso para subir archivos");
    }
    UploadRecord upload;
    upload.id = crypto::uuid4();
    upload.tenant_id = user.tenant_id;
    upload.user_id = user.id;
    upload.file_name = name;
    upload.declared_size = size;
    upload.object_key = upload.id + extension_of(name);
    upload.created_ms = now_ms();
    // The signature works in whole seconds, so the expiry is rounded down first and expires_ms is
    // derived from it, which keeps the record and the URL in agreement. Created at 5900 ms with a
    // lifetime of 600 s, the upload expires at 605 s, stored as 605000 ms.
    const std::int64_t expires_s = upload.created_ms / 1000 + controls_.url_lifetime_s.load();
    upload.expires_ms = expires_s * 1000;
    // The record must exist before the URL is handed out, because receive_object finds the upload
    // by its object key.
    if (!records_.create_upload(upload)) {
        return ApiError::internal("No se pudo preparar la subida");
    }
    return Presigned{
        upload.id,
        base_url + "/objects/" + upload.object_key + "?" + objects_.presign_put(upload.object_key, expires_s),
        upload.expires_ms};
}

// Answers none on success, when the file is stored and its job is scheduled. The checks run from
// cheap to costly: signature, record, already received, and only then the body, so a refused
// request writes nothing to the object store.
std::optional<ApiError> Ingestion::receive_object(const std::string& key,
                                                  const std::optional<std::string>& expires,
                                                  const std::optional<std::string>& signature,
                                                  const std::string& content_type,
                                                  const BodyReader& read_body) {
    if (const auto problem = objects_.verify_put(key, expires, signature, content_type, now_ms() / 1000)) {
        switch (*problem) {
            case SignatureProblem::Missing:
                return ApiError::forbidden("Falta la firma de la URL");
            case SignatureProblem::BadSignature:
                return ApiError::forbidden("La firma de la URL no es válida");
            case SignatureProblem::WrongContentType:
                return ApiError::forbidden("El Content-Type no coincide con el firmado");
            case SignatureProblem::Expired:
                return ApiError::forbidden("La URL firmada venció");
        }
    }
    const auto upload = records_.upload_by_key(key);
    if (!upload) {
        return ApiError::not_found("Objeto no encontrado");
    }
    if (upload->received_ms) {
        return ApiError::conflict("El archivo ya se recibió");
    }
    // Read while it streams in: a body over the tenant's limit is refused once the
    // limit is passed, never held whole (without a limit, a ceiling still applies).
    constexpr std::int64_t kCeiling = 512LL * 1024 * 1024;
    const auto max_bytes = limits_of(store_, upload->tenant_id).max_file_bytes;
    // A tenant limit of 0 or less means none and leaves the ceiling of 512 MiB. A limit of 10 MiB
    // applies as it is, and one of 1 GiB is lowered to the ceiling.
    const auto limit = max_bytes > 0 ? std::min(max_bytes, kCeiling) : kCeiling;
    auto read = read_body(static_cast<std::size_t>(limit));
    if (!read) {
        auto error = read.error();
        // Only the size refusal is reworded to tell the user the limit that applied; other reading
        // errors keep their own message.
        if (error.status == 413) {
            error.message = "El archivo supera el máximo por carga de " + size_text(limit) + ".";
        }
        return error;
    }
    const auto& body = *read;
    // The bytes are stored before the upload is marked as received, so a failure here leaves the
    // upload unmarked and the client can send the file again while the URL is valid.
    if (auto stored = objects_.put(key, body); !stored) {
        log().error("{}", stored.error());
        return ApiError::internal("No se pudo guardar el archivo");
    }
    const auto now = now_ms();
    // Two PUTs of the same URL can both pass the received_ms check above while their bodies stream
    // in. Only a request that gets true here goes on to create a job.
    if (!records_.mark_received(upload->id, static_cast<std::int64_t>(body.size()), now)) {
        return ApiError::conflict("El archivo ya se recibió");
    }

    JobRecord job;
    job.id = crypto::uuid4();
    job.tenant_id = upload->tenant_id;
    job.upload_id = upload->id;
    job.user_id = upload->user_id;
    job.file_name = upload->file_name;
    job.status = "PENDING";
    {
        // Both settings are taken and reset under one lock, so they affect exactly one job even
        // when two uploads arrive together.
        std::lock_guard lock(controls_.mutex);
        job.forced_failure = std::exchange(controls_.fail_next, std::nullopt);
        job.retries_left = std::exchange(controls_.retries_next, 0);
    }
    job.created_ms = now;
    job.updated_ms = now;
    job.message = texts_for(job.status, job.file_name).message;
    if (!records_.create_job(job)) {
        return ApiError::internal("No se pudo crear el trabajo de carga");
    }
    log().info("ingestion: upload {} arrived ({} bytes), job {}", upload->id, body.size(), job.id);
    announce(job, job.status, job.message);
    const auto id = job.id;
    later(step_delay(), [this, id] { begin(id); });
    return std::nullopt;
}

// Records the state first and notifies afterwards, so a client that reacts to the live event by
// asking for the status finds the new one. When the write fails the notification still goes out,
// but only a lost FAILED is remembered in memory.
void Ingestion::announce(const JobRecord& job, const std::string& status,
                         const std::optional<std::string>& message) {
    const bool final = status == "COMPLETED" || status == "FAILED";
    if (!records_.set_status(job.id, status, message, final) && status == "FAILED") {
        // Most likely the disk is full. The job must not read PROCESSING for ever: this
        // process answers the failure from memory, and the next start runs the job
        // again (it loaded nothing), which records an outcome once there is room.
        log().error("ingestion: cannot record the failure of job {}: {}", job.id, store_.last_error());
        std::lock_guard lock(outcomes_.mutex);
        outcomes_.unrecorded_failures[job.id] = message.value_or("");
    }
    notify(job, status, message);
}

// Tells the user without touching the job's row, for callers such as commit whose transaction has
// already written the outcome. announce does both.
void Ingestion::notify(const JobRecord& job, const std::string& status,
                       const std::optional<std::string>& message) {
    const bool final = status == "COMPLETED" || status == "FAILED";
    NotificationRecord record;
    record.tenant_id = job.tenant_id;
    record.user_id = job.user_id;
    record.type = "ingestion";
    record.status = status;
    record.title = texts_for(status, job.file_name).title;
    record.message = message;
    record.resource_id = job.id;
    record.actor_user_id = job.user_id;
    record.payload = {{"uploadId", job.upload_id}, {"fileName", job.file_name}};
    record.started_ms = job.created_ms;
    if (final) {
        record.finished_ms = now_ms();
    }
    // The live event is built from the saved record, so when saving fails nothing is published
    // either.
    const auto saved = notifications_.upsert(record, false);
    if (!saved) {
        log().error("ingestion: cannot record the notification of job {}", job.id);
        return;
    }
    if (const auto event = live_event_for(*saved)) {
        hub_.publish_to_user(job.user_id, event->name, event->payload.dump());
    }
    log().info("ingestion: job {} {}", job.id, status);
}

void Ingestion::begin(const std::string& job_id) {
    const auto job = records_.job(job_id);
    if (!job || job->final()) {
        return;
    }
    announce(*job, "PROCESSING", texts_for("PROCESSING", job->file_name).message);
    // While retries_left is above 0 an attempt goes to retry, which comes back here after another
    // delay; the file is read only once the count has run out.
    if (job->retries_left > 0) {
        later(step_delay(), [this, job_id] { retry(job_id); });
    } else {
        later(step_delay(), [this, job_id] { process(job_id); });
    }
}

void Ingestion::retry(const std::string& job_id) {
    const auto job = records_.job(job_id);
    // use_retry stands last so that a missing or finished job does not spend a retry. When it
    // answers false the chain stops here.
    if (!job || job->final() || !records_.use_retry(job_id)) {
        return;
    }
    announce(*job, "RETRYING", texts_for("RETRYING", job->file_name).message);
    later(step_delay(), [this, job_id] { begin(job_id); });
}

void Ingestion::fail(const JobRecord& job, const std::string& message) {
    announce(job, "FAILED", message);
}

// Reads the stored file into tables and checks them against the tenant's limits. None means the
// job has already been failed with its reason, so callers just return. `chosen` is empty on the
// first reading and holds the user's header rows after a review.
std::optional<SheetTables> Ingestion::read_tables(const JobRecord& job, const ChosenHeaders& chosen) {
    const auto upload = records_.upload(job.tenant_id, job.upload_id);
    const auto bytes = upload ? objects_.get(upload->object_key) : std::nullopt;
    if (!bytes) {
        fail(job, failure_message(500, "storage", "No se encontró el archivo subido."));
        return std::nullopt;
    }
    const auto limits = limits_of(store_, job.tenant_id);
    // The limits are loaded at each reading, so a job resumed after a review is held to those in
    // force by then, not to those of its arrival. Here and below, a limit of 0 means that there is
    // none.
    if (limits.max_file_bytes > 0 && static_cast<std::int64_t>(bytes->size()) > limits.max_file_bytes) {
        fail(job, failure_message(422, "file_too_large",
                                  "El archivo pesa " + size_text(static_cast<std::int64_t>(bytes->size())) +
                                      " y el máximo por carga es " + size_text(limits.max_file_bytes) + "."));
        return std::nullopt;
    }
    auto grids = read_workbook_isolated(*bytes);
    if (const auto* problem = std::get_if<WorkbookProblem>(&grids)) {
        // A "storage" problem is the server's own and gets 500; other kinds blame the file and get
        // 422.
        fail(job, failure_message(problem->kind == "storage" ? 500 : 422, problem->kind, problem->detail));
        return std::nullopt;
    }
    const auto& sheets = std::get<std::vector<SheetGrid>>(grids);
    // Counted on the workbook's sheets before tables are searched for in them, so sheets without a
    // table count towards this limit too.
    if (limits.max_sheets > 0 && static_cast<std::int64_t>(sheets.size()) > limits.max_sheets) {
        fail(job, failure_message(422, "too_many_sheets",
                                  "El libro tiene " + std::to_string(sheets.size()) +
                                      " hojas y el máximo es " + std::to_string(limits.max_sheets) + "."));
        return std::nullopt;
    }
    auto read = tables_of_sheets(sheets, chosen);
    const auto& tables = read.tables;
    // Two different messages: with nothing in left_out the book has no data at all, otherwise the
    // sheets that lack a header with rows below are named.
    if (tables.empty()) {
        fail(job,
             failure_message(422, "empty_workbook",
                             read.left_out.empty()
                                 ? "El libro no tiene hojas con datos."
                                 : "El libro no tiene una tabla de datos: en " +
                                       std::string(read.left_out.size() == 1 ? "la hoja " : "las hojas ") +
                                       spanish_list(read.left_out) +
                                       " no hay un encabezado con filas de datos debajo."));
        return std::nullopt;
    }
    // Rows are those of the tables found, not of the raw sheets. The total needs its own check
    // after the loop: three sheets of 400 rows pass a limit of 500 per sheet but not one of 1000
    // for the book.
    std::int64_t total = 0;
    for (const auto& table : tables) {
        const auto rows = static_cast<std::int64_t>(table.rows.size());
        total += rows;
        if (limits.max_rows_per_sheet > 0 && rows > limits.max_rows_per_sheet) {
            fail(job, failure_message(422, "too_many_rows",
                                      "La hoja \"" + table.name + "\" tiene " + std::to_string(rows) +
                                          " filas y el máximo por hoja es " +
                                          std::to_string(limits.max_rows_per_sheet) + "."));
            return std::nullopt;
        }
    }
    if (limits.max_total_rows > 0 && total > limits.max_total_rows) {
        fail(job, failure_message(422, "too_many_rows",
                                  "El libro tiene " + std::to_string(total) + " filas y el máximo es " +
                                      std::to_string(limits.max_total_rows) + "."));
        return std::nullopt;
    }
    return read;
}

// The first reading of a file. A job in NEEDS_REVIEW is skipped because only resume may continue
// it, with the user's decision.
void Ingestion::process(const std::string& job_id) {
    const auto job = records_.job(job_id);
    if (!job || job->final() || job->status == "NEEDS_REVIEW") {
        return;
    }
    if (job->forced_failure) {
        fail(*job, *job->forced_failure);
        return;
    }
    auto read = read_tables(*job, {});
    if (!read) {
        return;
    }
    // The header question comes before all others: the header row decides the columns, so neither
    // duplicates nor missing fields can be judged until it is settled.
    if (needs_header_choice(read->tables)) {
        const auto expires = now_ms() + controls_.review_lifetime_s.load() * 1000;
        // The review is stored before it is announced, since the user would otherwise be asked to
        // decide on something that does not exist. If it cannot be stored, the job fails.
        if (!records_.set_review(job_id, header_review(read->tables), expires)) {
            fail(*job, failure_message(500, "storage", "No se pudo guardar la revisión."));
            return;
        }
        announce(*job, "NEEDS_REVIEW",
                 "Elige la fila de encabezado de " + job->file_name + " para continuar la carga.");
        return;
    }
    // The count has to be taken before the next line moves the tables away.
    const Reading reading{read->tables.size(), read->left_out};
    load_or_review(*job, std::move(read->tables), reading, {});
}

// Shared by process and by resume after a header choice. It ends in one of three ways: nothing new
// fails as a duplicate, complete sheets are committed, and sheets that lack required fields wait
// for a review. When some sheets are new and others known, the load goes on with the new ones.
void Ingestion::load_or_review(const JobRecord& job, std::vector<Table> tables, const Reading& reading,
                               const ChosenHeaders& chosen) {
    // Sheets the tenant already has are left out; an upload waiting for its review counts
    // as having them, so a second copy does not wait for a review of its own.
    auto sheets =
        sort_sheets(datasets_, job.tenant_id, std::move(tables), records_.waiting_reviews(job.tenant_id));
    if (sheets.fresh.empty()) {
        fail(job, failure_message(409, "duplicate", duplicate_detail(sheets.known)));
        return;
    }
    const auto missing = missing_required_fields(datasets_, job.tenant_id, sheets.fresh);
    if (missing.empty()) {
        commit(job, sheets, reading);
        return;
    }
    auto draft =
        draft_review(datasets_, {job.tenant_id, job.file_name, job.created_ms}, sheets.fresh, missing);
    nlohmann::json review = {
        {"options", draft.options}, {"unresolved", draft.unresolved}, {"errors", draft.errors}};
    // The review must carry all that resume needs, because the tables are not kept: the file is
    // read again after the decision, with the same headers and reduced to the same sheets.
    keep_in_review(review, sheets);
    keep_chosen_headers(review, chosen);
    const auto expires = now_ms() + controls_.review_lifetime_s.load() * 1000;
    if (!records_.set_review(job.id, review, expires)) {
        fail(job, failure_message(500, "storage", "No se pudo guardar la revisión."));
        return;
    }
    announce(job, "NEEDS_REVIEW", texts_for("NEEDS_REVIEW", job.file_name).message);
}

// Continues a job whose review was accepted. The file is read from the object store again, and the
// kind of review decides the rest: a header choice goes back through load_or_review, while
// corrections are applied and committed here.
void Ingestion::resume(const std::string& job_id) {
    const auto job = records_.job(job_id);
    if (!job || job->final() || !job->decision.is_object() || !job->decision.contains("accept")) {
        return;
    }
    std::vector<std::string> chosen;
    for (const auto& id : job->decision["accept"]) {
        chosen.push_back(id.get<std::string>());
    }
    // Worked out before the reading because the header rows determine which tables and columns the
    // file gives.
    const auto headers = chosen_headers(job->review, chosen);
    auto read = read_tables(*job, headers);
    if (!read) {
        return;
    }
    const Reading reading{read->tables.size(), read->left_out};
    if (job->review.value("headers", false)) {
        // The header is the user's now; the columns it gives are sorted and checked as
        // an upload's are.
        for (auto& table : read->tables) {
            table.header_choices.clear();
        }
        load_or_review(*job, std::move(read->tables), reading, headers);
        return;
    }
    const auto options = job->review.is_object() ? job->review.value("options", nlohmann::json::array())
                                                 : nlohmann::json::array();
    // The fingerprints are those of the sheets as read: the corrections change the rows,
    // and the same file uploaded again must still be recognised.
    auto sheets = sort_after_review(datasets_, job->tenant_id, std::move(read->tables), job->review);
    if (sheets.fresh.empty()) {
        fail(*job, failure_message(409, "duplicate", duplicate_detail(sheets.known)));
        return;
    }
    // The corrections are applied in sheets.fresh, the same tables that commit stores, and only
    // after the sorting has compared the sheets as they were read.
    if (const auto problem = apply_corrections(datasets_, job->tenant_id, sheets.fresh, options, chosen)) {
        fail(*job, failure_message(422, problem->kind, problem->detail));
        return;
    }
    commit(*job, sheets, reading);
}

// Stores the rows, looks for link suggestions among the tables just loaded, and then tells the
// user. The job enters `settling` before the transaction, because the row reads COMPLETED as soon
// as that commits.
void Ingestion::commit(const JobRecord& job, const SortedSheets& sheets, const Reading& reading) {
    // Status reads keep saying PROCESSING until the link suggestions are found too.
    {
        std::lock_guard lock(outcomes_.mutex);
        outcomes_.settling.insert(job.id);
    }
    auto outcome = store_rows_and_outcome(job, sheets, reading);
    if (outcome.status == "COMPLETED") {
        std::vector<std::string> entity_ids;
        entity_ids.reserve(outcome.loaded.size());
        for (const auto& table : outcome.loaded) {
            entity_ids.push_back(table.entity_id);
        }
        const auto found = suggestions_.discover(job.tenant_id, job.id, job.user_id, entity_ids);
        if (!found.empty()) {
            log().info("ingestion: job {} found {} link suggestion(s)", job.id, found.size());
        }
    }
    {
        // Leaves `settling` before the notification goes out; otherwise a client that asks for the
        // status on receiving the event could still read PROCESSING.
        std::lock_guard lock(outcomes_.mutex);
        outcomes_.settling.erase(job.id);
    }
    // A recorded outcome, completed or duplicate, only needs its notification. An unrecorded one
    // was rolled back, so fail makes a separate attempt to write FAILED.
    if (outcome.recorded) {
        notify(job, outcome.status, outcome.message);
    } else {
        fail(job, outcome.message);
    }
}

Ingestion::StoredOutcome Ingestion::store_rows_and_outcome(const JobRecord& job, const SortedSheets& sheets,
                                                           const Reading& reading) {
    // Declared before the transaction so that it is destroyed after it: the store stays locked
    // until the transaction has ended, on every way out.
    auto lock = store_.lock();
    Transaction transaction(store_);
    Result<std::vector<LoadedTable>> outcome =
        transaction.began() ? datasets_.load_locked(job.tenant_id, job.id, sheets.fresh, sheets.fingerprints)
                            : Failure{"ingestion: cannot begin: " + store_.last_error()};
    StoredOutcome stored;
    if (outcome) {
        // Another job may have loaded the same content since the sheets were sorted.
        auto known = sheets.known;
        std::vector<Table> loaded_tables;
        // The results are matched to the sheets by position: entry i tells what became of
        // sheets.fresh[i], either loaded now or found in an earlier load.
        for (std::size_t i = 0; i < outcome->size(); ++i) {
            const auto& table = (*outcome)[i];
            if (table.earlier) {
                known.push_back({sheets.fresh[i].name, table.earlier->entity_name, table.earlier->rows,
                                 table.earlier->loaded_ms, false});
            } else {
                stored.loaded.push_back(table);
                loaded_tables.push_back(sheets.fresh[i]);
            }
        }
        // Finding only duplicates is a valid outcome, not a storage error: FAILED is written and
        // committed below like a success.
        if (stored.loaded.empty()) {
            stored.status = "FAILED";
            stored.message = failure_message(409, "duplicate", duplicate_detail(known));
        } else {
            std::string note = table_finding_note(loaded_tables, reading.tables, reading.left_out);
            const auto skipped = skipped_sheets_note(known);
            // The space goes in only when both notes have text, so a single note gets no stray
            // blank.
            note += (note.empty() || skipped.empty() ? "" : " ") + skipped;
            stored.status = "COMPLETED";
            stored.message = completed_message(stored.loaded) + (note.empty() ? "" : " " + note);
        }
        // The rows and the job's outcome commit together: a stop at any moment leaves
        // both or neither.
        stored.recorded =
            records_.set_status_locked(job.id, stored.status, stored.message, true) && transaction.commit();
        if (!stored.recorded) {
            outcome = Failure{"ingestion: cannot record the outcome: " + store_.last_error()};
        }
    }
    if (!outcome) {
        // The code itself is gone by now (finalizing the statements that worked reset
        // it), but every failure carries SQLite's own text for it.
        const bool no_space = outcome.error().ends_with(sqlite3_errstr(SQLITE_FULL));
        log().error("ingestion: job {}: {}", job.id, outcome.error());
        // Rolling back gives the pages the rows took back to the database, so the
        // failure and later small writes (a sign-in's session) fit in them.
        transaction.rollback();
        // Starts from a blank outcome so that tables listed before the rollback are not reported
        // as loaded.
        stored = StoredOutcome{};
        stored.status = "FAILED";
        stored.message =
            no_space ? failure_message(507, "storage",
                                       "No hay espacio en disco para guardar los datos; libera espacio y "
                                       "vuelve a cargar el archivo.")
                     : failure_message(500, "storage", "No se pudieron guardar los datos.");
    }
    return stored;
}

// Completes a job whose rows were committed before a restart. The message is rebuilt from the
// recorded loads alone, so it does not mention sheets that were left out.
void Ingestion::finish_loaded(const std::string& job_id) {
    const auto job = records_.job(job_id);
    const auto loaded = datasets_.loads_of_job(job_id);
    if (!job || job->final() || loaded.empty()) {
        return;
    }
    log().info("ingestion: job {} had loaded its rows before the restart", job_id);
    announce(*job, "COMPLETED", completed_message(loaded));
}

// Combines the job's row with what `outcomes_` holds in memory. The upload is looked up within the
// user's tenant, so an id of another tenant answers 404 like an unknown one.
Result<nlohmann::json, ApiError> Ingestion::upload_status(const AuthUser& user,
                                                          const std::string& upload_id) {
    const auto upload = records_.upload(user.tenant_id, upload_id);
    if (!upload) {
        return ApiError::not_found("Carga no encontrada");
    }
    auto job = records_.job_of_upload(upload->id);
    if (!job) {
        // Presigned but the object has not arrived yet.
        return nlohmann::json{{"status", "PENDING"}};
    }
    // The read that finds the review lapsed answers with the failure it has just recorded.
    if (job->status == "NEEDS_REVIEW" && expire_if_due(*job)) {
        job = records_.job_of_upload(upload->id);
        if (!job) {
            return ApiError::not_found("Carga no encontrada");
        }
    }
    nlohmann::json body = {{"status", job->status}, {"jobId", job->id}};
    if (job->message) {
        body["message"] = *job->message;
    }
    // The two corrections exclude each other. A failure that could not be recorded matters only
    // while the row is not final; `settling` matters only once it is, as when the row says
    // COMPLETED but suggestions are still being searched and the answer stays PROCESSING.
    if (!job->final()) {
        std::lock_guard lock(outcomes_.mutex);
        if (const auto failed = outcomes_.unrecorded_failures.find(job->id);
            failed != outcomes_.unrecorded_failures.end()) {
            body["status"] = "FAILED";
            body["message"] = failed->second;
        }
    } else if (std::lock_guard lock(outcomes_.mutex); outcomes_.settling.contains(job->id)) {
        body["status"] = "PROCESSING";
        body["message"] = texts_for("PROCESSING", job->file_name).message;
    }
    return body;
}

}  // namespace devserver
