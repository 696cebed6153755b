/*
 * Wraps SQLite: Store holds the connection and creates the schema when it opens, and Statement
 * carries one prepared query through bind, step and column reads. A failed prepare or bind is not
 * reported on the spot but sets failed_, after which step() yields no rows and run() returns
 * false, so a caller can chain the binds and test once at the end. Parameters count from 1 and
 * columns from 0, and columns may be read only after step() has returned true.
 */
#include "devserver/storage/store.h"

namespace devserver {

Statement::Statement(sqlite3* db, std::string_view sql) {
    sqlite3_stmt* raw = nullptr;
    // The length is passed because a string_view need not end in a NUL. One statement is compiled;
    // with a null tail pointer, text after it is ignored.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        failed_ = true;
    }
    stmt_.reset(raw);
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go away
    // before step() runs.
    if (stmt_ && sqlite3_bind_text(stmt_.get(), index, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
    if (stmt_ && sqlite3_bind_int64(stmt_.get(), index, number) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t /*null*/) {
    if (stmt_ && sqlite3_bind_null(stmt_.get(), index) != SQLITE_OK) {
        failed_ = true;
    }
    return *this;
}

// An empty optional becomes SQL NULL, while a present but empty string stays an empty text.
Statement& Statement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind(index, std::nullopt);
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& number) {
    return number ? bind(index, *number) : bind(index, std::nullopt);
}

// SQLite keeps bound values across a reset, so they are cleared too; a parameter left unbound on
// the next run is then NULL instead of the old value. failed_ is left as it is, so an earlier
// error still stops later steps.
void Statement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_.get());
        sqlite3_clear_bindings(stmt_.get());
    }
}

// False means either the end of the rows or a failure; only failed_, which run() reports, tells
// them apart.
bool Statement::step() {
    if (!stmt_ || failed_) {
        failed_ = true;
        return false;
    }
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        failed_ = true;
    }
    return false;
}

// Steps to the end and discards any rows; a plain INSERT finishes on its first step, without
// entering the loop body.
bool Statement::run() {
    while (step()) {
    }
    return !failed_;
}

std::string Statement::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_.get(), column);
    if (p == nullptr) {
        return {};
    }
    // The byte count is asked for after the text, since sqlite3_column_text may convert the value
    // and change its length. Using it keeps embedded NULs.
    return {reinterpret_cast<const char*>(p),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_.get(), column))};
}

std::optional<std::string> Statement::optional_text(int column) const {
    // The type is read before the value, because a conversion by sqlite3_column_text leaves the
    // reported type undefined.
    if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return text(column);
}

// SQLite gives 0 for NULL, so optional_integer() checks the type first to tell an absent value
// from a stored 0.
std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_.get(), column);
}

std::optional<std::int64_t> Statement::optional_integer(int column) const {
    if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return integer(column);
}

nlohmann::json Statement::json(int column) const {
    if (sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL) {
        return nullptr;
    }
    // With exceptions off, malformed text parses to a discarded value; that becomes JSON null, the
    // same result as for SQL NULL.
    auto parsed = nlohmann::json::parse(text(column), nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

Result<std::unique_ptr<Store>> Store::open(const std::string& path) {
    sqlite3* raw = nullptr;
    // FULLMUTEX serializes the calls on this connection so that threads may share it; it does not
    // hold a sequence of calls together.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Wrapped before rc is checked: SQLite normally hands back a handle even when opening fails,
    // and last_error() reads the reason from it.
    std::unique_ptr<Store> store(new Store(raw));
    if (rc != SQLITE_OK) {
        return Failure{"store: cannot open " + path + ": " + store->last_error()};
    }
    // Set before migrate(), so that creating the schema also waits up to 5 seconds for a lock held
    // by another connection.
    sqlite3_busy_timeout(raw, 5000);
    if (auto migrated = store->migrate(); !migrated) {
        return Failure{migrated.error()};
    }
    return store;
}

bool Store::exec(const char* sql) {
    return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Store::last_error() const {
    return db_ ? sqlite3_errmsg(db_.get()) : "out of memory";
}

// Runs at each open. IF NOT EXISTS leaves present tables as they are, so a column added to this
// text does not reach a database that already has the table. foreign_keys is a per-connection
// setting, normally off in SQLite; without it neither REFERENCES nor ON DELETE CASCADE would take
// effect.
Status Store::migrate() {
    // Times are milliseconds since the epoch; texts are formatted on the way out.
    static const char* const schema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS tenants (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  user_name TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  role TEXT NOT NULL,
  permissions TEXT NOT NULL DEFAULT '[]',
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  token_hash TEXT NOT NULL UNIQUE,
  code_hash TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS notifications (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  user_id TEXT REFERENCES users(id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  status TEXT NOT NULL,
  title TEXT NOT NULL,
  message TEXT,
  resource_id TEXT NOT NULL,
  actor_user_id TEXT NOT NULL,
  payload TEXT NOT NULL DEFAULT '{}',
  started_ms INTEGER,
  finished_ms INTEGER,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS notifications_by_time ON notifications (tenant_id, updated_ms);
CREATE TABLE IF NOT EXISTS notification_reads (
  notification_id TEXT NOT NULL REFERENCES notifications(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  PRIMARY KEY (notification_id, user_id)
);
CREATE TABLE IF NOT EXISTS uploads (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  declared_size INTEGER NOT NULL,
  object_key TEXT NOT NULL UNIQUE,
  expires_ms INTEGER NOT NULL,
  received_ms INTEGER,
  size INTEGER,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS ingestion_jobs (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  upload_id TEXT NOT NULL UNIQUE REFERENCES uploads(id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  file_name TEXT NOT NULL,
  status TEXT NOT NULL,
  message TEXT,
  retries_left INTEGER NOT NULL DEFAULT 0,
  forced_failure TEXT,
  review TEXT,
  review_expires_ms INTEGER,
  decision TEXT,
  created_ms INTEGER NOT NULL,
  finished_ms INTEGER,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ingestion_jobs_by_status ON ingestion_jobs (tenant_id, status);
CREATE TABLE IF NOT EXISTS dataset_entities (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL,
  UNIQUE (tenant_id, name_key)
);
CREATE TABLE IF NOT EXISTS dataset_fields (
  entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  kind TEXT NOT NULL,
  PRIMARY KEY (entity_id, position)
);
CREATE TABLE IF NOT EXISTS dataset_loads (
  id TEXT PRIMARY KEY,
  entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  job_id TEXT NOT NULL,
  fields TEXT NOT NULL,
  row_count INTEGER NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS dataset_fingerprints (
  load_id TEXT PRIMARY KEY REFERENCES dataset_loads(id) ON DELETE CASCADE,
  entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  fingerprint TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS dataset_fingerprints_by_content ON dataset_fingerprints (entity_id, fingerprint);
CREATE TABLE IF NOT EXISTS dataset_rows (
  id INTEGER PRIMARY KEY,
  entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  load_id TEXT NOT NULL REFERENCES dataset_loads(id) ON DELETE CASCADE,
  data TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS dataset_rows_by_entity ON dataset_rows (entity_id, id);
CREATE TABLE IF NOT EXISTS dataset_links (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  source_entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  source_field TEXT NOT NULL,
  target_entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  target_field TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS link_suggestions (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL REFERENCES tenants(id),
  job_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  source_entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  source_field TEXT NOT NULL,
  target_entity_id TEXT NOT NULL REFERENCES dataset_entities(id) ON DELETE CASCADE,
  target_field TEXT NOT NULL,
  status TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  decided_ms INTEGER,
  decided_by TEXT
);
)sql";
    if (!exec(schema)) {
        return Failure{"store: cannot create the schema: " + last_error()};
    }
    return success();
}

// An absent key and a failed query both come back as nullopt.
std::optional<std::string> Store::setting(const std::string& key) {
    auto stmt = prepare("SELECT value FROM settings WHERE key = ?");
    stmt.bind(1, key);
    if (stmt.step()) {
        return stmt.text(0);
    }
    return std::nullopt;
}

bool Store::set_setting(const std::string& key, const std::string& value) {
    // One statement covers insert and update: with "a" stored as "1", setting "a" to "2" hits the
    // primary key conflict and rewrites the same row, excluded.value being the "2" that could not
    // be inserted.
    auto stmt = prepare(
        "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value");
    stmt.bind(1, key).bind(2, value);
    return stmt.run();
}

}  // namespace devserver
