// Test controls of the template jobs: failing them and holding them in PROCESSING, so
// that end-to-end tests reach the failure and the polling paths of the client.
#include "devserver/controls/control_requests.h"
#include "devserver/templates/templates_area.h"

namespace devserver {

namespace {

// {fail?, message?, holdMs?, release?, urlLifetimeSeconds?}: from now on every template
// job fails (with `message`, or a default one) while `fail` is true, and stays `holdMs`
// in PROCESSING; `release: true` ends the hold of the jobs held now (and sets holdMs
// back to 0); download links live `urlLifetimeSeconds` (0 or less: already lapsed).
// Answers the settings in force.
Reply configure(Templates& templates, RequestContext& ctx) {
    auto& controls = templates.controls();
    auto fail = optional_boolean(ctx.body, "fail");
    if (!fail) {
        return Reply::error(fail.error());
    }
    const auto hold = read_hold(ctx.body);
    if (!hold) {
        return Reply::error(hold.error());
    }
    if (hold->release) {
        templates.release_held();
    }
    if (const auto lifetime = optional_integer(ctx.body, "urlLifetimeSeconds")) {
        controls.url_lifetime_s.store(*lifetime);
    }
    std::lock_guard lock(controls.mutex);
    if (const auto value = *fail) {
        controls.fail = *value;
    }
    read_message(ctx.body, controls.message);
    if (hold->hold_ms) {
        controls.hold_ms = *hold->hold_ms;
    }
    nlohmann::json out = {{"fail", controls.fail},
                          {"holdMs", controls.hold_ms},
                          {"urlLifetimeSeconds", controls.url_lifetime_s.load()}};
    if (controls.message) {
        out["message"] = *controls.message;
    }
    return Reply::json(out);
}

}  // namespace

void TemplatesArea::add_controls() {
    add_control(shared().router, "POST", "/templates",
                [this](RequestContext& ctx) { return configure(templates_, ctx); });
}

}  // namespace devserver
