// Self-update from a signed JSON feed: check, download-and-install, restart,
// periodic checks, and the page events that report them:
//
//   "updater:available"  {version, notes, artifact: {size}}   (periodic checks)
//   "updater:progress"   {written, total}                     (download)
//   "updater:ready"      {}                                   (installed)
//   "updater:error"      {message}                            (install failed)
//
// Only files whose Ed25519 signature verifies with the built-in key are
// installed, and only versions strictly newer than the running one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/context.h"
#include "webshell/error.h"
#include "webshell/updater/feed.h"
#include "webshell/updater/install.h"
#include "webshell/updater/signature.h"
#include "webshell/updater/version.h"

namespace webshell {
class Shell;
}

namespace webshell::updater {

// Where releases are listed: a JSON feed address and its channel.
struct FeedProvider {
    std::string url;
    std::string channel;
};

// Fails with "updater: ..." when the address cannot serve as a feed.
[[nodiscard]] Result<FeedProvider> jsonFeedProvider(const std::string& url, const std::string& channel,
                                                    bool allowLoopbackHttp);

struct UpdaterConfig {
    std::string currentVersion;
    std::vector<FeedProvider> providers;
    std::string publicKey;  // PEM
    std::chrono::milliseconds checkInterval{std::chrono::hours(6)};
    std::string channel;
    // Empty: the running executable / this build's platform.
    std::string executablePath;
    std::string platform;
    // Plain http to loopback hosts, for tests only.
    bool allowLoopbackHttp = false;
};

class Updater {
public:
    // Fails when the configuration is unusable (version, key, providers).
    static Result<std::unique_ptr<Updater>> create(UpdaterConfig config);

    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;
    Updater(Updater&&) = delete;
    Updater& operator=(Updater&&) = delete;
    ~Updater();

    [[nodiscard]] const InstallPlan& plan() const noexcept { return plan_; }

    // The newest applicable release, remembered for install(); none when the
    // running version is current.
    [[nodiscard]] Result<std::optional<Release>> check(const Context& ctx);

    // Downloads the release of the last check (checking first when there was
    // none), verifies size and signature, installs it. Progress and the
    // outcome go to the page when a shell is attached.
    [[nodiscard]] std::optional<Error> downloadAndInstall(const Context& ctx);

    // Ends the application so that restartIfRequested() can start the
    // installed release; fails when nothing has been installed.
    [[nodiscard]] std::optional<Error> restart();

    // Attaches the page (events) and starts the periodic checks, which end
    // with `appCtx`. stop() waits for them.
    void start(const Context& appCtx, Shell& shell);
    void stop();

    // After the application has ended: replaces this process with the
    // installed executable, same arguments. Returns only when no restart was
    // asked for, or with the reason starting it failed.
    [[nodiscard]] std::optional<Error> restartIfRequested(char** argv);

private:
    Updater(UpdaterConfig config, Version running, PublicKey key, InstallPlan plan);
    void emit(const std::string& name, const nlohmann::json& data);
    [[nodiscard]] std::optional<Error> install(const Context& ctx, const Release& release);
    void periodicChecks(const Context& ctx);

    UpdaterConfig config_;
    Version running_;
    PublicKey key_;
    InstallPlan plan_;

    std::mutex mu_;
    std::optional<Release> pending_;
    bool installing_ = false;
    bool installed_ = false;
    bool restartRequested_ = false;
    Shell* shell_ = nullptr;
    std::optional<Context> checksCtx_;
    std::thread checks_;
};

}  // namespace webshell::updater
