// Test controls of data loading: job speed, forced failures and retries, tenant
// limits, review and URL lifetimes, and object-store refusals.
#include "devserver/controls/control_requests.h"
#include "devserver/ingestion/ingestion_area.h"
#include "devserver/ingestion/ingestion_limits.h"

namespace devserver {

// A missing delayMs is refused rather than defaulted, and both ends of the range are allowed: 0
// and 600000 pass, 600001 does not.
Reply IngestionArea::set_speed(RequestContext& ctx) {
    const auto delay = optional_integer(ctx.body, "delayMs");
    if (!delay || *delay < 0 || *delay > 600000) {
        return Reply::error(
            ApiError::unprocessable("delayMs debe ser un entero entre 0 y 600000", "delayMs"));
    }
    // This field is atomic, so it is written without the controls' mutex that the two setters
    // below must take.
    ingestion_.controls().step_delay_ms.store(*delay);
    return Reply::json({{"delayMs", *delay}});
}

// A message given by the caller is kept exactly as sent; only the default is put into the "[500]
// internal: ..." form by failure_message. A second call replaces the first message, since there is
// a single slot.
Reply IngestionArea::fail_next(RequestContext& ctx) {
    const std::string message =
        optional_string(ctx.body, "message")
            .value_or(failure_message(500, "internal", "Falla simulada del procesamiento."));
    auto& controls = ingestion_.controls();
    std::lock_guard lock(controls.mutex);
    controls.fail_next = message;
    return Reply::json({{"message", message}});
}

// Without `times` one retry is set. The count replaces the previous one instead of adding to it: 3
// and then 2 leaves 2, and 0 takes back retries still waiting.
Reply IngestionArea::retry_next(RequestContext& ctx) {
    const auto times = optional_integer(ctx.body, "times").value_or(1);
    if (times < 0 || times > 100) {
        return Reply::error(ApiError::unprocessable("times no es válido", "times"));
    }
    auto& controls = ingestion_.controls();
    std::lock_guard lock(controls.mutex);
    controls.retries_next = times;
    return Reply::json({{"times", times}});
}

Reply IngestionArea::set_limits(RequestContext& ctx) {
    auto tenant = named_tenant(accounts_, ctx.body, demo_tenant_id_);
    if (!tenant) {
        return Reply::error(tenant.error());
    }
    const auto& tenant_id = *tenant;
    // value() throws on JSON that is not an object, so the type is tested first. The reset has to
    // precede limits_of below: a body with a reset and one limit then ends with that limit changed
    // and the others at their defaults.
    if (ctx.body.is_object() && ctx.body.value("reset", false) == true) {
        reset_limits(shared().store, tenant_id);
    }
    auto limits = limits_of(shared().store, tenant_id);
    // A body that is not an object merges as an empty one, which changes nothing.
    if (!limits.merge(ctx.body.is_object() ? ctx.body : nlohmann::json::object())) {
        return Reply::error(ApiError::unprocessable("Los límites deben ser enteros", "maxFileBytes"));
    }
    if (!save_limits(shared().store, tenant_id, limits)) {
        return Reply::error(ApiError::internal("No se pudieron guardar los límites"));
    }
    return Reply::json(limits.to_json());
}

// The handlers capture `this`, so the area must outlive every request the router can still pass to
// them.
void IngestionArea::add_controls() {
    auto& router = shared().router;
    add_control(router, "POST", "/ingestion/speed", [this](RequestContext& ctx) { return set_speed(ctx); });
    add_control(router, "POST", "/ingestion/fail-next",
                [this](RequestContext& ctx) { return fail_next(ctx); });
    add_control(router, "POST", "/ingestion/retry-next",
                [this](RequestContext& ctx) { return retry_next(ctx); });
    add_control(router, "POST", "/ingestion/limits", [this](RequestContext& ctx) { return set_limits(ctx); });
    // A waiting review is measured against the expiry recorded in its own job (see expire_if_due),
    // not against this setting.
    add_control(router, "POST", "/ingestion/review-lifetime", [this](RequestContext& ctx) {
        return set_seconds(ingestion_.controls().review_lifetime_s, ctx.body);
    });
    add_control(router, "POST", "/objects/refuse-next", [this](RequestContext& ctx) {
        return force_next(ingestion_.controls().refused_puts, ctx.body);
    });
    add_control(router, "POST", "/objects/url-lifetime", [this](RequestContext& ctx) {
        return set_seconds(ingestion_.controls().url_lifetime_s, ctx.body);
    });
}

}  // namespace devserver
