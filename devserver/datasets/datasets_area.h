#pragma once

#include <string>

#include "devserver/auth/accounts.h"
#include "devserver/datasets/datasets.h"
#include "devserver/shared/shared.h"

namespace devserver {

// The tenants' loaded data, which ingestion writes and the readers of the other areas
// read; its own routes are test controls only.
class DatasetsArea final : public Area {
public:
    // Controls that name no tenant look at `demo_tenant_id`'s data.
    DatasetsArea(const Shared& shared, Accounts& accounts, std::string demo_tenant_id);

    Datasets& datasets() { return datasets_; }

private:
    // A look at a tenant's loaded data (datasets_controls.cpp).
    void add_controls() override;
    Reply datasets_state(RequestContext& ctx);

    Accounts& accounts_;
    std::string demo_tenant_id_;
    Datasets datasets_;
};

}  // namespace devserver
