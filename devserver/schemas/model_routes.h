#pragma once

#include <memory>

namespace devserver {

struct Services;
class Schemas;

// POST /dataloader/schemas/{id}/generate: the schema becomes the tenant's data model.
void add_generation_routes(Services& services, const std::shared_ptr<Schemas>& schemas);

// POST /dataloader/schemas/proposal: the rule-based assistant's job.
void add_proposal_routes(Services& services);

}  // namespace devserver
