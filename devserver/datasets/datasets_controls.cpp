// The loaded data as an area: its test control, a look at what a tenant has loaded.
#include <map>

#include "devserver/controls/control_requests.h"
#include "devserver/datasets/datasets_area.h"

namespace devserver {

DatasetsArea::DatasetsArea(const Shared& shared, Accounts& accounts, std::string demo_tenant_id)
    : Area(shared), accounts_(accounts), demo_tenant_id_(std::move(demo_tenant_id)), datasets_(shared.store) {
    add_to_router();
}

// What a tenant has loaded: entities with fields, row counts and rows (up to `limit`
// per entity), and the links decided so far.
Reply DatasetsArea::datasets_state(RequestContext& ctx) {
    auto tenant = named_tenant(accounts_, nlohmann::json::object(), demo_tenant_id_, ctx.query("userName"));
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
    for (const auto& entity : datasets_.entities(tenant_id)) {
        names[entity.id] = entity.name;
        nlohmann::json fields = nlohmann::json::array();
        for (const auto& field : entity.fields) {
            fields.push_back({{"name", field.name}, {"kind", field.kind}});
        }
        entities.push_back({{"name", entity.name},
                            {"fields", fields},
                            {"requiredFields", datasets_.required_fields(entity)},
                            {"rowCount", entity.row_count},
                            {"rows", datasets_.rows(entity, limit)}});
    }
    nlohmann::json links = nlohmann::json::array();
    for (const auto& link : datasets_.links(tenant_id)) {
        links.push_back({{"sourceEntity", names[link.source_entity_id]},
                         {"sourceField", link.source_field},
                         {"targetEntity", names[link.target_entity_id]},
                         {"targetField", link.target_field}});
    }
    return Reply::json({{"entities", entities}, {"links", links}});
}

void DatasetsArea::add_controls() {
    add_control(shared().router, "GET", "/datasets",
                [this](RequestContext& ctx) { return datasets_state(ctx); });
}

}  // namespace devserver
