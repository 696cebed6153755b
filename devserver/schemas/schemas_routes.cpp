// The schema designer's endpoints: saving and listing the tenant's schemas, and the
// catalogue of functions a column formula may call. Data-model generation and the
// schema assistant have files of their own (generation_routes.cpp, proposal_routes.cpp).
#include <algorithm>
#include <chrono>
#include <utility>

#include "devserver/formula/formula_functions.h"
#include "devserver/schemas/schema_body.h"
#include "devserver/schemas/schemas_area.h"

namespace devserver {

namespace {

Reply saved(const SchemaRecord& record, int status) {
    return Reply::json({{"id", record.id}, {"status", record.status}}, status);
}

// A write's body, once the user is known to hold `permission` (403 otherwise).
Result<SchemaInput, ApiError> permitted_input(const RequestContext& ctx, const char* permission,
                                              const char* refusal) {
    if (!ctx.auth().has_permission(permission)) {
        return ApiError::forbidden(refusal);
    }
    return read_schema_body(ctx.body);
}

Reply create(Schemas& schemas, RequestContext& ctx) {
    const auto& user = ctx.auth();
    auto input = permitted_input(ctx, "CREATE", "No tienes permiso para crear schemas");
    if (!input) {
        return Reply::error(input.error());
    }
    return saved(schemas.create(user.tenant_id, user.id, *input), 201);
}

Reply update(Schemas& schemas, RequestContext& ctx) {
    const auto& user = ctx.auth();
    auto input = permitted_input(ctx, "UPDATE", "No tienes permiso para modificar schemas");
    if (!input) {
        return Reply::error(input.error());
    }
    const auto result = schemas.update(user.tenant_id, ctx.param("id"), *input);
    switch (result.outcome) {
        case Schemas::UpdateOutcome::NotFound:
            return Reply::error(ApiError::not_found("El schema no existe"));
        case Schemas::UpdateOutcome::Generated:
            return Reply::error(
                ApiError::conflict("El modelo de datos ya fue generado: el schema es de solo lectura"));
        case Schemas::UpdateOutcome::Updated:
            break;
    }
    return saved(*result.record, 200);
}

Reply list(Schemas& schemas, RequestContext& ctx) {
    // Built in place: a list of large schemas is megabytes, and a copy of it per request
    // adds up when several arrive at once.
    nlohmann::json body = {{"schemas", nlohmann::json::array()}};
    auto& items = body["schemas"];
    for (const auto& record : schemas.list(ctx.auth().tenant_id)) {
        items.push_back(record.to_json());
    }
    return Reply::json(std::move(body));
}

Reply functions() {
    // The catalogue never changes while the program runs.
    static const nlohmann::json body = {{"functions", formula_functions_json()}};
    return Reply::json(body);
}

}  // namespace

SchemasArea::SchemasArea(const Shared& shared, Accounts& accounts, std::string demo_tenant_id,
                         Datasets& datasets)
    : Area(shared),
      accounts_(accounts),
      demo_tenant_id_(std::move(demo_tenant_id)),
      datasets_(datasets),
      schemas_(shared.store),
      // A quarter of the job step between two pieces of the explanation keeps a
      // proposal within a couple of seconds at the default pace.
      proposals_(shared.notifications, shared.hub,
                 std::max(std::chrono::milliseconds(1), shared.options.job_delay / 4)) {
    add_to_router();
}

void SchemasArea::add_routes() {
    auto& router = shared().router;
    router.add("GET", "/dataloader/schemas", Access::User,
               [this](RequestContext& ctx) { return list(schemas_, ctx); });
    router.add("POST", "/dataloader/schemas", Access::User,
               [this](RequestContext& ctx) { return create(schemas_, ctx); });
    router.add("PUT", "/dataloader/schemas/{id}", Access::User,
               [this](RequestContext& ctx) { return update(schemas_, ctx); });
    add_generation_routes();
    add_proposal_routes();
    router.add("GET", "/dataloader/formula-functions", Access::User,
               [](RequestContext&) { return functions(); });
}

}  // namespace devserver
