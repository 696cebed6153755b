// Data-model generation: a saved schema's tables become the tenant's entities, so the
// workbooks uploaded later under those sheet names land in them, and the schema turns
// read-only.
#include "devserver/common/log.h"
#include "devserver/schemas/data_model.h"
#include "devserver/schemas/schemas_area.h"

namespace devserver {

namespace {

Reply generate(Schemas& schemas, Datasets& datasets, RequestContext& ctx) {
    const auto& user = ctx.auth();
    if (!user.has_permission("UPDATE")) {
        return Reply::error(ApiError::forbidden("No tienes permiso para generar el modelo de datos"));
    }
    const auto& id = ctx.param("id");
    const auto found = schemas.find(user.tenant_id, id);
    if (!found) {
        return Reply::error(ApiError::not_found("El schema no existe"));
    }
    const auto plan = plan_data_model(found->definition);
    // Checked before the claim, so an empty schema stays editable.
    if (found->status != kSchemaGenerated && plan.entities.empty()) {
        return Reply::error(ApiError::unprocessable(
            "El schema no tiene tablas: agrega al menos una tabla antes de generar el modelo de datos",
            "definition.tables"));
    }
    const auto claim = schemas.claim_generation(user.tenant_id, id);
    switch (claim.outcome) {
        case Schemas::ClaimOutcome::NotFound:
            return Reply::error(ApiError::not_found("El schema no existe"));
        case Schemas::ClaimOutcome::Generated:
            return Reply::error(
                ApiError::conflict("El modelo de datos ya fue generado: el schema es de solo lectura"));
        case Schemas::ClaimOutcome::Claimed:
            break;
    }
    const auto defined = datasets.define(user.tenant_id, plan.entities, plan.links);
    if (!defined) {
        // The schema stays editable, so the user can try again.
        schemas.set_status(user.tenant_id, id, claim.record->status);
        log().error("schemas: cannot generate the data model of {}: {}", id, defined.error());
        return Reply::error(ApiError::internal("No se pudo generar el modelo de datos"));
    }
    log().info("schemas: schema {} generated {} entities", id, defined->size());
    return Reply::json({{"status", kSchemaGenerated}});
}

}  // namespace

void SchemasArea::add_generation_routes() {
    shared().router.add("POST", "/dataloader/schemas/{id}/generate", Access::User,
                        [this](RequestContext& ctx) { return generate(schemas_, datasets_, ctx); });
}

}  // namespace devserver
