#include "host/update_service.h"

#include <spdlog/spdlog.h>

namespace virelant {

std::map<std::string, webshell::Operation> UpdateService::operations() {
    return {
        {"Version", webshell::bind(this, &UpdateService::Version)},
        {"Enabled", webshell::bind(this, &UpdateService::Enabled)},
        {"Reason", webshell::bind(this, &UpdateService::Reason)},
    };
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): bound as a member operation
std::string UpdateService::Version() {
    return VIRELANT_VERSION;
}

bool UpdateService::Enabled() {
    std::lock_guard lock(mu_);
    return enabled_;
}

std::string UpdateService::Reason() {
    std::lock_guard lock(mu_);
    return reason_;
}

void UpdateService::setState(bool enabled, std::string reason) {
    std::lock_guard lock(mu_);
    enabled_ = enabled;
    reason_ = std::move(reason);
}

void configureUpdater(UpdateService& service) {
    // This build carries no update feed yet, so updates stay off.
    service.setState(false, "updates are not available in this build");
    spdlog::info("updater: disabled: {}", service.Reason());
}

}  // namespace virelant
