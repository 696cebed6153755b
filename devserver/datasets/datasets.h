#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/common/result.h"
#include "devserver/storage/store.h"
#include "devserver/workbooks/workbook.h"

namespace devserver {

// The tenant's loaded data: every sheet that ingestion accepted became rows of an
// entity (a table of the data model) named like the sheet. Charts, dashboards and the
// analysis guide read it through this class only.

struct DatasetField {
    std::string name;
    std::string kind;  // "number", "boolean" or "text" (mixed or empty columns are text)
};

struct DatasetEntity {
    std::string id;
    std::string tenant_id;
    std::string name;
    std::vector<DatasetField> fields;  // in the order they first arrived
    std::int64_t row_count = 0;
    std::int64_t created_ms = 0;
    std::int64_t updated_ms = 0;

    // The entity's own spelling of a field, compared as field_key() does; none if absent.
    std::optional<std::string> field_named(std::string_view wanted) const;
};

// The first load that brought a given content into an entity.
struct EarlierLoad {
    std::string entity_name;
    std::int64_t rows = 0;
    std::int64_t loaded_ms = 0;
};

struct LoadedTable {
    std::string entity_id;
    std::string entity_name;
    std::int64_t rows = 0;
    bool created = false;  // the load made a new entity
    // Set when the entity already held this content: nothing of the table was loaded.
    std::optional<EarlierLoad> earlier;
};

// A field of one entity declared to hold values of a field of another.
struct DatasetLink {
    std::string id;
    std::string source_entity_id;
    std::string source_field;
    std::string target_entity_id;
    std::string target_field;
    std::int64_t created_ms = 0;
};

// An entity a data model declares before any data arrives: its fields and their kinds.
struct EntityDefinition {
    std::string name;
    std::vector<DatasetField> fields;
};

// A link declared by entity and field names.
struct LinkDefinition {
    std::string source_entity;
    std::string source_field;
    std::string target_entity;
    std::string target_field;
};

class Datasets {
public:
    // Brings the lookup keys of entities stored by an older version up to entity_key().
    explicit Datasets(Store& store);

    std::vector<DatasetEntity> entities(const std::string& tenant_id);
    // Names compare by entity_key(): case, spacing and accents aside.
    std::optional<DatasetEntity> find(const std::string& tenant_id, std::string_view name);
    std::optional<DatasetEntity> find_by_id(const std::string& tenant_id, const std::string& entity_id);

    // The fields that every earlier load of the entity brought: what the data model
    // expects from the next one.
    std::vector<std::string> required_fields(const DatasetEntity& entity);

    // Rows as objects keyed by the entity's field names (absent or null when empty), in
    // load order; at most `limit` of them when given.
    std::vector<nlohmann::json> rows(const DatasetEntity& entity, std::optional<std::size_t> limit = {});
    // One field's values, one per row in load order (null where the row has none).
    std::vector<nlohmann::json> column(const DatasetEntity& entity, std::string_view field);
    // Some fields' values, one list per row in load order holding each field's value in
    // the order asked (null where the row has none); at most `limit` rows when given.
    // SQLite picks the fields out of each row, so a chart over a large entity does not
    // parse whole rows.
    std::vector<std::vector<nlohmann::json>> columns(const DatasetEntity& entity,
                                                     const std::vector<std::string>& fields,
                                                     std::optional<std::size_t> limit = {});

    // What a job loaded, in load order: one table per load it recorded (none when it
    // loaded nothing). A job that loaded and then stopped before recording its outcome
    // is finished from this, never read again.
    std::vector<LoadedTable> loads_of_job(const std::string& job_id);

    // The first load of this content (content_fingerprint()) into the entity named
    // `table_name`; none when the entity never held it.
    std::optional<EarlierLoad> earlier_load(const std::string& tenant_id, std::string_view table_name,
                                            const std::string& fingerprint);

    // Appends every table to the entity of its name, creating entities and fields as
    // needed, all in one transaction. `fingerprints`, when given, holds each table's
    // fingerprint as read from the file (before any correction): it is kept with the
    // load, and a table whose content the entity already holds is not loaded again (its
    // answer carries `earlier`). The check runs in the same transaction as the insert,
    // so two jobs with the same content never both load it.
    Result<std::vector<LoadedTable>> load(const std::string& tenant_id, const std::string& job_id,
                                          const std::vector<Table>& tables,
                                          const std::vector<std::string>& fingerprints = {});
    // The same inside a transaction the caller holds (with the store's lock), so that
    // what it records with the rows commits or rolls back with them.
    Result<std::vector<LoadedTable>> load_locked(const std::string& tenant_id, const std::string& job_id,
                                                 const std::vector<Table>& tables,
                                                 const std::vector<std::string>& fingerprints = {});

    // Makes a declared data model real, all in one transaction: each entity is created
    // when the tenant has none of that name (entity_key()) and gets the fields it lacks,
    // with their kinds; fields it already has keep theirs. Each link whose entities and
    // fields exist is added unless the same link is already there. Declaring records no
    // load, so no field becomes required of the first workbook. Answers the entities.
    Result<std::vector<DatasetEntity>> define(const std::string& tenant_id,
                                              const std::vector<EntityDefinition>& entities,
                                              const std::vector<LinkDefinition>& links);

    Result<DatasetLink> add_link(const std::string& tenant_id, const DatasetLink& link);
    std::vector<DatasetLink> links(const std::string& tenant_id);

private:
    std::optional<DatasetEntity> find_where_locked(const std::string& tenant_id, const char* column,
                                                   const std::string& value);
    std::optional<EarlierLoad> earlier_load_locked(const std::string& tenant_id, std::string_view table_name,
                                                   const std::string& fingerprint);
    Result<DatasetEntity> define_entity_locked(const std::string& tenant_id, const EntityDefinition& wanted,
                                               std::int64_t now);
    Status insert_link_locked(const std::string& tenant_id, const DatasetLink& link);
    Status load_table_locked(const std::string& tenant_id, const std::string& job_id, const Table& table,
                             const std::string& fingerprint, std::int64_t now, LoadedTable& out);

    Store& store_;
};

// "number" when every value present is a number, "boolean" when every one is a
// boolean, otherwise "text".
std::string kind_of_values(const std::vector<nlohmann::json>& values);

}  // namespace devserver
