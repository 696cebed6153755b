// Self-update, bound to the page as "virelant.UpdateService". The shell's
// updater does the work; this service decides at start-up whether this build
// may update itself (a development build or one without its public key may
// not, and says why) and answers the page's calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "webshell/service.h"
#include "webshell/updater/updater.h"

namespace virelant {

// What Check answers when a newer release exists.
struct UpdateInfo {
    std::string version;
    std::string notes;
    std::int64_t size = 0;
};
void to_json(nlohmann::json& j, const UpdateInfo& info);

// The update settings fixed into the executable.
struct UpdateSettings {
    std::string version;  // "dev" marks a development build
    std::string feedUrl;  // the channel's JSON feed
    std::string channel = "stable";
    std::string publicKey;  // Ed25519, PEM; empty when the build has none
    bool allowLoopbackHttp = false;
    std::string executablePath;  // empty: the running executable
};

// This build's settings.
[[nodiscard]] UpdateSettings builtInUpdateSettings();

// Under --automation only, tests may point the program at a feed and key of
// their own and pose as another running version:
//   VIRELANT_UPDATE_FEED         the feed address (http allowed on loopback)
//   VIRELANT_UPDATE_PUBLIC_KEY   the public key, PEM text or a path to a PEM file
//   VIRELANT_UPDATE_VERSION      the running version
// Without --automation the settings are returned unchanged.
[[nodiscard]] UpdateSettings withAutomationOverrides(UpdateSettings settings, bool automation,
                                                     const std::function<const char*(const char*)>& getenv);

class UpdateService final : public webshell::Service {
public:
    [[nodiscard]] std::string serviceName() const override { return "virelant.UpdateService"; }
    [[nodiscard]] std::map<std::string, webshell::Operation> operations() override;
    void startup(const webshell::Context& appContext, webshell::Shell& shell) override;
    void shutdown() override;

    std::string Version();
    bool Enabled();
    // An UpdateInfo, or null when there is nothing newer or updates are off.
    webshell::Result<nlohmann::json> Check();
    webshell::Result<nlohmann::json> Install();
    webshell::Result<nlohmann::json> Restart();

    // Why updates are off; empty when they are on. Not offered to the page.
    [[nodiscard]] std::string reason();

    // Set once by configureUpdater, before the window opens.
    void setState(bool enabled, std::string reason, std::string version,
                  std::unique_ptr<webshell::updater::Updater> updater);

    // After the application has ended: starts the installed release in place
    // of this process when the page asked for a restart. Returns only when it
    // did not, or could not.
    void restartIfRequested(char** argv);

private:
    std::mutex mu_;
    bool enabled_ = false;
    std::string reason_;
    std::string version_ = VIRELANT_VERSION;
    std::unique_ptr<webshell::updater::Updater> updater_;
    webshell::Context ctx_ = webshell::Context::background();
};

// The text Install and Restart fail with while updates are off.
inline constexpr const char* kUpdaterInactive = "el actualizador no esta activo en este build";

// Decides whether updates can run in this build; never stops the start-up.
void configureUpdater(UpdateService& service, const UpdateSettings& settings);

}  // namespace virelant
