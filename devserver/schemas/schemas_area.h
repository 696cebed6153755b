#pragma once

#include <string>

#include "devserver/auth/accounts.h"
#include "devserver/datasets/datasets.h"
#include "devserver/schemas/proposal_jobs.h"
#include "devserver/schemas/schemas.h"
#include "devserver/shared/shared.h"

namespace devserver {

// The schema designer: the tenant's schemas, the formula catalogue, data-model
// generation into the tenant's datasets and the rule-based assistant's jobs.
class SchemasArea : public Area {
public:
    // Controls that name no tenant change `demo_tenant_id`'s schemas.
    SchemasArea(const Shared& shared, Accounts& accounts, std::string demo_tenant_id, Datasets& datasets);

private:
    void add_routes();
    // POST /dataloader/schemas/{id}/generate (generation_routes.cpp).
    void add_generation_routes();
    // POST /dataloader/schemas/proposal (proposal_routes.cpp).
    void add_proposal_routes();
    void add_controls();

    Accounts& accounts_;
    std::string demo_tenant_id_;
    Datasets& datasets_;
    Schemas schemas_;
    ProposalJobs proposals_;
};

}  // namespace devserver
