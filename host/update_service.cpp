/*
 * Connects the page's update operations to the webshell updater and decides at configuration time
 * whether updating is available at all. Settings come from the build, may be overridden from the
 * environment under automation, and go to configureUpdater, which builds an updater or records why
 * there is none. setState only stores the updater; startup starts whichever one is stored at that
 * moment, so configuration has to come first. `mu_` guards the service's fields, while checks,
 * downloads and restarts run outside it.
 */
#include "host/update_service.h"

#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

namespace virelant {

// Generated at configure time from build/updater/public-key.pem (empty when
// the file is absent).
extern const char* const kBuiltInUpdatePublicKey;

namespace {

using webshell::Error;
using webshell::Result;
using Json = nlohmann::json;

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r\n\f\v");
    return std::string(s.substr(first, last - first + 1));
}

// Accepts either the PEM text itself or the path of a file holding it. A file that cannot be read
// yields empty text, which configureUpdater treats as a missing key.
std::string keyFrom(const std::string& value) {
    if (value.find("-----BEGIN") != std::string::npos) {
        return value;
    }
    std::ifstream in(value, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// nlohmann::json finds this by argument-dependent lookup when Check builds a Json from an
// UpdateInfo.
void to_json(Json& j, const UpdateInfo& info) {
    j = Json{{"version", info.version}, {"notes", info.notes}, {"size", info.size}};
}

UpdateSettings builtInUpdateSettings() {
    UpdateSettings s;
    s.version = VIRELANT_VERSION;
    s.feedUrl = VIRELANT_UPDATE_FEED_URL;
    s.publicKey = kBuiltInUpdatePublicKey;
    return s;
}

// Without automation the environment is not consulted and the settings come back unchanged. With
// it, plain HTTP to loopback is allowed even if no variable is set, and each variable replaces one
// setting on its own.
UpdateSettings withAutomationOverrides(UpdateSettings settings, bool automation,
                                       const std::function<const char*(const char*)>& getenv) {
    if (!automation) {
        return settings;
    }
    settings.allowLoopbackHttp = true;
    auto value = [&](const char* name) -> std::optional<std::string> {
        const char* v = getenv(name);
        // A variable that is set but empty counts as unset, so it cannot blank out a built-in
        // value.
        return v != nullptr && *v != '\0' ? std::optional<std::string>(v) : std::nullopt;
    };
    if (auto feed = value("VIRELANT_UPDATE_FEED")) {
        settings.feedUrl = *feed;
    }
    if (auto key = value("VIRELANT_UPDATE_PUBLIC_KEY")) {
        settings.publicKey = keyFrom(*key);
    }
    if (auto version = value("VIRELANT_UPDATE_VERSION")) {
        settings.version = *version;
    }
    return settings;
}

std::map<std::string, webshell::Operation> UpdateService::operations() {
    return {
        {"Version", webshell::bind(this, &UpdateService::Version)},
        {"Enabled", webshell::bind(this, &UpdateService::Enabled)},
        {"Check", webshell::bind(this, &UpdateService::Check)},
        {"Install", webshell::bind(this, &UpdateService::Install)},
        {"Restart", webshell::bind(this, &UpdateService::Restart)},
    };
}

// The context is kept even when there is no updater; Check and Install later run under it.
void UpdateService::startup(const webshell::Context& appContext, webshell::Shell& shell) {
    std::lock_guard lock(mu_);
    ctx_ = appContext;
    if (updater_) {
        updater_->start(appContext, shell);
    }
}

void UpdateService::shutdown() {
    std::lock_guard lock(mu_);
    if (updater_) {
        updater_->stop();
    }
}

std::string UpdateService::Version() {
    std::lock_guard lock(mu_);
    return version_;
}

bool UpdateService::Enabled() {
    std::lock_guard lock(mu_);
    return enabled_;
}

std::string UpdateService::reason() {
    std::lock_guard lock(mu_);
    return reason_;
}

// Answers null both when updating is disabled and when no newer release was found; only a failed
// check is an error.
Result<Json> UpdateService::Check() {
    webshell::updater::Updater* updater = nullptr;
    webshell::Context ctx = webshell::Context::background();
    {
        // Pointer and context are copied under the lock and used after it is released, so a slow
        // check does not block Version or Enabled. The raw pointer stays valid only while setState
        // does not replace the updater.
        std::lock_guard lock(mu_);
        if (!enabled_) {
            return Json(nullptr);
        }
        updater = updater_.get();
        ctx = ctx_;
    }
    auto found = updater->check(ctx);
    if (!found.ok()) {
        return found.error();
    }
    // The result holds an optional: the call can succeed and still carry no release.
    if (!found.value()) {
        return Json(nullptr);
    }
    const auto& release = *found.value();
    return Json(
        UpdateInfo{release.version, release.notes, static_cast<std::int64_t>(release.artifact->size)});
}

// Unlike Check, a disabled updater is an error here, because the caller asked for an action that
// cannot take place. The lock is again released before the download begins.
Result<Json> UpdateService::Install() {
    webshell::updater::Updater* updater = nullptr;
    webshell::Context ctx = webshell::Context::background();
    {
        std::lock_guard lock(mu_);
        if (!enabled_) {
            return Error(kUpdaterInactive);
        }
        updater = updater_.get();
        ctx = ctx_;
    }
    // The optional holds an error, so a value means failure and an empty one success.
    if (auto failed = updater->downloadAndInstall(ctx)) {
        spdlog::warn("{}", failed->message());
        return *failed;
    }
    spdlog::info("updater: update installed in {}", updater->plan().target);
    return Json(nullptr);
}

Result<Json> UpdateService::Restart() {
    webshell::updater::Updater* updater = nullptr;
    {
        std::lock_guard lock(mu_);
        if (!enabled_) {
            return Error(kUpdaterInactive);
        }
        updater = updater_.get();
    }
    if (auto failed = updater->restart()) {
        return *failed;
    }
    spdlog::info("updater: restarting into the installed version");
    return Json(nullptr);
}

// All four fields change under one lock, so no reader sees a mix of old and new state. Callers
// must pass an updater whenever `enabled` is true, since the operations check only that flag
// before using the pointer. Assigning `updater_` destroys the previous updater while the lock is
// held.
void UpdateService::setState(bool enabled, std::string reason, std::string version,
                             std::unique_ptr<webshell::updater::Updater> updater) {
    std::lock_guard lock(mu_);
    enabled_ = enabled;
    reason_ = std::move(reason);
    version_ = std::move(version);
    updater_ = std::move(updater);
}

// Tests the pointer instead of `enabled_`. With no caller to return an error to, a failed restart
// is only logged.
void UpdateService::restartIfRequested(char** argv) {
    webshell::updater::Updater* updater = nullptr;
    {
        std::lock_guard lock(mu_);
        updater = updater_.get();
    }
    if (updater == nullptr) {
        return;
    }
    if (auto failed = updater->restartIfRequested(argv)) {
        spdlog::error("{}", failed->message());
    }
}

// Each check that fails stores a disabled state with its reason and returns, so later steps can
// rely on the earlier ones. The version is stored in every case, which lets Version answer even
// when updating is off.
void configureUpdater(UpdateService& service, const UpdateSettings& settings) {
    // A feed URL of blanks counts as none. This case is not logged, unlike the other reasons for
    // being disabled.
    if (settings.version == "dev" || trimmed(settings.feedUrl).empty()) {
        service.setState(false, "build de desarrollo (sin version o sin URL de actualizaciones)",
                         settings.version, nullptr);
        return;
    }
    // Trimming drops the line break that usually ends a PEM file and makes a key of mere white
    // space count as missing.
    const std::string key = trimmed(settings.publicKey);
    if (key.empty()) {
        const std::string reason = "falta la clave publica en build/updater/public-key.pem";
        service.setState(false, reason, settings.version, nullptr);
        spdlog::info("updater: disabled: {}", reason);
        return;
    }
    auto provider =
        webshell::updater::jsonFeedProvider(settings.feedUrl, "stable", settings.allowLoopbackHttp);
    if (!provider.ok()) {
        service.setState(false, provider.error().message(), settings.version, nullptr);
        spdlog::info("updater: disabled: {}", provider.error().message());
        return;
    }
    webshell::updater::UpdaterConfig config;
    config.currentVersion = settings.version;
    config.providers = {provider.value()};
    config.publicKey = key;
    config.checkInterval = std::chrono::hours(6);
    config.channel = "stable";
    config.executablePath = settings.executablePath;
    config.allowLoopbackHttp = settings.allowLoopbackHttp;
    // `config` is moved from here and must not be read afterwards; the log line below uses
    // `settings`.
    auto updater = webshell::updater::Updater::create(std::move(config));
    if (!updater.ok()) {
        service.setState(false, updater.error().message(), settings.version, nullptr);
        spdlog::info("updater: disabled: {}", updater.error().message());
        return;
    }
    // The updater is held by a unique_ptr, so it has to be moved out of the result; from here on
    // the service owns it.
    service.setState(true, "", settings.version, std::move(updater).value());
    spdlog::info("updater: version {}, feed {}", settings.version, settings.feedUrl);
}

}  // namespace virelant
