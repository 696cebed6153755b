#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/storage/store.h"

namespace devserver {

// A schema as the designer saved it: a definition (tables, columns, relations) and the
// canvas layout it was drawn with, kept as sent. Every record belongs to one tenant.
struct SchemaRecord {
    std::string id;
    std::string tenant_id;
    std::string name;
    std::string status;  // kSchemaDraft until generation turns it into kSchemaGenerated
    nlohmann::json definition;
    nlohmann::json layout;  // null when the client sent none
    std::string created_by;
    std::int64_t created_ms = 0;
    std::int64_t updated_ms = 0;

    // The listed form: {id, name, status, definition, layout}.
    nlohmann::json to_json() const;
};

inline constexpr const char* kSchemaDraft = "draft";
// Set by data-model generation; a generated schema is read-only.
inline constexpr const char* kSchemaGenerated = "generated";

// What a save asks for.
struct SchemaInput {
    std::string name;
    nlohmann::json definition;
    nlohmann::json layout;
};

class Schemas {
public:
    // Creates the area's table when the database has none yet: the schema area keeps
    // its own SQL.
    explicit Schemas(Store& store);

    SchemaRecord create(const std::string& tenant_id, const std::string& user_id, const SchemaInput& input);

    enum class UpdateOutcome { Updated, NotFound, Generated };
    struct Update {
        UpdateOutcome outcome;
        std::optional<SchemaRecord> record;  // the stored record when Updated
    };
    Update update(const std::string& tenant_id, const std::string& id, const SchemaInput& input);

    // The tenant's schemas, oldest first.
    std::vector<SchemaRecord> list(const std::string& tenant_id);
    std::optional<SchemaRecord> find(const std::string& tenant_id, const std::string& id);

    // For data-model generation: marks the tenant's schema; false when it has no such id.
    bool set_status(const std::string& tenant_id, const std::string& id, const std::string& status);

    // Data-model generation takes the schema in one step: the record as it was, which
    // is now kSchemaGenerated, unless it was already (Generated) or is not the tenant's
    // (NotFound). Two requests racing for one schema cannot both generate it.
    enum class ClaimOutcome { Claimed, NotFound, Generated };
    struct Claim {
        ClaimOutcome outcome;
        std::optional<SchemaRecord> record;  // as it was before the claim, when Claimed
    };
    Claim claim_generation(const std::string& tenant_id, const std::string& id);

private:
    std::optional<SchemaRecord> find_locked(const std::string& tenant_id, const std::string& id);

    Store& store_;
};

}  // namespace devserver
