// The dashboards' endpoints: the template catalogue, how ready each template is for the
// tenant's data, the dashboards made from them, their rendering over the current data
// and each user's main dashboard. Everything reads the tenant's data, so every call
// needs READ; making a dashboard needs CREATE, and deleting one needs DELETE unless the
// caller made it.
#include <algorithm>

#include "devserver/analysis/field_roles.h"
#include "devserver/common/text.h"
#include "devserver/dashboards/dashboard_catalog.h"
#include "devserver/dashboards/dashboard_matching.h"
#include "devserver/dashboards/dashboard_render.h"
#include "devserver/dashboards/dashboards_area.h"

namespace devserver {

namespace {

using dashboards::DashboardInstances;
using nlohmann::json;

// Open, render, remove and set_default share this answer. Each of them looks the id up together
// with the caller's tenant, so the reply does not say why the lookup came back empty.
ApiError dashboard_not_found() {
    return ApiError::not_found("El tablero no existe");
}

Reply templates() {
    json out = json::array();
    for (const auto& dashboard : dashboards::catalog()) {
        out.push_back(dashboard.to_json());
    }
    return Reply::json({{"templates", std::move(out)}});
}

// Profiles the tenant's entities once and tries each template of the catalogue against those same
// profiles. A template that fits nothing stays in the list, with its status and what it misses.
Reply suggestions(Datasets& datasets, RequestContext& ctx) {
    const auto entities = analysis::profile_entities(datasets, ctx.auth().tenant_id);
    // Keeps the readiness beside the finished JSON, so that the sort compares the enum's values
    // and need not read the status name back out of the body. The sort relies on the order in
    // which Readiness declares its values.
    struct Suggestion {
        dashboards::Readiness readiness;
        json body;
    };
    std::vector<Suggestion> out;
    for (const auto& dashboard : dashboards::catalog()) {
        const auto match = dashboards::match_template(dashboard, entities);
        json body = {{"template", dashboard.to_json()},
                     {"status", dashboards::readiness_name(match.readiness)},
                     {"missing", match.missing}};
        // Without a matching entity the key is left out of the body, not sent as null.
        if (match.entity != nullptr) {
            body["matchedEntity"] = match.entity->entity.name;
        }
        out.push_back({match.readiness, std::move(body)});
    }
    // Ready first, then partial, then unavailable; the catalogue's order within each.
    std::stable_sort(out.begin(), out.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.readiness < b.readiness; });
    json list = json::array();
    for (auto& suggestion : out) {
        list.push_back(std::move(suggestion.body));
    }
    return Reply::json({{"suggestions", std::move(list)}});
}

// Checks run from cheap to costly: permission, template, name, and last the profiling of the
// tenant's data. Nothing is stored until all the checks have passed.
Reply create(DashboardInstances& instances, Datasets& datasets, RequestContext& ctx) {
    const auto& user = ctx.auth();
    if (!user.has_permission("CREATE")) {
        return Reply::error(ApiError::forbidden("No tienes permiso para crear tableros"));
    }
    const auto& body = ctx.body;
    // A body that is not an object yields end(), which the next test treats like a missing key. A
    // null, a list or a bare text is therefore answered as unprocessable, and the string access
    // after it is not reached.
    const auto slug = body.is_object() ? body.find("templateSlug") : body.end();
    if (slug == body.end() || !slug->is_string() || slug->get_ref<const std::string&>().empty()) {
        return Reply::error(ApiError::unprocessable("Elige la plantilla del tablero", "templateSlug"));
    }
    const auto* dashboard = dashboards::find_template(slug->get<std::string>());
    if (dashboard == nullptr) {
        return Reply::error(ApiError::unprocessable("La plantilla no existe", "templateSlug"));
    }
    std::string name;
    // The slug was found above, so the body is known to be an object here. An absent name and a
    // null one both mean that no name was given; a number or a list is an error.
    if (const auto given = body.find("name"); given != body.end() && !given->is_null()) {
        if (!given->is_string()) {
            return Reply::error(ApiError::unprocessable("El nombre del tablero debe ser un texto", "name"));
        }
        name = std::string(text::trim(given->get_ref<const std::string&>()));
    }
    // Measured after trimming, so spaces around the name do not count towards the limit.
    if (text::length(name) > dashboards::kMaxNameLength) {
        return Reply::error(
            ApiError::unprocessable("El nombre del tablero puede tener hasta 120 caracteres", "name"));
    }
    // Covers an absent name, a null one and one made of spaces alone, which the trim has emptied.
    if (name.empty()) {
        name = dashboard->name;
    }
    // The match points into the profiles, which must outlive it.
    const auto entities = analysis::profile_entities(datasets, user.tenant_id);
    const auto match = dashboards::match_template(*dashboard, entities);
    // Stays empty when no entity fits: the dashboard is created all the same, and a later render
    // records the entity once there is one.
    std::optional<std::string> matched;
    if (match.entity != nullptr) {
        matched = match.entity->entity.name;
    }
    return Reply::json(instances.create(user, dashboard->slug, name, matched).to_json(), 201);
}

Reply list(DashboardInstances& instances, RequestContext& ctx) {
    json out = json::array();
    for (const auto& instance : instances.list_own(ctx.auth())) {
        out.push_back(instance.to_json());
    }
    return Reply::json({{"instances", std::move(out)}});
}

// Looks up by tenant and id without comparing the instance's user_id, so a dashboard is not
// limited to the user who made it. Only remove looks at who that was.
Reply open(DashboardInstances& instances, RequestContext& ctx) {
    const auto instance = instances.find(ctx.auth().tenant_id, ctx.param("id"));
    if (!instance) {
        return Reply::error(dashboard_not_found());
    }
    return Reply::json(instance->to_json());
}

// Draws the widgets from the template the instance names, over the data as it is now. Although it
// answers a request to view, it may also update the instance's matched entity.
Reply render(DashboardInstances& instances, Datasets& datasets, RequestContext& ctx) {
    const auto& tenant = ctx.auth().tenant_id;
    const auto instance = instances.find(tenant, ctx.param("id"));
    if (!instance) {
        return Reply::error(dashboard_not_found());
    }
    // The instance stores just the slug, which the catalogue may not hold. The dashboard then
    // opens without widgets instead of failing.
    const auto* dashboard = dashboards::find_template(instance->template_slug);
    if (dashboard == nullptr) {
        return Reply::json({{"widgets", json::array()}});
    }
    // Matched again each time: data loaded since the last render counts.
    auto rendered = dashboards::render_dashboard(*dashboard, datasets, tenant);
    // Written back only when the match has changed, so repeated renders over the same data leave
    // the stored instance alone.
    if (rendered.matched_entity != instance->matched_entity) {
        instances.set_matched_entity(tenant, instance->id, rendered.matched_entity);
    }
    return Reply::json({{"widgets", std::move(rendered.widgets)}});
}

// The instance has to be found before permission is judged, because its user_id decides whether
// DELETE is needed at all. An unknown id thus gets the not-found answer whatever the caller's
// permissions.
Reply remove(DashboardInstances& instances, RequestContext& ctx) {
    const auto& user = ctx.auth();
    const auto instance = instances.find(user.tenant_id, ctx.param("id"));
    if (!instance) {
        return Reply::error(dashboard_not_found());
    }
    // Refuses only when both conditions hold: the creator passes without DELETE, and another user
    // passes with it.
    if (instance->user_id != user.id && !user.has_permission("DELETE")) {
        return Reply::error(ApiError::forbidden("Solo quien creó el tablero puede eliminarlo"));
    }
    instances.remove(user.tenant_id, instance->id);
    return Reply::no_content();
}

// A user without a main dashboard gets a null instanceId, not an error.
Reply default_instance(DashboardInstances& instances, RequestContext& ctx) {
    const auto id = instances.default_instance(ctx.auth());
    return Reply::json({{"instanceId", id ? json(*id) : json(nullptr)}});
}

// Uses the same guard as create for bodies that are not objects. The dashboard is looked up before
// the preference is stored, so an id that the tenant does not have is refused.
Reply set_default(DashboardInstances& instances, RequestContext& ctx) {
    const auto& body = ctx.body;
    const auto id = body.is_object() ? body.find("instanceId") : body.end();
    if (id == body.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) {
        return Reply::error(ApiError::unprocessable("Indica el tablero principal", "instanceId"));
    }
    const auto instance = instances.find(ctx.auth().tenant_id, id->get<std::string>());
    if (!instance) {
        return Reply::error(dashboard_not_found());
    }
    instances.set_default_instance(ctx.auth(), instance->id);
    return Reply::no_content();
}

// Every route below is wrapped here, so READ is asked for in one place and with one message. The
// handlers check only what goes beyond it, as create and remove do.
Handler reading(Handler handler) {
    return requiring("READ", "No tienes permiso para consultar los datos", std::move(handler));
}

}  // namespace

DashboardsArea::DashboardsArea(const Shared& shared, Datasets& datasets)
    : Area(shared), datasets_(datasets), instances_(shared.store) {
    // Done in this body, once datasets_ and instances_ are built, because the handlers use both.
    // While Area's own constructor runs, a virtual call would not yet reach this class's
    // add_routes.
    add_to_router();
}

// The handlers capture `this`, so the area must stay where it is and live for as long as the
// router may call them. The template list needs no capture, since it depends on neither tenant nor
// user.
void DashboardsArea::add_routes() {
    auto& router = shared().router;
    router.add("GET", "/dashboard/templates", Access::User,
               reading([](RequestContext&) { return templates(); }));
    router.add("GET", "/dashboard/suggestions", Access::User,
               reading([this](RequestContext& ctx) { return suggestions(datasets_, ctx); }));
    router.add("POST", "/dashboard/instances", Access::User,
               reading([this](RequestContext& ctx) { return create(instances_, datasets_, ctx); }));
    router.add("GET", "/dashboard/instances", Access::User,
               reading([this](RequestContext& ctx) { return list(instances_, ctx); }));
    router.add("GET", "/dashboard/instances/{id}", Access::User,
               reading([this](RequestContext& ctx) { return open(instances_, ctx); }));
    router.add("DELETE", "/dashboard/instances/{id}", Access::User,
               reading([this](RequestContext& ctx) { return remove(instances_, ctx); }));
    router.add("POST", "/dashboard/instances/{id}/render", Access::User,
               reading([this](RequestContext& ctx) { return render(instances_, datasets_, ctx); }));
    router.add("GET", "/dashboard/preferences/default", Access::User,
               reading([this](RequestContext& ctx) { return default_instance(instances_, ctx); }));
    router.add("PUT", "/dashboard/preferences/default", Access::User,
               reading([this](RequestContext& ctx) { return set_default(instances_, ctx); }));
}

}  // namespace devserver
