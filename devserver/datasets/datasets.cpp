/*
 * Stores each tenant's tables in SQLite as entities with ordered fields, rows kept as JSON
 * objects, a record of every load, and links between fields. Names are matched by folded keys,
 * while rows are stored under the entity's own spelling, so a caller's field name goes through
 * field_named before it is used to read a row. Loading and defining run under the store's lock and
 * inside one transaction, which is committed only when every step has succeeded. Methods ending in
 * _locked take no lock themselves: the caller must already hold it. Loads also keep a fingerprint
 * of their content, by which the same table sent again is recognised and skipped.
 */
#include "devserver/datasets/datasets.h"

#include <charconv>
#include <set>
#include <utility>
#include <vector>

#include "devserver/common/crypto.h"
#include "devserver/common/time_text.h"
#include "devserver/datasets/entity_names.h"
#include "devserver/storage/transaction.h"

namespace devserver {

namespace {

// A field's kind after one more load. A column without values says nothing, so the old kind stays;
// two different kinds meet in "text": number and then boolean gives "text". From "text" there is
// no way back, not even for a field whose first load held nulls alone, as kind_of_values calls
// that "text" too.
std::string merged_kind(const std::string& before, const std::string& now, bool now_has_values) {
    if (!now_has_values || before == now) {
        return before;
    }
    return "text";
}

}  // namespace

// Compares folded keys but returns the stored spelling, which is the key the rows' JSON uses. The
// first field in order wins if two fold alike.
std::optional<std::string> DatasetEntity::field_named(std::string_view wanted) const {
    const auto key = field_key(wanted);
    for (const auto& field : fields) {
        if (field_key(field.name) == key) {
            return field.name;
        }
    }
    return std::nullopt;
}

// Nulls are passed over: 1, null, 2.5 is "number", while 1, true is "text" because neither flag
// survives. Whole and decimal numbers count as the same kind.
std::string kind_of_values(const std::vector<nlohmann::json>& values) {
    bool numbers = true;
    bool booleans = true;
    bool any = false;
    for (const auto& value : values) {
        if (value.is_null()) {
            continue;
        }
        any = true;
        numbers = numbers && value.is_number();
        booleans = booleans && value.is_boolean();
    }
    // With no value seen both flags are still true, and an empty column would otherwise come out
    // as "number".
    if (!any) {
        return "text";
    }
    return numbers ? "number" : booleans ? "boolean" : "text";
}

Datasets::Datasets(Store& store) : store_(store) {
    // Keys once folded case and spacing only; a data folder written then would no longer
    // find "Categorías" by "categorias". Two entities that now fold alike keep their old
    // keys (the pair stays unique) and are found by their exact names as before.
    auto lock = store_.lock();
    std::vector<std::pair<std::string, std::string>> stale;  // id, new key
    auto stmt = store_.prepare("SELECT id, name, name_key FROM dataset_entities");
    while (stmt.step()) {
        auto key = entity_key(stmt.text(1));
        // Only rows whose key differs are collected, so a start that finds every key current
        // writes nothing.
        if (key != stmt.text(2)) {
            stale.emplace_back(stmt.text(0), std::move(key));
        }
    }
    // The updates wait until the SELECT has been read to its end, so the table is not changed
    // while it is being walked.
    for (const auto& [id, key] : stale) {
        // OR IGNORE skips a row whose new key would break a uniqueness rule and lets the others go
        // on.
        auto update = store_.prepare("UPDATE OR IGNORE dataset_entities SET name_key = ? WHERE id = ?");
        update.bind(1, key).bind(2, id);
        update.run();
    }
}

// Builds a whole entity: its own row, its row count and its fields. The caller must hold the lock.
// `column` is pasted into the SQL, since a column name cannot be bound, so it must be a fixed name
// from the code, such as "id" or "name_key"; the value itself is bound.
std::optional<DatasetEntity> Datasets::find_where_locked(const std::string& tenant_id, const char* column,
                                                         const std::string& value) {
    // The count is the sum of what the loads recorded, so no rows are scanned. An entity that was
    // defined but not yet loaded has no loads, and coalesce turns that empty sum into 0.
    auto stmt = store_.prepare(std::string("SELECT e.id, e.name, e.created_ms, e.updated_ms, "
                                           "(SELECT coalesce(sum(l.row_count), 0) FROM dataset_loads l "
                                           "WHERE l.entity_id = e.id) "
                                           "FROM dataset_entities e WHERE e.tenant_id = ? AND e.") +
                               column + " = ?");
    stmt.bind(1, tenant_id).bind(2, value);
    if (!stmt.step()) {
        return std::nullopt;
    }
    DatasetEntity entity;
    entity.id = stmt.text(0);
    entity.tenant_id = tenant_id;
    entity.name = stmt.text(1);
    entity.created_ms = stmt.integer(2);
    entity.updated_ms = stmt.integer(3);
    entity.row_count = stmt.integer(4);
    auto fields =
        store_.prepare("SELECT name, kind FROM dataset_fields WHERE entity_id = ? ORDER BY position");
    fields.bind(1, entity.id);
    // Read by position, so the vector's order is the order in which the fields were added. New
    // fields take their position from the vector's size, which relies on it being complete.
    while (fields.step()) {
        entity.fields.push_back({fields.text(0), fields.text(1)});
    }
    return entity;
}

// Gathers the ids first and then builds each entity, all under one lock so that the list cannot
// change in between. Entities created by the same load share a timestamp, and their names then
// decide the order.
std::vector<DatasetEntity> Datasets::entities(const std::string& tenant_id) {
    std::vector<std::string> ids;
    auto lock = store_.lock();
    auto stmt =
        store_.prepare("SELECT id FROM dataset_entities WHERE tenant_id = ? ORDER BY created_ms, name");
    stmt.bind(1, tenant_id);
    while (stmt.step()) {
        ids.push_back(stmt.text(0));
    }
    std::vector<DatasetEntity> out;
    for (const auto& id : ids) {
        if (auto entity = find_where_locked(tenant_id, "id", id)) {
            out.push_back(std::move(*entity));
        }
    }
    return out;
}

std::optional<DatasetEntity> Datasets::find(const std::string& tenant_id, std::string_view name) {
    auto lock = store_.lock();
    return find_where_locked(tenant_id, "name_key", entity_key(name));
}

std::optional<DatasetEntity> Datasets::find_by_id(const std::string& tenant_id,
                                                  const std::string& entity_id) {
    auto lock = store_.lock();
    return find_where_locked(tenant_id, "id", entity_id);
}

// The fields that every load of the entity brought, found by intersecting the loads' field lists:
// loads with a, b, c and a, c leave a, c. A column counts as brought even when its values were all
// null. An entity without loads has none.
std::vector<std::string> Datasets::required_fields(const DatasetEntity& entity) {
    auto lock = store_.lock();
    auto stmt = store_.prepare("SELECT fields FROM dataset_loads WHERE entity_id = ? ORDER BY created_ms");
    stmt.bind(1, entity.id);
    // Empty until the first load is read, which sets the starting set. Starting from an empty set
    // would make every intersection empty.
    std::optional<std::set<std::string>> common;
    while (stmt.step()) {
        std::set<std::string> keys;
        const auto fields = stmt.json(0);
        // A stored list that is not an array counts as no fields, which empties the result.
        if (fields.is_array()) {
            for (const auto& field : fields) {
                if (field.is_string()) {
                    keys.insert(field_key(field.get<std::string>()));
                }
            }
        }
        if (!common) {
            common = std::move(keys);
        } else {
            std::erase_if(*common, [&](const std::string& key) { return keys.count(key) == 0; });
        }
    }
    std::vector<std::string> required;
    if (!common) {
        return required;
    }
    // Walks the entity's fields and not the set, so the result has the stored spelling and the
    // entity's field order instead of sorted keys.
    for (const auto& field : entity.fields) {
        if (common->count(field_key(field.name)) > 0) {
            required.push_back(field.name);
        }
    }
    return required;
}

// Rows come in id order, the same order that columns uses, so the same index means the same row in
// both.
std::vector<nlohmann::json> Datasets::rows(const DatasetEntity& entity, std::optional<std::size_t> limit) {
    auto lock = store_.lock();
    auto stmt = store_.prepare("SELECT data FROM dataset_rows WHERE entity_id = ? ORDER BY id LIMIT ?");
    // SQLite reads a negative LIMIT as no limit.
    stmt.bind(1, entity.id).bind(2, limit ? static_cast<std::int64_t>(*limit) : std::int64_t{-1});
    return stmt.all([](const Statement& row) {
        auto data = row.json(0);
        // Data that is not an object becomes an empty one, so callers can look up keys without
        // checking first.
        return data.is_object() ? data : nlohmann::json::object();
    });
}

// Gives one value per stored row, null where the row lacks the field, so positions match those of
// rows. An unknown field gives nulls for the full length, not an empty list.
std::vector<nlohmann::json> Datasets::column(const DatasetEntity& entity, std::string_view field) {
    const auto name = entity.field_named(field);
    std::vector<nlohmann::json> values;
    for (auto& row : rows(entity)) {
        if (name && row.contains(*name)) {
            values.push_back(std::move(row[*name]));
        } else {
            values.emplace_back();
        }
    }
    return values;
}

namespace {

// A value as SQLite's `->` writes it (JSON text), without a full JSON parse for the
// plain cases that make up nearly every cell.
nlohmann::json json_from_text(const std::optional<std::string>& text) {
    // No text at all, as when the row lacks the key, and a JSON null both become null.
    if (!text || text->empty() || *text == "null") {
        return nullptr;
    }
    const auto& t = *text;
    if (t == "true" || t == "false") {
        return t == "true";
    }
    // Without a backslash the text between the quotes is the string itself; escaped strings go on
    // to the full parser. The size test is for a lone quote, which would be both first and last
    // character.
    if (t.front() == '"' && t.back() == '"' && t.size() >= 2 && t.find('\\') == std::string::npos) {
        return t.substr(1, t.size() - 2);
    }
    // Keeps whole and decimal numbers apart: 5 becomes an integer and 5.0 a double. The number
    // must use up the whole text, otherwise the value is left to the parser.
    if (t.find_first_of(".eE") == std::string::npos) {
        std::int64_t integer = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), integer);
        if (error == std::errc{} && end == t.data() + t.size()) {
            return integer;
        }
    } else {
        double number = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), number);
        if (error == std::errc{} && end == t.data() + t.size()) {
            return number;
        }
    }
    // Reached by arrays, objects, escaped strings and integers too large for 64 signed bits. With
    // exceptions turned off, text that cannot be parsed gives a discarded value instead of
    // throwing.
    return nlohmann::json::parse(t, nullptr, false);
}

}  // namespace

// Despite the shape its name suggests, the result has one inner list per row, holding the values
// in the order of `fields`. SQLite picks the wanted keys out of each row, so whole rows need not
// be parsed.
std::vector<std::vector<nlohmann::json>> Datasets::columns(const DatasetEntity& entity,
                                                           const std::vector<std::string>& fields,
                                                           std::optional<std::size_t> limit) {
    std::vector<std::string> names;
    bool quotable = true;
    for (const auto& field : fields) {
        // A name the entity does not know is kept as asked. It finds nothing in the rows but still
        // fills its place with null, so the inner lists line up with `fields`.
        names.push_back(entity.field_named(field).value_or(field));
        quotable = quotable && names.back().find_first_of("\"\\") == std::string::npos;
    }
    // This branch returns before the lock below is taken; rows takes the lock on its own.
    if (!quotable) {
        // A JSON path cannot quote these names: read whole rows instead.
        std::vector<std::vector<nlohmann::json>> out;
        for (auto& row : rows(entity, limit)) {
            std::vector<nlohmann::json> values;
            for (const auto& name : names) {
                values.push_back(row.contains(name) ? std::move(row[name]) : nlohmann::json());
            }
            out.push_back(std::move(values));
        }
        return out;
    }
    // For two fields the text becomes SELECT data -> ?1, data -> ?2 FROM dataset_rows WHERE
    // entity_id = ?3 ORDER BY id LIMIT ?4. The numbers of the last two parameters therefore depend
    // on how many names there are.
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        sql += (i > 0 ? ", data -> ?" : "data -> ?") + std::to_string(i + 1);
    }
    // Without fields the SELECT still needs something to return. Each row then gives an empty
    // list, so the number of rows is still right.
    if (names.empty()) {
        sql += "1";
    }
    const auto entity_param = static_cast<int>(names.size()) + 1;
    sql += " FROM dataset_rows WHERE entity_id = ?" + std::to_string(entity_param) + " ORDER BY id LIMIT ?" +
           std::to_string(entity_param + 1);
    auto lock = store_.lock();
    auto stmt = store_.prepare(sql);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The quotes make the whole name one key: without them a dot, as in "Precio.unit", would
        // be read as a step into a nested object.
        stmt.bind(static_cast<int>(i) + 1, "$.\"" + names[i] + "\"");
    }
    stmt.bind(entity_param, entity.id)
        .bind(entity_param + 1, limit ? static_cast<std::int64_t>(*limit) : std::int64_t{-1});
    return stmt.all([&](const Statement& row) {
        std::vector<nlohmann::json> values;
        values.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            values.push_back(json_from_text(row.optional_text(static_cast<int>(i))));
        }
        return values;
    });
}

// The first load with this content into the entity of this name, within the tenant. The same
// content under another table name is not a repeat, because the entity's key has to match too.
std::optional<EarlierLoad> Datasets::earlier_load_locked(const std::string& tenant_id,
                                                         std::string_view table_name,
                                                         const std::string& fingerprint) {
    auto stmt = store_.prepare(
        "SELECT e.name, l.row_count, l.created_ms FROM dataset_fingerprints f "
        "JOIN dataset_loads l ON l.id = f.load_id JOIN dataset_entities e ON e.id = f.entity_id "
        "WHERE e.tenant_id = ? AND e.name_key = ? AND f.fingerprint = ? ORDER BY l.created_ms LIMIT 1");
    stmt.bind(1, tenant_id).bind(2, entity_key(table_name)).bind(3, fingerprint);
    return stmt.first([](const Statement& row) {
        return EarlierLoad{row.text(0), row.integer(1), row.integer(2)};
    });
}

// Tables loaded together share a timestamp, so rowid decides their order. A table skipped as a
// repeat stored no load and does not appear here.
std::vector<LoadedTable> Datasets::loads_of_job(const std::string& job_id) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(
        "SELECT e.id, e.name, l.row_count FROM dataset_loads l JOIN dataset_entities e ON e.id = l.entity_id "
        "WHERE l.job_id = ? ORDER BY l.created_ms, l.rowid");
    stmt.bind(1, job_id);
    return stmt.all([](const Statement& row) {
        LoadedTable table;
        table.entity_id = row.text(0);
        table.entity_name = row.text(1);
        table.rows = row.integer(2);
        return table;
    });
}

// Takes the lock and asks the same question that loading asks, so a caller can learn beforehand
// whether a table would be skipped.
std::optional<EarlierLoad> Datasets::earlier_load(const std::string& tenant_id, std::string_view table_name,
                                                  const std::string& fingerprint) {
    auto lock = store_.lock();
    return earlier_load_locked(tenant_id, table_name, fingerprint);
}

// Stores one table: finds or creates its entity, fits its columns to the fields, records the load
// and then writes the rows. It stops at the first failed write and undoes nothing itself, so the
// caller must hold the lock and an open transaction that is not committed on failure.
Status Datasets::load_table_locked(const std::string& tenant_id, const std::string& job_id,
                                   const Table& table, const std::string& fingerprint, std::int64_t now,
                                   LoadedTable& out) {
    // A repeat counts as success: nothing is written, and out.earlier tells the caller which load
    // it repeats, while entity_id is left unset. An empty fingerprint skips the check and is not
    // recorded further down either.
    if (!fingerprint.empty()) {
        if (auto earlier = earlier_load_locked(tenant_id, table.name, fingerprint)) {
            // Copied before the next line moves `earlier` away.
            out.entity_name = earlier->entity_name;
            out.earlier = std::move(earlier);
            return success();
        }
    }
    auto entity = find_where_locked(tenant_id, "name_key", entity_key(table.name));
    // The first load's spelling names the entity, and later tables whose names fold to the same
    // key join it under that name.
    if (!entity) {
        DatasetEntity created;
        created.id = crypto::uuid4();
        created.tenant_id = tenant_id;
        created.name = table.name;
        auto insert = store_.prepare(
            "INSERT INTO dataset_entities (id, tenant_id, name, name_key, created_ms, updated_ms) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        insert.bind(1, created.id).bind(2, tenant_id).bind(3, table.name).bind(4, entity_key(table.name));
        insert.bind(5, now).bind(6, now);
        if (!insert.run()) {
            return Failure{"datasets: cannot create entity: " + store_.last_error()};
        }
        // The new entity has no fields yet, so the columns are added by the insert branch below.
        entity = std::move(created);
        out.created = true;
    }
    out.entity_id = entity->id;
    out.entity_name = entity->name;

    // Each column of the table lands in the entity's field of the same name, new ones
    // appended; the stored rows use the entity's spelling.
    std::vector<std::string> names;
    // The fields this load brought, in the entity's spelling; required_fields compares these lists
    // between loads.
    nlohmann::json load_fields = nlohmann::json::array();
    for (std::size_t c = 0; c < table.fields.size(); ++c) {
        std::vector<nlohmann::json> values;
        values.reserve(table.rows.size());
        bool has_values = false;
        for (const auto& row : table.rows) {
            // A row may be shorter than the header; its missing cells count as null when the kind
            // is judged.
            values.push_back(c < row.size() ? row[c] : nlohmann::json());
            has_values = has_values || !values.back().is_null();
        }
        const std::string kind = kind_of_values(values);
        // The lookup also sees fields added earlier in this loop, so a second column whose name
        // folds alike maps to the same field and no duplicate is inserted.
        if (const auto existing = entity->field_named(table.fields[c])) {
            names.push_back(*existing);
            for (auto& field : entity->fields) {
                if (field.name == *existing) {
                    const auto merged = merged_kind(field.kind, kind, has_values);
                    if (merged != field.kind) {
                        auto update = store_.prepare(
                            "UPDATE dataset_fields SET kind = ? WHERE entity_id = ? AND name = ?");
                        update.bind(1, merged).bind(2, entity->id).bind(3, field.name);
                        if (!update.run()) {
                            return Failure{"datasets: cannot update a field: " + store_.last_error()};
                        }
                        // Kept in step with the database, so that a later column of this table
                        // landing in the same field is merged with the new kind.
                        field.kind = merged;
                    }
                }
            }
        } else {
            auto insert = store_.prepare(
                "INSERT INTO dataset_fields (entity_id, position, name, kind) VALUES (?, ?, ?, ?)");
            // The next free position: with three fields at 0, 1 and 2, the new one gets 3. This
            // holds because each insert is followed by a push_back.
            insert.bind(1, entity->id).bind(2, static_cast<std::int64_t>(entity->fields.size()));
            insert.bind(3, table.fields[c]).bind(4, kind);
            if (!insert.run()) {
                return Failure{"datasets: cannot add a field: " + store_.last_error()};
            }
            entity->fields.push_back({table.fields[c], kind});
            names.push_back(table.fields[c]);
        }
        // Each pass adds exactly one name in either branch, so names[c] is the field of column c.
        // The row loop below depends on that.
        load_fields.push_back(names.back());
    }

    // The fingerprint and every row carry this id, so the load is recorded before them. Its
    // row_count is what find_where_locked adds up.
    const std::string load_id = crypto::uuid4();
    auto load = store_.prepare(
        "INSERT INTO dataset_loads (id, entity_id, job_id, fields, row_count, created_ms) VALUES (?, ?, ?, "
        "?, ?, ?)");
    load.bind(1, load_id).bind(2, entity->id).bind(3, job_id).bind(4, load_fields.dump());
    load.bind(5, static_cast<std::int64_t>(table.rows.size())).bind(6, now);
    if (!load.run()) {
        return Failure{"datasets: cannot record the load: " + store_.last_error()};
    }
    if (!fingerprint.empty()) {
        auto keep = store_.prepare(
            "INSERT INTO dataset_fingerprints (load_id, entity_id, fingerprint) VALUES (?, ?, ?)");
        keep.bind(1, load_id).bind(2, entity->id).bind(3, fingerprint);
        if (!keep.run()) {
            return Failure{"datasets: cannot record the load's content: " + store_.last_error()};
        }
    }
    auto insert = store_.prepare("INSERT INTO dataset_rows (entity_id, load_id, data) VALUES (?, ?, ?)");
    for (const auto& row : table.rows) {
        nlohmann::json data = nlohmann::json::object();
        // Bounded on both sides: a short row ends early, and cells beyond the table's columns are
        // dropped.
        for (std::size_t c = 0; c < names.size() && c < row.size(); ++c) {
            // Nulls are not stored. A missing key reads back as null in column and columns, so
            // nothing is lost, but callers of rows must expect absent keys.
            if (!row[c].is_null()) {
                data[names[c]] = row[c];
            }
        }
        // One prepared statement serves all the rows, and SQLite does not accept new bindings on a
        // statement that has run until it is reset.
        insert.reset();
        insert.bind(1, entity->id).bind(2, load_id).bind(3, data.dump());
        if (!insert.run()) {
            return Failure{"datasets: cannot store a row: " + store_.last_error()};
        }
    }
    // Reached by a table without rows too, but not by a skipped repeat, which leaves updated_ms as
    // it was.
    auto touch = store_.prepare("UPDATE dataset_entities SET updated_ms = ? WHERE id = ?");
    touch.bind(1, now).bind(2, entity->id);
    if (!touch.run()) {
        return Failure{"datasets: cannot update the entity: " + store_.last_error()};
    }
    out.rows = static_cast<std::int64_t>(table.rows.size());
    return success();
}

// All the tables are stored or none: the commit comes after the last one, and a failure returns
// without it. The transaction is declared after the lock, so it ends before the lock is released.
Result<std::vector<LoadedTable>> Datasets::load(const std::string& tenant_id, const std::string& job_id,
                                                const std::vector<Table>& tables,
                                                const std::vector<std::string>& fingerprints) {
    auto lock = store_.lock();
    Transaction transaction(store_);
    if (!transaction.began()) {
        return Failure{"datasets: cannot begin: " + store_.last_error()};
    }
    auto loaded = load_locked(tenant_id, job_id, tables, fingerprints);
    if (loaded && !transaction.commit()) {
        return Failure{"datasets: cannot commit: " + store_.last_error()};
    }
    return loaded;
}

// Does the work of load without a lock or transaction of its own, for callers that already hold
// both and want the load to succeed or fail with their other writes.
Result<std::vector<LoadedTable>> Datasets::load_locked(const std::string& tenant_id,
                                                       const std::string& job_id,
                                                       const std::vector<Table>& tables,
                                                       const std::vector<std::string>& fingerprints) {
    // One time for the whole batch, so its entities and loads carry the same timestamp.
    const auto now = now_ms();
    std::vector<LoadedTable> loaded;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        LoadedTable out;
        // Fingerprints pair with tables by index. A shorter list leaves the remaining tables with
        // an empty fingerprint, which turns off the repeat check for them.
        const std::string fingerprint = i < fingerprints.size() ? fingerprints[i] : std::string();
        if (auto done = load_table_locked(tenant_id, job_id, tables[i], fingerprint, now, out); !done) {
            return Failure{done.error()};
        }
        loaded.push_back(std::move(out));
    }
    return loaded;
}

// Makes sure an entity exists with at least the wanted fields. It only adds: present fields keep
// their spelling and kind even if the definition differs, so defining the same thing twice changes
// nothing. The caller holds the lock and the transaction.
Result<DatasetEntity> Datasets::define_entity_locked(const std::string& tenant_id,
                                                     const EntityDefinition& wanted, std::int64_t now) {
    auto entity = find_where_locked(tenant_id, "name_key", entity_key(wanted.name));
    if (!entity) {
        DatasetEntity created;
        created.id = crypto::uuid4();
        created.tenant_id = tenant_id;
        created.name = wanted.name;
        created.created_ms = now;
        created.updated_ms = now;
        auto insert = store_.prepare(
            "INSERT INTO dataset_entities (id, tenant_id, name, name_key, created_ms, updated_ms) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        insert.bind(1, created.id).bind(2, tenant_id).bind(3, wanted.name).bind(4, entity_key(wanted.name));
        insert.bind(5, now).bind(6, now);
        if (!insert.run()) {
            return Failure{"datasets: cannot create entity: " + store_.last_error()};
        }
        entity = std::move(created);
    }
    for (const auto& field : wanted.fields) {
        // Checked against the growing list, so a field that the definition names twice is inserted
        // once.
        if (entity->field_named(field.name)) {
            continue;
        }
        auto insert = store_.prepare(
            "INSERT INTO dataset_fields (entity_id, position, name, kind) VALUES (?, ?, ?, ?)");
        insert.bind(1, entity->id).bind(2, static_cast<std::int64_t>(entity->fields.size()));
        // The kind comes from the definition here, since there are no values to judge it by; a
        // later load may still merge it into "text".
        insert.bind(3, field.name).bind(4, field.kind);
        if (!insert.run()) {
            return Failure{"datasets: cannot add a field: " + store_.last_error()};
        }
        entity->fields.push_back(field);
    }
    return *entity;
}

// Entities are defined before links, so that a link can join two entities from the same call.
// Everything is committed together, and a failed write leaves all of it uncommitted.
Result<std::vector<DatasetEntity>> Datasets::define(const std::string& tenant_id,
                                                    const std::vector<EntityDefinition>& entities,
                                                    const std::vector<LinkDefinition>& links) {
    auto lock = store_.lock();
    Transaction transaction(store_);
    if (!transaction.began()) {
        return Failure{"datasets: cannot begin: " + store_.last_error()};
    }
    const auto now = now_ms();
    std::vector<DatasetEntity> defined;
    for (const auto& wanted : entities) {
        auto entity = define_entity_locked(tenant_id, wanted, now);
        if (!entity) {
            return Failure{entity.error()};
        }
        defined.push_back(std::move(*entity));
    }
    auto existing = store_.prepare(
        "SELECT count(*) FROM dataset_links WHERE tenant_id = ? AND source_entity_id = ? AND source_field = "
        "? "
        "AND target_entity_id = ? AND target_field = ?");
    for (const auto& wanted : links) {
        const auto source = find_where_locked(tenant_id, "name_key", entity_key(wanted.source_entity));
        const auto target = find_where_locked(tenant_id, "name_key", entity_key(wanted.target_entity));
        const auto source_field = source ? source->field_named(wanted.source_field) : std::nullopt;
        const auto target_field = target ? target->field_named(wanted.target_field) : std::nullopt;
        // A link naming an unknown entity or field is passed over without an error. A field is
        // found only if its entity was, so this one test also covers the use of source and target
        // below.
        if (!source_field || !target_field) {
            continue;
        }
        existing.reset();
        existing.bind(1, tenant_id).bind(2, source->id).bind(3, *source_field).bind(4, target->id);
        existing.bind(5, *target_field);
        // An equal link is not stored again, including one added earlier in this loop. Direction
        // matters: the same two fields with source and target swapped make another link.
        if (existing.step() && existing.integer(0) > 0) {
            continue;
        }
        // Uses the stored spellings and ids, not those of the definition, so the equality check
        // above finds this link next time however the names are written.
        DatasetLink link{crypto::uuid4(), source->id, *source_field, target->id, *target_field, now};
        if (auto added = insert_link_locked(tenant_id, link); !added) {
            return Failure{added.error()};
        }
    }
    if (!transaction.commit()) {
        return Failure{"datasets: cannot commit: " + store_.last_error()};
    }
    return defined;
}

// Shared by define and add_link. It does not look for an equal link; define does that beforehand.
Status Datasets::insert_link_locked(const std::string& tenant_id, const DatasetLink& link) {
    auto insert = store_.prepare(
        "INSERT INTO dataset_links (id, tenant_id, source_entity_id, source_field, target_entity_id, "
        "target_field, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, link.id).bind(2, tenant_id).bind(3, link.source_entity_id).bind(4, link.source_field);
    insert.bind(5, link.target_entity_id).bind(6, link.target_field).bind(7, link.created_ms);
    if (!insert.run()) {
        return Failure{"datasets: cannot store the link: " + store_.last_error()};
    }
    return success();
}

// The id and creation time of the link passed in are replaced, so callers must read them from the
// returned copy. A single insert needs no transaction around it.
Result<DatasetLink> Datasets::add_link(const std::string& tenant_id, const DatasetLink& link) {
    DatasetLink stored = link;
    stored.id = crypto::uuid4();
    stored.created_ms = now_ms();
    auto lock = store_.lock();
    if (auto added = insert_link_locked(tenant_id, stored); !added) {
        return Failure{added.error()};
    }
    return stored;
}

std::vector<DatasetLink> Datasets::links(const std::string& tenant_id) {
    auto lock = store_.lock();
    auto stmt = store_.prepare(
        "SELECT id, source_entity_id, source_field, target_entity_id, target_field, created_ms "
        "FROM dataset_links WHERE tenant_id = ? ORDER BY created_ms");
    stmt.bind(1, tenant_id);
    return stmt.all([](const Statement& row) {
        // Filled by position, so the SELECT's columns must stay in the order of DatasetLink's
        // members.
        return DatasetLink{row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.integer(5)};
    });
}

}  // namespace devserver
