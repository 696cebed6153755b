// The schema assistant's endpoint: a request in Spanish, optionally with the schema to
// rework, answered at once with the proposal's id; the proposal itself arrives on the
// event stream and in the notifications feed.
#include <algorithm>
#include <chrono>
#include <memory>

#include "devserver/app/services.h"
#include "devserver/schemas/definition_text.h"
#include "devserver/schemas/model_routes.h"
#include "devserver/schemas/proposal_jobs.h"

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

void add_proposal_routes(Services& services) {
    // A quarter of the job step between two pieces of the explanation keeps a
    // proposal within a couple of seconds at the default pace.
    const auto step = std::max(std::chrono::milliseconds(1), services.options.job_delay / 4);
    auto jobs = std::make_shared<ProposalJobs>(*services.notifications, services.hub, step);
    services.router.add("POST", "/dataloader/schemas/proposal", Access::User,
                        [jobs](RequestContext& ctx) { return propose(*jobs, ctx); });
}

}  // namespace devserver
