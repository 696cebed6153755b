// The chart studio's endpoints: chart requests and their jobs, the saved results (the
// studio's history) and the guide of what the tenant's loaded data lets a user ask.
// Everything reads the tenant's data, so every call needs the READ permission; keeping
// a result needs CREATE, and deleting one needs DELETE unless the caller saved it.
#include <algorithm>

#include "devserver/analysis/chart_answers.h"
#include "devserver/charts/charts_area.h"

namespace devserver {

namespace {

// Checks the request and starts the job, answering 202 with its id because the charts come later,
// through job_status or the live event. Nothing is started when a check fails.
Reply generate(ChartJobs& jobs, RequestContext& ctx) {
    const auto& body = ctx.body;
    // A body that is not an object ends up like one without a prompt, with the same 400.
    const auto prompt = body.is_object() ? body.find("queryPrompt") : body.end();
    // A prompt of blanks is still a prompt: the reader answers what can be asked.
    if (prompt == body.end() || !prompt->is_string() || prompt->get_ref<const std::string&>().empty()) {
        return Reply::error(ApiError::bad_request("El prompt no puede estar vacío", "queryPrompt"));
    }
    // A missing provider and an empty "provider=" both fall back to the default; any other text
    // has to be a known name.
    auto provider = ctx.query("provider").value_or("");
    if (provider.empty()) {
        provider = kDefaultChartProvider;
    }
    if (!known_chart_provider(provider)) {
        return Reply::error(
            ApiError::unprocessable("Proveedor no disponible: elige gemini o claude", "provider"));
    }
    // An empty "model=" counts as no model named, so the job does not store an empty string as the
    // caller's choice.
    auto model = ctx.query("model");
    if (model && model->empty()) {
        model.reset();
    }
    return Reply::json(jobs.start(ctx.auth(), prompt->get<std::string>(), provider, model), 202);
}

// A job of another tenant and an unknown id give the same 404, since jobs.status returns none for
// both.
Reply job_status(ChartJobs& jobs, RequestContext& ctx) {
    auto status = jobs.status(ctx.auth(), ctx.param("id"));
    if (!status) {
        return Reply::error(ApiError::not_found("El trabajo de gráficos no existe"));
    }
    return Reply::json(std::move(*status));
}

// CREATE is asked for on top of the READ that the reading wrapper has already checked. The reply
// is the summary, without the charts the client has just sent.
Reply save(SavedCharts& saved, RequestContext& ctx) {
    if (!ctx.auth().has_permission("CREATE")) {
        return Reply::error(ApiError::forbidden("No tienes permiso para guardar gráficos"));
    }
    auto request = read_save_request(ctx.body);
    if (!request) {
        return Reply::error(request.error());
    }
    return Reply::json(saved.save(ctx.auth(), std::move(*request)).summary_json(), 201);
}

Reply list_saved(SavedCharts& saved, RequestContext& ctx) {
    // Starts as an array so that an empty history answers [] and not null.
    nlohmann::json items = nlohmann::json::array();
    for (const auto& record : saved.list(ctx.auth().tenant_id)) {
        items.push_back(record.summary_json());
    }
    return Reply::json(std::move(items));
}

// The tenant is part of the lookup, so an id that belongs to another tenant is simply not found.
Reply open_saved(SavedCharts& saved, RequestContext& ctx) {
    const auto record = saved.find(ctx.auth().tenant_id, ctx.param("id"));
    if (!record) {
        return Reply::error(ApiError::not_found("El gráfico guardado no existe"));
    }
    return Reply::json(record->detail_json());
}

// The record is loaded first because the decision depends on who saved it. An unknown id is
// therefore a 404 even for a caller who lacks DELETE.
Reply delete_saved(SavedCharts& saved, RequestContext& ctx) {
    const auto& user = ctx.auth();
    const auto record = saved.find(user.tenant_id, ctx.param("id"));
    if (!record) {
        return Reply::error(ApiError::not_found("El gráfico guardado no existe"));
    }
    // Whoever saved the chart needs no DELETE permission; anyone else in the tenant does.
    if (record->user_id != user.id && !user.has_permission("DELETE")) {
        return Reply::error(ApiError::forbidden("Solo quien guardó el gráfico puede eliminarlo"));
    }
    // The result is not looked at: if another request removed the record since the lookup, the
    // answer is still an empty success.
    saved.remove(user.tenant_id, record->id);
    return Reply::no_content();
}

// Builds the topics anew from the caller's tenant on each call, so the guide follows the data that
// is loaded at that moment.
Reply guide(Datasets& datasets, RequestContext& ctx) {
    nlohmann::json topics = nlohmann::json::array();
    for (const auto& topic : analysis_guide(datasets, ctx.auth().tenant_id)) {
        topics.push_back({{"entity", topic.entity},
                          {"displayName", topic.display_name},
                          {"measures", topic.measures},
                          {"dimensions", topic.dimensions},
                          {"hasPeriod", topic.has_period},
                          {"examples", topic.examples}});
    }
    return Reply::json({{"topics", std::move(topics)}});
}

// Every route of the area reads the tenant's data: READ first, then the route's own work.
Handler reading(Handler handler) {
    return requiring("READ", "No tienes permiso para consultar los datos", std::move(handler));
}

}  // namespace

// Routes are added in the body, after jobs_ and saved_ are built, because the handlers reach both
// through this.
ChartsArea::ChartsArea(const Shared& shared, Datasets& datasets)
    : Area(shared),
      datasets_(datasets),
      jobs_(shared.store, shared.notifications, shared.hub, datasets, shared.options.job_delay),
      saved_(shared.store) {
    add_to_router();
}

// Each handler is wrapped in reading, which is what enforces READ; a route added without it would
// ask just for a signed-in user. The name in "{id}" has to match the ctx.param("id") the handlers
// use.
void ChartsArea::add_routes() {
    auto& router = shared().router;
    router.add("POST", "/visualizer/charts", Access::User,
               reading([this](RequestContext& ctx) { return generate(jobs_, ctx); }));
    router.add("GET", "/visualizer/charts/jobs/{id}", Access::User,
               reading([this](RequestContext& ctx) { return job_status(jobs_, ctx); }));
    router.add("GET", "/visualizer/saved-charts", Access::User,
               reading([this](RequestContext& ctx) { return list_saved(saved_, ctx); }));
    router.add("POST", "/visualizer/saved-charts", Access::User,
               reading([this](RequestContext& ctx) { return save(saved_, ctx); }));
    router.add("GET", "/visualizer/saved-charts/{id}", Access::User,
               reading([this](RequestContext& ctx) { return open_saved(saved_, ctx); }));
    router.add("DELETE", "/visualizer/saved-charts/{id}", Access::User,
               reading([this](RequestContext& ctx) { return delete_saved(saved_, ctx); }));
    router.add("GET", "/dashboard/analysis-guide", Access::User,
               reading([this](RequestContext& ctx) { return guide(datasets_, ctx); }));
}

}  // namespace devserver
