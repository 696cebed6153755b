// The decisions users take on ingestion: reviews of jobs that need corrections, and
// links between entities whose values match.
#include <set>

#include "devserver/common/log.h"
#include "devserver/common/time_text.h"
#include "devserver/ingestion/ingestion.h"

namespace devserver {

namespace {

// review() gives this same answer for an unknown job and for a review that is decided or expired,
// so its caller cannot tell these cases apart.
ApiError review_not_found() {
    return ApiError::not_found("Revisión no encontrada");
}

// A review as its users see it; `canDecide` tells whether this user may decide it.
nlohmann::json review_json(const JobRecord& job, const AuthUser& user) {
    nlohmann::json options = nlohmann::json::array();
    // Each option is copied by value, so erasing "plan" touches only the answer and the job's
    // stored review keeps it.
    for (auto option : job.review.value("options", nlohmann::json::array())) {
        option.erase("plan");  // how values are computed is the stand-in's business
        options.push_back(std::move(option));
    }
    // A job without an expiry shows the time of its last update instead, and lists absent from the
    // stored review come out as empty arrays.
    return {{"jobId", job.id},
            {"uploadId", job.upload_id},
            {"fileName", job.file_name},
            {"expiresAt", iso_from_ms(job.review_expires_ms.value_or(job.updated_ms))},
            {"canDecide", can_decide(user, job.user_id)},
            {"options", options},
            {"unresolved", job.review.value("unresolved", nlohmann::json::array())},
            {"errors", job.review.value("errors", nlohmann::json::array())}};
}

}  // namespace

// Expiry takes effect when a review is looked at: listing, reading and deciding all pass through
// here, and the first to find the time over fails the job.
bool Ingestion::expire_if_due(const JobRecord& job) {
    // The expiry instant itself counts as over: with an expiry of 5000, a review is open at 4999
    // and due at 5000. One without an expiry, or already decided, is left alone.
    if (!job.review_expires_ms || now_ms() < *job.review_expires_ms || !job.decision.is_null()) {
        return false;
    }
    // Expiring competes for the same claim as accepting and dismissing. Only the caller that wins
    // it fails the job, so two simultaneous reads do not record the failure twice.
    if (records_.claim_decision(job.id, {{"expired", true}})) {
        fail(job, failure_message(410, "review_expired",
                                  "La revisión de " + job.file_name + " venció sin una decisión."));
    }
    // Also true when the claim was lost, because somebody else has then settled the review and it
    // is no longer open for this caller either.
    return true;
}

// This read can write: reviews found to be due are failed on the way and left out of the list.
nlohmann::json Ingestion::reviews(const AuthUser& user) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& job : records_.waiting_reviews(user.tenant_id)) {
        if (!expire_if_due(job)) {
            items.push_back(review_json(job, user));
        }
    }
    return {{"items", items}};
}

Result<nlohmann::json, ApiError> Ingestion::review(const AuthUser& user, const std::string& job_id) {
    const auto job = records_.job_of_tenant(user.tenant_id, job_id);
    // The order matters: the null test guards the others, and expire_if_due comes last because it
    // may fail the job, which must happen only to a review still open.
    if (!job || job->status != "NEEDS_REVIEW" || !job->decision.is_null() || !job->review.is_object() ||
        expire_if_due(*job)) {
        return review_not_found();
    }
    return review_json(*job, user);
}

Result<nlohmann::json, ApiError> Ingestion::decide_review(const AuthUser& user, const std::string& job_id,
                                                          const nlohmann::json& body) {
    const auto job = records_.job_of_tenant(user.tenant_id, job_id);
    if (!job || !job->review.is_object()) {
        return review_not_found();
    }
    // Tested before the state, so a user without the right gets "forbidden" even for a review
    // already decided.
    if (!can_decide(user, job->user_id)) {
        return ApiError::forbidden(
            "Solo quien subió el archivo o un administrador puede decidir esta revisión.");
    }
    // This judges the record as read above. A decision that arrives after that read is caught by
    // claim_decision further down, which gives the same answer.
    if (job->status != "NEEDS_REVIEW" || !job->decision.is_null()) {
        return ApiError::conflict("Esta revisión ya se decidió");
    }
    if (expire_if_due(*job)) {
        return ApiError::conflict("Esta revisión venció");
    }

    // There are two layers here: the outer result fails on an unusable value, while the inner
    // optional is empty when the field is absent, which counts as false.
    const auto dismiss = optional_boolean(body, "dismiss");
    if (!dismiss) {
        return dismiss.error();
    }
    // A true `dismiss` wins over an `accept` in the same body, which is then not even examined.
    if (dismiss->value_or(false)) {
        // The claim comes before fail(), so a request that loses to another decision leaves the
        // job untouched.
        if (!records_.claim_decision(job->id, {{"dismiss", true}})) {
            return ApiError::conflict("Esta revisión ya se decidió");
        }
        log().info("ingestion: review of job {} cancelled by {}", job->id, user.user_name);
        fail(*job, failure_message(409, "review_cancelled",
                                   "La carga de " + job->file_name + " se canceló en la revisión."));
        return nlohmann::json{{"jobId", job->id}, {"decision", "dismiss"}};
    }

    // A body with only "dismiss": false also ends here, since it decides nothing.
    if (!body.is_object() || !body.contains("accept")) {
        return ApiError::unprocessable("La decisión debe traer accept o dismiss", "accept");
    }
    if (!body["accept"].is_array()) {
        return ApiError::unprocessable("accept debe ser una lista de correcciones", "accept");
    }
    const auto& accept = body["accept"];
    if (accept.empty()) {
        return ApiError::unprocessable("Elige al menos una corrección o cancela la carga.", "accept");
    }
    // value() returns a copy, so it is held in a variable: the iterators compared and dereferenced
    // in the loop must all belong to one living array.
    const auto options = job->review.value("options", nlohmann::json::array());
    std::vector<std::string> chosen;
    std::set<std::string> targets;
    std::set<std::string> resolved;
    // The whole list is checked before anything is claimed, so one bad correction refuses the
    // request and leaves the review open for another try.
    for (const auto& id : accept) {
        // An id that is not a string is mapped to end() and so refused just like an unknown one.
        const auto option =
            id.is_string() ? std::find_if(options.begin(), options.end(),
                                          [&](const nlohmann::json& o) { return o.value("id", "") == id; })
                           : options.end();
        if (option == options.end()) {
            return ApiError::unprocessable("Corrección desconocida", "accept");
        }
        // Two ways of filling one field contradict each other.
        const std::string target = option->value("entity", "") + " · " + option->value("targetField", "");
        // insert() reports false for a value already present. The same id sent twice is therefore
        // refused too, because its target repeats.
        bool overlaps = !targets.insert(target).second;
        // Options for different fields can still clash over a problem: if one resolves p1 and p2
        // and the next resolves p2, the second insert of p2 fails and the request is refused.
        for (const auto& problem : option->value("resolves", nlohmann::json::array())) {
            overlaps = overlaps || !resolved.insert(problem.get<std::string>()).second;
        }
        if (overlaps) {
            return ApiError::unprocessable("Elegiste dos formas de completar " + target, "accept");
        }
        chosen.push_back(id.get<std::string>());
    }
    if (!records_.claim_decision(job->id, {{"accept", chosen}})) {
        return ApiError::conflict("Esta revisión ya se decidió");
    }
    log().info("ingestion: review of job {} accepted by {}", job->id, user.user_name);
    // Announced before resume is scheduled: with a step delay of 0 the scheduler's thread could
    // otherwise report a later state first, and "PROCESSING" would follow it.
    announce(*job, "PROCESSING", "Estamos cargando " + job->file_name + ".");
    // The id is copied into the task because `job` is gone by the time it runs.
    later(step_delay(), [this, job_id = job->id] { resume(job_id); });
    return nlohmann::json{{"jobId", job->id}, {"decision", "accept"}, {"accepted", chosen}};
}

nlohmann::json Ingestion::link_suggestions(const AuthUser& user) {
    nlohmann::json items = nlohmann::json::array();
    for (const auto& suggestion : suggestions_.pending(user.tenant_id)) {
        const auto source = datasets_.find_by_id(user.tenant_id, suggestion.source_entity_id);
        const auto target = datasets_.find_by_id(user.tenant_id, suggestion.target_entity_id);
        const auto overlap = suggestions_.coverage(suggestion);
        // A suggestion whose entities or coverage cannot be found is skipped in this listing, not
        // decided or removed.
        if (!source || !target || !overlap) {
            continue;
        }
        items.push_back({{"id", suggestion.id},
                         {"sourceEntity", source->name},
                         {"sourceField", suggestion.source_field},
                         {"targetEntity", target->name},
                         {"targetField", suggestion.target_field},
                         {"coverage", overlap->coverage},
                         {"matched", overlap->matched},
                         {"total", overlap->total},
                         {"samples", overlap->samples},
                         {"canDecide", can_decide(user, suggestion.user_id)}});
    }
    return {{"items", items}};
}

Result<nlohmann::json, ApiError> Ingestion::decide_link(const AuthUser& user, const std::string& id,
                                                        const nlohmann::json& body) {
    const auto suggestion = suggestions_.find(user.tenant_id, id);
    if (!suggestion) {
        return ApiError::not_found("Sugerencia no encontrada");
    }
    if (!can_decide(user, suggestion->user_id)) {
        return ApiError::forbidden(
            "Solo quien subió el archivo o un administrador puede decidir este vínculo.");
    }
    // An early answer from the record just read; the results of decide() below settle requests
    // that arrive together.
    if (suggestion->status != "pending") {
        return ApiError::conflict("Este vínculo ya se decidió");
    }
    const auto accepted = optional_boolean(body, "accept");
    if (!accepted) {
        return accepted.error();
    }
    const auto dismissed = optional_boolean(body, "dismiss");
    if (!dismissed) {
        return dismissed.error();
    }
    const bool accept = accepted->value_or(false);
    const bool dismiss = dismissed->value_or(false);
    // Equal values mean no clear decision: both absent, both false or both true. {"accept": false}
    // alone is refused, while {"accept": false, "dismiss": true} goes on as a dismissal.
    if (accept == dismiss) {
        return ApiError::unprocessable("La decisión debe traer accept o dismiss", "accept");
    }
    if (dismiss) {
        if (!suggestions_.decide(*suggestion, "dismissed", user.id)) {
            return ApiError::conflict("Este vínculo ya se decidió");
        }
        return nlohmann::json{{"id", suggestion->id}, {"status", "dismissed"}};
    }
    // Taken before decide(), so that a missing coverage returns while the suggestion is still
    // pending. Its counts also fill the answer at the end.
    const auto overlap = suggestions_.coverage(*suggestion);
    if (!overlap) {
        return ApiError::not_found("Sugerencia no encontrada");
    }
    // Only the request that wins this decision goes on to add_link, so two acceptances at once do
    // not both add the link.
    if (!suggestions_.decide(*suggestion, "linked", user.id)) {
        return ApiError::conflict("Este vínculo ya se decidió");
    }
    const auto link =
        datasets_.add_link(user.tenant_id, {"", suggestion->source_entity_id, suggestion->source_field,
                                            suggestion->target_entity_id, suggestion->target_field, 0});
    if (!link) {
        log().error("{}", link.error());
        return ApiError::internal("No se pudo guardar el vínculo");
    }
    // The two counts share out the total: with 40 values of which 37 match, `linked` is 37 and
    // `pending` 3.
    return nlohmann::json{{"id", suggestion->id},
                          {"status", "linked"},
                          {"linked", overlap->matched},
                          {"pending", overlap->total - overlap->matched}};
}

}  // namespace devserver
