// Self-update, bound to the page as "virelant.UpdateService". Until the
// updater is configured the service reports itself disabled with a reason.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "webshell/service.h"

namespace virelant {

class UpdateService final : public webshell::Service {
public:
    [[nodiscard]] std::string serviceName() const override { return "virelant.UpdateService"; }
    [[nodiscard]] std::map<std::string, webshell::Operation> operations() override;

    std::string Version();
    bool Enabled();
    std::string Reason();

    // Set by the updater's configuration step; never fails the start-up.
    void setState(bool enabled, std::string reason);

private:
    std::mutex mu_;
    bool enabled_ = false;
    std::string reason_;
};

// Decides whether updates can run in this build; never stops the start-up.
void configureUpdater(UpdateService& service);

}  // namespace virelant
