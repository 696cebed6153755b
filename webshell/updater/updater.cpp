#include "webshell/updater/updater.h"

#include <cerrno>
#include <system_error>

#include <spdlog/spdlog.h>
#include <unistd.h>

#include "webshell/shell.h"
#include "webshell/updater/transfer.h"

namespace webshell::updater {
namespace {

// A feed is a small document; anything bigger is not one.
constexpr std::uint64_t kMaxFeedBytes = 1024ULL * 1024ULL;
// A release file may take a while on a slow line.
constexpr std::chrono::minutes kDownloadTimeLimit{30};

// Progress events at most once per percent, so a fast local download does
// not flood the page with thousands of events.
class ProgressThrottle {
public:
    explicit ProgressThrottle(std::uint64_t total) : total_(total) {}
    // The first call and the one that reaches the total are due whatever the percent. With a total
    // of 1000, 5 gives percent 0 and is sent, 9 is still 0 and is dropped, 10 gives 1 and is sent.
    // A total of 0 counts as percent 0, which avoids the division.
    bool due(std::uint64_t written) {
        const auto percent = total_ > 0 ? written * 100 / total_ : 0;
        if (written != total_ && sent_ && percent == lastPercent_) {
            return false;
        }
        sent_ = true;
        lastPercent_ = percent;
        return true;
    }

private:
    std::uint64_t total_;
    std::uint64_t lastPercent_ = 0;
    bool sent_ = false;
};

}  // namespace

Result<FeedProvider> jsonFeedProvider(const std::string& url, const std::string& channel,
                                      bool allowLoopbackHttp) {
    if (channel.empty()) {
        return Error("updater: the feed needs a channel");
    }
    if (!urlAllowed(url, allowLoopbackHttp)) {
        return Error("updater: the feed address must be an https URL: " + quote(url));
    }
    return FeedProvider{url, channel};
}

// Everything is validated before an Updater exists, so its methods can rely on a parsed version, a
// key and at least one provider. Empty settings are filled in here, the channel from the first
// provider.
Result<std::unique_ptr<Updater>> Updater::create(UpdaterConfig config) {
    const auto running = parseVersion(config.currentVersion);
    if (!running) {
        return Error("updater: the current version " + quote(config.currentVersion) +
                     " is not a semantic version");
    }
    if (config.providers.empty()) {
        return Error("updater: no feed provider");
    }
    auto key = parsePublicKeyPem(config.publicKey);
    if (!key.ok()) {
        return key.error();
    }
    if (config.checkInterval.count() <= 0) {
        return Error("updater: the check interval must be positive");
    }
    if (config.platform.empty()) {
        config.platform = currentPlatform();
    }
    if (config.channel.empty()) {
        config.channel = config.providers.front().channel;
    }
    std::string exe = config.executablePath;
    if (exe.empty()) {
        auto found = runningExecutable();
        if (!found.ok()) {
            return found.error();
        }
        exe = std::move(found).value();
    }
    auto plan = planInstall(exe);
    return std::unique_ptr<Updater>(new Updater(std::move(config), *running, key.value(), std::move(plan)));
}

Updater::Updater(UpdaterConfig config, Version running, PublicKey key, InstallPlan plan)
    : config_(std::move(config)), running_(std::move(running)), key_(key), plan_(std::move(plan)) {}

Updater::~Updater() {
    stop();
}

// The pointer is copied under mu_ and used after unlocking, so that code reached from
// Shell::emit() can lock mu_ again. Without an attached shell the event is dropped.
void Updater::emit(const std::string& name, const nlohmann::json& data) {
    Shell* shell = nullptr;
    {
        std::lock_guard lock(mu_);
        shell = shell_;
    }
    if (shell != nullptr) {
        shell->emit(name, data);
    }
}

// One feed that cannot be read or parsed fails the whole check and leaves pending_ as it was. A
// completed check overwrites it, even with none.
Result<std::optional<Release>> Updater::check(const Context& ctx) {
    std::optional<Release> best;
    for (const auto& provider : config_.providers) {
        std::string body;
        auto failed =
            fetch(ctx, provider.url, {config_.allowLoopbackHttp, kMaxFeedBytes, std::chrono::seconds(30)},
                  [&body](const char* data, std::size_t size) {
                      body.append(data, size);
                      return true;
                  });
        if (failed) {
            return Error::wrap("updater: cannot read the feed: " + failed->message(), *failed);
        }
        auto releases = parseFeed(body, {provider.channel, config_.platform, config_.allowLoopbackHttp});
        if (!releases.ok()) {
            return releases.error();
        }
        auto found = newestUpdate(releases.value(), running_);
        // Strictly greater, so between equal versions the provider listed first wins.
        if (found && (!best || compareVersions(found->parsed, best->parsed) > 0)) {
            best = std::move(found);
        }
    }
    std::lock_guard lock(mu_);
    pending_ = best;
    return best;
}

std::optional<Error> Updater::downloadAndInstall(const Context& ctx) {
    std::optional<Release> release;
    {
        std::lock_guard lock(mu_);
        if (installing_) {
            return Error("updater: an update is already being installed");
        }
        release = pending_;
    }
    if (!release) {
        auto checked = check(ctx);
        if (!checked.ok()) {
            emit("updater:error", {{"message", checked.error().message()}});
            return checked.error();
        }
        release = checked.value();
    }
    if (!release) {
        Error none("updater: no newer version to install");
        emit("updater:error", {{"message", none.message()}});
        return none;
    }
    {
        // Tested again because mu_ was free during check(): another call may have started
        // installing meanwhile. Test and set share one lock, so only one caller gets through.
        std::lock_guard lock(mu_);
        if (installing_) {
            return Error("updater: an update is already being installed");
        }
        installing_ = true;
    }
    auto failed = install(ctx, *release);
    {
        std::lock_guard lock(mu_);
        installing_ = false;
        // Stays true once set: a later failed attempt does not take back an earlier success.
        installed_ = installed_ || !failed;
    }
    if (failed) {
        emit("updater:error", {{"message", failed->message()}});
        return failed;
    }
    emit("updater:ready", nlohmann::json::object());
    return std::nullopt;
}

std::optional<Error> Updater::install(const Context& ctx, const Release& release) {
    const Artifact& artifact = *release.artifact;
    auto staged = StagedFile::create(plan_);
    if (!staged.ok()) {
        return staged.error();
    }
    StagedFile file = std::move(staged).value();
    // The bytes go to the staged file and to memory, as verifySignature() needs the whole message
    // in one piece.
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(artifact.size));
    ProgressThrottle throttle(artifact.size);
    emit("updater:progress", {{"written", 0}, {"total", artifact.size}});
    auto failed =
        fetch(ctx, artifact.url, {config_.allowLoopbackHttp, artifact.size, kDownloadTimeLimit},
              [&](const char* data, std::size_t size) {
                  if (!file.write(data, size)) {
                      return false;
                  }
                  bytes.insert(bytes.end(), data, data + size);
                  if (throttle.due(bytes.size())) {
                      emit("updater:progress", {{"written", bytes.size()}, {"total", artifact.size}});
                  }
                  return true;
              });
    if (failed) {
        return Error::wrap("updater: download failed: " + failed->message(), *failed);
    }
    // A complete answer shorter than announced is no error for fetch(), whose limit only caps the
    // length, so it is caught here.
    if (bytes.size() != artifact.size) {
        return Error("updater: the download has " + std::to_string(bytes.size()) +
                     " bytes, the feed announced " + std::to_string(artifact.size));
    }
    // Must come before file.install(), so that a download with a bad signature does not reach that
    // step.
    if (!verifySignature(key_, bytes, artifact.signature)) {
        return Error("updater: the signature of version " + release.version + " does not verify");
    }
    return file.install(plan_);
}

std::optional<Error> Updater::restart() {
    Shell* shell = nullptr;
    {
        std::lock_guard lock(mu_);
        if (!installed_) {
            return Error("updater: no update has been installed");
        }
        // Set before quit(), so the flag is in place however soon the application ends.
        restartRequested_ = true;
        shell = shell_;
    }
    if (shell != nullptr) {
        shell->quit();
    }
    return std::nullopt;
}

void Updater::start(const Context& appCtx, Shell& shell) {
    std::lock_guard lock(mu_);
    shell_ = &shell;
    // While the thread is running, a second call only replaces the shell. The lambda holds its own
    // copy of the context.
    if (!checks_.joinable()) {
        checksCtx_ = appCtx.withCancel();
        checks_ = std::thread([this, ctx = *checksCtx_] { periodicChecks(ctx); });
    }
}

// Joins without holding mu_, since the thread may need it in check() or emit() to finish.
// Cancelling comes first, or join() would wait for a loop that has no reason to end. shell_ is
// cleared last, when no periodic event can follow.
void Updater::stop() {
    if (checksCtx_) {
        checksCtx_->cancel();
    }
    if (checks_.joinable()) {
        checks_.join();
    }
    std::lock_guard lock(mu_);
    shell_ = nullptr;
}

// The wait comes first, so start() does not trigger an immediate check. A failed check is followed
// by another after the next interval, and failures seen once the context is cancelled are not
// logged.
void Updater::periodicChecks(const Context& ctx) {
    while (!ctx.waitFor(config_.checkInterval)) {
        auto found = check(ctx);
        if (!found.ok()) {
            if (!ctx.cancelled()) {
                spdlog::warn("updater: periodic check failed: {}", found.error().message());
            }
            continue;
        }
        if (found.value()) {
            const Release& r = *found.value();
            emit("updater:available",
                 {{"version", r.version}, {"notes", r.notes}, {"artifact", {{"size", r.artifact->size}}}});
        }
    }
}

std::optional<Error> Updater::restartIfRequested(char** argv) {
    {
        std::lock_guard lock(mu_);
        if (!restartRequested_) {
            return std::nullopt;
        }
    }
    // The web view's helper processes are this process's children: ended and
    // collected now, or they would stay behind as zombies of the new image.
    const auto start = std::chrono::steady_clock::now();
    const auto children = endChildProcesses(std::chrono::milliseconds(1000));
    spdlog::info(
        "updater: child processes ended before the restart in {} ms ({} sent SIGTERM, {} SIGKILL)",
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count(),
        children.terminated, children.killed);
    ::execv(plan_.target.c_str(), argv);
    const std::error_code failure(errno, std::generic_category());
    return Error("updater: cannot start " + quote(plan_.target) + ": " + failure.message());
}

}  // namespace webshell::updater
