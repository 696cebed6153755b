/*
 * Keeps schema records in one SQL table, with the definition and layout stored as JSON text. Every
 * public method takes the store's lock for its whole database work, so a read, the decision based
 * on it and the write that follows act as one step among users of that lock. Lookups and changes
 * match on tenant as well as id, which makes another tenant's schema look the same as a missing
 * one. Updating and claiming both refuse a schema that is already generated, while set_status
 * writes whatever status it is given.
 */
#include "devserver/schemas/schemas.h"

#include <stdexcept>

#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"

namespace devserver {

namespace {

// Runs each time a Schemas is constructed, hence IF NOT EXISTS. An existing table is left as it
// is, so a column added here does not reach a database that already has the table.
constexpr const char* kCreateTable = R"sql(
CREATE TABLE IF NOT EXISTS schemas (
  id TEXT PRIMARY KEY,
  tenant_id TEXT NOT NULL,
  name TEXT NOT NULL,
  status TEXT NOT NULL,
  definition TEXT NOT NULL,
  layout TEXT,
  created_by TEXT NOT NULL,
  created_ms INTEGER NOT NULL,
  updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS schemas_by_tenant ON schemas(tenant_id, created_ms);
)sql";

// The order is a contract: read_record reads by position from 0 and create binds by position from
// 1, so definition is column 4 there and parameter 5 here. A change to this list must be made in
// all three places.
constexpr const char* kColumns =
    "id, tenant_id, name, status, definition, layout, created_by, created_ms, updated_ms";

SchemaRecord read_record(const Statement& row) {
    SchemaRecord record;
    record.id = row.text(0);
    record.tenant_id = row.text(1);
    record.name = row.text(2);
    record.status = row.text(3);
    record.definition = row.json(4);
    record.layout = row.json(5);
    record.created_by = row.text(6);
    record.created_ms = row.integer(7);
    record.updated_ms = row.integer(8);
    return record;
}

// A null layout becomes an empty optional for the nullable column, rather than the JSON text
// "null".
std::optional<std::string> layout_text(const nlohmann::json& layout) {
    if (layout.is_null()) {
        return std::nullopt;
    }
    return layout.dump();
}

}  // namespace

// Leaves out the tenant, the creator and both times, so clients do not receive them.
nlohmann::json SchemaRecord::to_json() const {
    return {{"id", id}, {"name", name}, {"status", status}, {"definition", definition}, {"layout", layout}};
}

Schemas::Schemas(Store& store) : store_(store) {
    auto lock = store_.lock();
    if (!store_.exec(kCreateTable)) {
        throw std::runtime_error("cannot create the schemas table: " + store_.last_error());
    }
}

SchemaRecord Schemas::create(const std::string& tenant_id, const std::string& user_id,
                             const SchemaInput& input) {
    SchemaRecord record;
    record.id = crypto::uuid4();
    record.tenant_id = tenant_id;
    record.name = input.name;
    record.status = kSchemaDraft;
    record.definition = input.definition;
    record.layout = input.layout;
    record.created_by = user_id;
    record.created_ms = now_ms();
    // Copied rather than read from the clock again, so a new record has equal times.
    record.updated_ms = record.created_ms;

    auto lock = store_.lock();
    auto insert = store_.prepare(std::string("INSERT INTO schemas (") + kColumns +
                                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, record.id).bind(2, record.tenant_id).bind(3, record.name).bind(4, record.status);
    insert.bind(5, record.definition.dump()).bind(6, layout_text(record.layout)).bind(7, record.created_by);
    insert.bind(8, record.created_ms).bind(9, record.updated_ms);
    if (!insert.run()) {
        throw std::runtime_error("cannot store a schema: " + store_.last_error());
    }
    return record;
}

Schemas::Update Schemas::update(const std::string& tenant_id, const std::string& id,
                                const SchemaInput& input) {
    auto lock = store_.lock();
    auto record = find_locked(tenant_id, id);
    if (!record) {
        return {UpdateOutcome::NotFound, std::nullopt};
    }
    // The lock taken above is still held, so claim_generation cannot mark the schema between this
    // test and the write.
    if (record->status == kSchemaGenerated) {
        return {UpdateOutcome::Generated, std::nullopt};
    }
    // Only these four fields change; id, status, creator and creation time keep their stored
    // values, and the record returned matches the row written.
    record->name = input.name;
    record->definition = input.definition;
    record->layout = input.layout;
    record->updated_ms = now_ms();
    auto write = store_.prepare(
        "UPDATE schemas SET name = ?, definition = ?, layout = ?, updated_ms = ? WHERE id = ? AND tenant_id "
        "= ?");
    write.bind(1, record->name).bind(2, record->definition.dump()).bind(3, layout_text(record->layout));
    write.bind(4, record->updated_ms).bind(5, id).bind(6, tenant_id);
    if (!write.run()) {
        throw std::runtime_error("cannot update a schema: " + store_.last_error());
    }
    return {UpdateOutcome::Updated, std::move(record)};
}

std::vector<SchemaRecord> Schemas::list(const std::string& tenant_id) {
    auto lock = store_.lock();
    // The rowid breaks ties between schemas created in the same millisecond, keeping the order
    // stable from one listing to the next.
    auto query = store_.prepare(std::string("SELECT ") + kColumns +
                                " FROM schemas WHERE tenant_id = ? ORDER BY created_ms, rowid");
    query.bind(1, tenant_id);
    return query.all(read_record);
}

std::optional<SchemaRecord> Schemas::find(const std::string& tenant_id, const std::string& id) {
    auto lock = store_.lock();
    return find_locked(tenant_id, id);
}

// The caller must already hold the store's lock; this method does not take it, which lets update
// and claim_generation look up and write under a single lock.
std::optional<SchemaRecord> Schemas::find_locked(const std::string& tenant_id, const std::string& id) {
    auto query =
        store_.prepare(std::string("SELECT ") + kColumns + " FROM schemas WHERE id = ? AND tenant_id = ?");
    query.bind(1, id).bind(2, tenant_id);
    return query.first(read_record);
}

bool Schemas::set_status(const std::string& tenant_id, const std::string& id, const std::string& status) {
    auto lock = store_.lock();
    auto write =
        store_.prepare("UPDATE schemas SET status = ?, updated_ms = ? WHERE id = ? AND tenant_id = ?");
    write.bind(1, status).bind(2, now_ms()).bind(3, id).bind(4, tenant_id);
    // An UPDATE that matches no row still runs successfully, so the count of changed rows is what
    // tells an unknown id apart. It is read under the same lock, before another statement can
    // replace it.
    return write.run() && store_.changes() > 0;
}

Schemas::Claim Schemas::claim_generation(const std::string& tenant_id, const std::string& id) {
    auto lock = store_.lock();
    auto record = find_locked(tenant_id, id);
    if (!record) {
        return {ClaimOutcome::NotFound, std::nullopt};
    }
    // Any status other than kSchemaGenerated can be claimed. Of two racing requests, the second
    // waits for the lock, then reads the new status and stops here.
    if (record->status == kSchemaGenerated) {
        return {ClaimOutcome::Generated, std::nullopt};
    }
    auto write =
        store_.prepare("UPDATE schemas SET status = ?, updated_ms = ? WHERE id = ? AND tenant_id = ?");
    write.bind(1, kSchemaGenerated).bind(2, now_ms()).bind(3, id).bind(4, tenant_id);
    if (!write.run()) {
        throw std::runtime_error("cannot mark a schema generated: " + store_.last_error());
    }
    // The record was read before the write and is not refreshed, so it still carries the earlier
    // status and updated_ms.
    return {ClaimOutcome::Claimed, std::move(record)};
}

}  // namespace devserver
