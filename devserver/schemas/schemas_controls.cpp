// Test controls of the schemas: setting a schema's status the way data-model
// generation will, so that what a generated schema allows can be tested on its own.
#include <memory>

#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/controls/control_requests.h"
#include "devserver/schemas/schemas.h"

namespace devserver {

namespace {

// {id, status, tenantId or userName?}: the schema of that tenant (the demo tenant by
// default) takes `status`, answered as {id, status}; 404 when the tenant has no such schema.
Reply set_status(Services& services, Schemas& schemas, RequestContext& ctx) {
    auto tenant = named_tenant(*services.accounts, ctx.body, services.demo_tenant_id);
    if (!tenant) {
        return Reply::error(tenant.error());
    }
    auto id = required_string(ctx.body, "id", "Falta el id del schema");
    if (!id) {
        return Reply::error(id.error());
    }
    auto status = required_string(ctx.body, "status", "Falta el estado");
    if (!status) {
        return Reply::error(status.error());
    }
    if (!schemas.set_status(*tenant, *id, *status)) {
        return Reply::error(ApiError::not_found("El schema no existe"));
    }
    return Reply::json({{"id", *id}, {"status", *status}});
}

}  // namespace

void add_schema_controls(Services& services) {
    // Schemas keeps no state of its own beyond the store, so this view and the routes'
    // one see the same records.
    auto schemas = std::make_shared<Schemas>(*services.store);
    add_control(services.router, "POST", "/schemas/status",
                [&services, schemas](RequestContext& ctx) { return set_status(services, *schemas, ctx); });
}

}  // namespace devserver
