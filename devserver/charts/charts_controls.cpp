// Test controls of the chart jobs: failing the next ones and holding them in
// PROCESSING, so that end-to-end tests reach the failure and the polling paths of the
// client.
#include "devserver/charts/charts_area.h"
#include "devserver/controls/control_requests.h"

namespace devserver {

namespace {

// {failNext?, message?, holdMs?, release?}: the next `failNext` chart jobs asked for
// fail (with `message`, or a default one; 0 takes back what is left); from now on jobs
// stay `holdMs` in PROCESSING; `release: true` ends the hold of the jobs held now (and
// sets holdMs back to 0). Answers the settings in force.
Reply configure(ChartJobs& jobs, RequestContext& ctx) {
    auto& controls = jobs.controls();
    const auto fail_next = optional_integer(ctx.body, "failNext");
    if (fail_next && (*fail_next < 0 || *fail_next > 1000)) {
        return Reply::error(
            ApiError::unprocessable("failNext debe ser un entero entre 0 y 1000", "failNext"));
    }
    const auto hold = read_hold(ctx.body);
    if (!hold) {
        return Reply::error(hold.error());
    }
    if (hold->release) {
        jobs.release_held();
    }
    std::lock_guard lock(controls.mutex);
    if (fail_next) {
        controls.fail_next = static_cast<int>(*fail_next);
    }
    read_message(ctx.body, controls.message);
    if (hold->hold_ms) {
        controls.hold_ms = *hold->hold_ms;
    }
    nlohmann::json out = {{"failNext", controls.fail_next}, {"holdMs", controls.hold_ms}};
    if (controls.message) {
        out["message"] = *controls.message;
    }
    return Reply::json(out);
}

}  // namespace

void ChartsArea::add_controls() {
    add_control(shared().router, "POST", "/charts",
                [this](RequestContext& ctx) { return configure(jobs_, ctx); });
}

}  // namespace devserver
