/*
 * Runs one schema request as a chain of delayed steps on the scheduler. start records the job and
 * queues run, run computes the whole proposal, stream publishes one piece and queues itself for
 * the next, and finish stores the outcome before publishing it. The job travels by copy from step
 * to step, so no table of running jobs is kept, and its id ties the records and events together.
 */
#include "devserver/schemas/proposal_jobs.h"

#include "devserver/common/crypto.h"
#include "devserver/common/log.h"
#include "devserver/common/time_text.h"
#include "devserver/schemas/proposer.h"

namespace devserver {

ProposalJobs::ProposalJobs(Notifications& notifications, SseHub& hub, std::chrono::milliseconds step)
    : notifications_(notifications), hub_(hub), step_(step) {}

std::string ProposalJobs::start(const AuthUser& user, const std::string& request,
                                const nlohmann::json& current) {
    Job job{crypto::uuid4(), user.tenant_id, user.id, request, current, now_ms()};
    // Recorded before the answer, so the feed knows the proposal as soon as its id does.
    if (!notifications_.upsert(record_of(job, "PROCESSING", "Proponiendo un esquema",
                                         "El asistente está preparando tu esquema."),
                               false)) {
        log().error("schemas: cannot record the proposal {}", job.id);
    }
    // The job is copied because the local one is gone when the step runs; only `this` is held by
    // pointer.
    scheduler_.after(step_, [this, job] { run(job); });
    return job.id;
}

void ProposalJobs::run(const Job& job) {
    auto outcome = propose_schema(job.request, job.current);
    if (auto* failure = std::get_if<ProposalFailure>(&outcome)) {
        finish(job, "FAILED", "No se pudo proponer el esquema", failure->message, nlohmann::json::object());
        return;
    }
    // The outcome is not const, so its parts can be moved out rather than copied.
    auto& proposal = std::get<Proposal>(outcome);
    stream(job, std::move(proposal.explanation), 0, std::move(proposal.definition),
           std::move(proposal.fixes));
}

// Walks the pieces by rescheduling itself: with three pieces, calls 0, 1 and 2 publish and call 3
// finishes. With no pieces it finishes at once.
void ProposalJobs::stream(const Job& job, std::vector<std::string> pieces, std::size_t next,
                          nlohmann::json definition, std::vector<std::string> fixes) {
    if (next < pieces.size()) {
        const nlohmann::json event = {
            {"Status", "PROCESSING"}, {"ProposalID", job.id}, {"Delta", pieces[next]}};
        hub_.publish_to_user(job.user_id, "schema-proposal", event.dump());
        // The event above has already copied its piece, so the list can move into the closure.
        // `mutable` lets the closure move its captures on again.
        scheduler_.after(step_, [this, job, pieces = std::move(pieces), next,
                                 definition = std::move(definition), fixes = std::move(fixes)]() mutable {
            stream(job, std::move(pieces), next + 1, std::move(definition), std::move(fixes));
        });
        return;
    }
    // Counted first, since the definition is moved into the payload in the call below.
    const auto tables = definition["tables"].size();
    const auto relations = definition["relations"].size();
    finish(job, "COMPLETED", "Esquema propuesto",
           "La propuesta tiene " + std::to_string(tables) + (tables == 1 ? " tabla" : " tablas") + " y " +
               std::to_string(relations) + (relations == 1 ? " relación." : " relaciones."),
           {{"schema", std::move(definition)}, {"fixes", std::move(fixes)}});
}

void ProposalJobs::finish(const Job& job, const std::string& status, const std::string& title,
                          const std::string& message, nlohmann::json payload) {
    auto record = record_of(job, status, title, message);
    record.payload = std::move(payload);
    record.finished_ms = now_ms();
    // The event is built from the saved record, so nothing is published unless the save succeeded.
    const auto saved = notifications_.upsert(record, false);
    if (!saved) {
        log().error("schemas: cannot record the outcome of proposal {}", job.id);
        return;
    }
    if (auto event = live_event_for(*saved)) {
        // A completed proposal speaks through its definition; its feed text is for the bell.
        if (status == "COMPLETED") {
            event->payload["Message"] = "";
        }
        hub_.publish_to_user(job.user_id, event->name, event->payload.dump());
    }
    log().info("schemas: proposal {} {}", job.id, status);
}

// The fields shared by the first and last record of a job. finished_ms and payload are left for
// finish to set.
NotificationRecord ProposalJobs::record_of(const Job& job, const std::string& status,
                                           const std::string& title, const std::string& message) const {
    NotificationRecord record;
    record.tenant_id = job.tenant_id;
    record.user_id = job.user_id;
    record.type = "schema_proposal";
    record.status = status;
    record.title = title;
    record.message = message;
    record.resource_id = job.id;
    record.actor_user_id = job.user_id;
    record.started_ms = job.started_ms;
    return record;
}

}  // namespace devserver
