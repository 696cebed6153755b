// Test controls of the data model: a look at what a tenant has loaded.
#include <map>

#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/controls/control_requests.h"

namespace devserver {

namespace {

// What a tenant has loaded: entities with fields, row counts and rows (up to `limit`
// per entity), and the links decided so far.
Reply datasets_state(Services& services, RequestContext& ctx) {
    auto tenant = named_tenant(*services.accounts, nlohmann::json::object(), services.demo_tenant_id,
                               ctx.query("userName"));
    if (!tenant) {
        return Reply::error(tenant.error());
    }
    const auto& tenant_id = *tenant;
    std::size_t limit = 100;
    if (const auto text = ctx.query("limit")) {
        limit = static_cast<std::size_t>(std::max(0L, std::strtol(text->c_str(), nullptr, 10)));
    }
    nlohmann::json entities = nlohmann::json::array();
    std::map<std::string, std::string> names;
    for (const auto& entity : services.datasets->entities(tenant_id)) {
        names[entity.id] = entity.name;
        nlohmann::json fields = nlohmann::json::array();
        for (const auto& field : entity.fields) {
            fields.push_back({{"name", field.name}, {"kind", field.kind}});
        }
        entities.push_back({{"name", entity.name},
                            {"fields", fields},
                            {"requiredFields", services.datasets->required_fields(entity)},
                            {"rowCount", entity.row_count},
                            {"rows", services.datasets->rows(entity, limit)}});
    }
    nlohmann::json links = nlohmann::json::array();
    for (const auto& link : services.datasets->links(tenant_id)) {
        links.push_back({{"sourceEntity", names[link.source_entity_id]},
                         {"sourceField", link.source_field},
                         {"targetEntity", names[link.target_entity_id]},
                         {"targetField", link.target_field}});
    }
    return Reply::json({{"entities", entities}, {"links", links}});
}

}  // namespace

void add_dataset_controls(Services& services) {
    add_control(services.router, "GET", "/datasets",
                [&](RequestContext& ctx) { return datasets_state(services, ctx); });
}

}  // namespace devserver
