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
class SchemasArea final : public Area {
public:
    // Controls that name no tenant change `demo_tenant_id`'s schemas.
    SchemasArea(const Shared& shared, Accounts& accounts, std::string demo_tenant_id, Datasets& datasets);

private:
    // Saving and listing schemas and the formula catalogue (schemas_routes.cpp), with
    // data-model generation (generation_routes.cpp) and the assistant
    // (proposal_routes.cpp).
    void add_routes() override;
    void add_generation_routes();
    void add_proposal_routes();

    // A schema's status set as generation would (schemas_controls.cpp).
    void add_controls() override;

    Accounts& accounts_;
    std::string demo_tenant_id_;
    Datasets& datasets_;
    Schemas schemas_;
    ProposalJobs proposals_;
};

}  // namespace devserver
