// The schema assistant's endpoint: a request in Spanish, optionally with the schema to
// rework, answered at once with the proposal's id; the proposal itself arrives on the
// event stream and in the notifications feed.
#include "devserver/schemas/definition_text.h"
#include "devserver/schemas/schemas_area.h"

namespace devserver {

namespace {

Reply propose(ProposalJobs& jobs, RequestContext& ctx) {
    const auto& body = ctx.body;
    const auto request = body.is_object() ? text_of(body, "promptQuery") : std::string();
    if (request.empty()) {
        return Reply::error(ApiError::unprocessable("Escribe qué esquema necesitas", "promptQuery"));
    }
    nlohmann::json current;
    if (const auto it = body.find("currentSchema"); it != body.end() && !it->is_null()) {
        if (!it->is_object()) {
            return Reply::error(
                ApiError::unprocessable("El esquema actual debe ser un objeto", "currentSchema"));
        }
        current = *it;
    }
    return Reply::json({{"proposalId", jobs.start(ctx.auth(), request, current)}}, 202);
}

}  // namespace

void SchemasArea::add_proposal_routes() {
    shared().router.add("POST", "/dataloader/schemas/proposal", Access::User,
                        [this](RequestContext& ctx) { return propose(proposals_, ctx); });
}

}  // namespace devserver
