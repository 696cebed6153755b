#pragma once

#include <memory>
#include <optional>
#include <string>

#include "devserver/app/options.h"
#include "devserver/auth/accounts.h"
#include "devserver/auth/auth_controls.h"
#include "devserver/auth/sessions.h"
#include "devserver/auth/tokens.h"
#include "devserver/charts/chart_jobs.h"
#include "devserver/datasets/datasets.h"
#include "devserver/events/sse_hub.h"
#include "devserver/events/stream_controls.h"
#include "devserver/http/cors.h"
#include "devserver/http/routes.h"
#include "devserver/ingestion/ingestion.h"
#include "devserver/ingestion/link_suggestions.h"
#include "devserver/notifications/notifications.h"
#include "devserver/sample/demo_sample.h"
#include "devserver/storage/object_store.h"
#include "devserver/storage/store.h"
#include "devserver/templates/templates.h"

namespace devserver {

// What the areas' routes share. Built once by StandIn; outlives every request.
struct Services {
    Options options;
    std::string public_url;  // what presigned URLs start with; set once the port is bound
    std::unique_ptr<Store> store;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<Sessions> sessions;
    std::unique_ptr<TokenSigner> tokens;
    AuthControls auth_controls;
    std::unique_ptr<Notifications> notifications;
    std::string demo_tenant_id;
    SseHub hub;
    StreamControls stream_controls;
    CorsPolicy cors{{}};
    Router router;
    std::unique_ptr<ObjectStore> objects;
    std::unique_ptr<Datasets> datasets;
    std::unique_ptr<LinkSuggestions> link_suggestions;
    // Made by its area's routes; goes before the object store its jobs write to.
    std::unique_ptr<Templates> templates;
    // Made by its area's routes; its job thread reads the datasets and writes the feed.
    std::unique_ptr<ChartJobs> chart_jobs;
    // Last, so it goes first: its job thread uses everything above.
    std::unique_ptr<Ingestion> ingestion;
    // After ingestion, so it goes before it: its thread hands the sample to ingestion.
    std::unique_ptr<DemoSample> sample;
    std::optional<std::string> sample_path;  // the sample workbook kept in the data folder
};

}  // namespace devserver
