// Test controls of the schemas: setting a schema's status the way data-model
// generation will, so that what a generated schema allows can be tested on its own.
#include "devserver/controls/control_requests.h"
#include "devserver/schemas/schemas_area.h"

namespace devserver {

namespace {

// {id, status, tenantId or userName?}: the schema of that tenant (the demo tenant by
// default) takes `status`, answered as {id, status}; 404 when the tenant has no such schema.
Reply set_status(Accounts& accounts, const std::string& demo_tenant_id, Schemas& schemas,
                 RequestContext& ctx) {
    auto tenant = named_tenant(accounts, ctx.body, demo_tenant_id);
    if (!tenant) {
        return Reply::error(tenant.error());
    }
    const auto id = required_string(ctx.body, "id", "Falta el id del schema");
    const auto status = required_string(ctx.body, "status", "Falta el estado");
    if (!id || !status) {
        return Reply::error(!id ? id.error() : status.error());
    }
    if (!schemas.set_status(*tenant, *id, *status)) {
        return Reply::error(ApiError::not_found("El schema no existe"));
    }
    return Reply::json({{"id", *id}, {"status", *status}});
}

}  // namespace

void SchemasArea::add_controls() {
    add_control(shared().router, "POST", "/schemas/status", [this](RequestContext& ctx) {
        return set_status(accounts_, demo_tenant_id_, schemas_, ctx);
    });
}

}  // namespace devserver
