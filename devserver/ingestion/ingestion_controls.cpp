// Test controls of data loading: job speed, forced failures and retries, tenant
// limits, review and URL lifetimes, and object-store refusals.
#include "devserver/app/areas.h"
#include "devserver/app/services.h"
#include "devserver/controls/control_requests.h"
#include "devserver/ingestion/ingestion_limits.h"

namespace devserver {

namespace {

Reply set_speed(Services& services, RequestContext& ctx) {
    const auto delay = optional_integer(ctx.body, "delayMs");
    if (!delay || *delay < 0 || *delay > 600000) {
        return Reply::error(
            ApiError::unprocessable("delayMs debe ser un entero entre 0 y 600000", "delayMs"));
    }
    services.ingestion->controls().step_delay_ms.store(*delay);
    return Reply::json({{"delayMs", *delay}});
}

Reply fail_next(Services& services, RequestContext& ctx) {
    const std::string message =
        optional_string(ctx.body, "message")
            .value_or(failure_message(500, "internal", "Falla simulada del procesamiento."));
    auto& controls = services.ingestion->controls();
    std::lock_guard lock(controls.mutex);
    controls.fail_next = message;
    return Reply::json({{"message", message}});
}

Reply retry_next(Services& services, RequestContext& ctx) {
    const auto times = optional_integer(ctx.body, "times").value_or(1);
    if (times < 0 || times > 100) {
        return Reply::error(ApiError::unprocessable("times no es válido", "times"));
    }
    auto& controls = services.ingestion->controls();
    std::lock_guard lock(controls.mutex);
    controls.retries_next = times;
    return Reply::json({{"times", times}});
}

Reply set_limits(Services& services, RequestContext& ctx) {
    auto tenant = named_tenant(*services.accounts, ctx.body, services.demo_tenant_id);
    if (!tenant) {
        return Reply::error(tenant.error());
    }
    const auto& tenant_id = *tenant;
    if (ctx.body.is_object() && ctx.body.value("reset", false) == true) {
        reset_limits(*services.store, tenant_id);
    }
    auto limits = limits_of(*services.store, tenant_id);
    if (!limits.merge(ctx.body.is_object() ? ctx.body : nlohmann::json::object())) {
        return Reply::error(ApiError::unprocessable("Los límites deben ser enteros", "maxFileBytes"));
    }
    if (!save_limits(*services.store, tenant_id, limits)) {
        return Reply::error(ApiError::internal("No se pudieron guardar los límites"));
    }
    return Reply::json(limits.to_json());
}

}  // namespace

void add_ingestion_controls(Services& services) {
    auto& router = services.router;
    auto& controls = services.ingestion->controls();
    add_control(router, "POST", "/ingestion/speed",
                [&](RequestContext& ctx) { return set_speed(services, ctx); });
    add_control(router, "POST", "/ingestion/fail-next",
                [&](RequestContext& ctx) { return fail_next(services, ctx); });
    add_control(router, "POST", "/ingestion/retry-next",
                [&](RequestContext& ctx) { return retry_next(services, ctx); });
    add_control(router, "POST", "/ingestion/limits",
                [&](RequestContext& ctx) { return set_limits(services, ctx); });
    add_control(router, "POST", "/ingestion/review-lifetime",
                [&](RequestContext& ctx) { return set_seconds(controls.review_lifetime_s, ctx.body); });
    add_control(router, "POST", "/objects/refuse-next",
                [&](RequestContext& ctx) { return force_next(controls.refused_puts, ctx.body); });
    add_control(router, "POST", "/objects/url-lifetime",
                [&](RequestContext& ctx) { return set_seconds(controls.url_lifetime_s, ctx.body); });
}

}  // namespace devserver
