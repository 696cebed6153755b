#pragma once

#include <string>

#include "devserver/auth/accounts.h"
#include "devserver/datasets/datasets.h"
#include "devserver/ingestion/ingestion.h"
#include "devserver/ingestion/link_suggestions.h"
#include "devserver/shared/shared.h"

namespace devserver {

// Data loading: presigned uploads and the object store's PUT, the ingestion jobs, their
// limits, reviews and link suggestions, and the test controls of all of them.
class IngestionArea final : public Area {
public:
    // Controls that name no tenant change `demo_tenant_id`'s limits.
    IngestionArea(const Shared& shared, Accounts& accounts, std::string demo_tenant_id, Datasets& datasets);

    Ingestion& ingestion() { return ingestion_; }
    // Takes up the jobs a previous run left unfinished.
    void recover() { ingestion_.recover(); }
    // Ends the jobs; no live event after this.
    void shut_down() { ingestion_.shut_down(); }

private:
    // Uploads, statuses, limits, reviews and links (ingestion_routes.cpp).
    void add_routes() override;
    Reply presigned(RequestContext& ctx);
    Reply put_object(RequestContext& ctx);

    // Job speed, failures, retries, limits and lifetimes (ingestion_controls.cpp).
    void add_controls() override;
    Reply set_speed(RequestContext& ctx);
    Reply fail_next(RequestContext& ctx);
    Reply retry_next(RequestContext& ctx);
    Reply set_limits(RequestContext& ctx);

    Accounts& accounts_;
    std::string demo_tenant_id_;
    LinkSuggestions link_suggestions_;
    Ingestion ingestion_;
};

}  // namespace devserver
