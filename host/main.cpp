// The desktop host: builds its services, hands the shell the packed
// interface and opens the single window.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <spdlog/spdlog.h>

#include "host/app.h"
#include "host/data_folder.h"
#include "host/flags.h"
#include "host/logging.h"
#include "host/update_service.h"
#include "host/upload_service.h"
#include "host/window_options.h"
#include "webshell/application.h"

namespace virelant {
webshell::PackedFiles packedInterfaceFiles();
webshell::PackedFiles packedIconFiles();
}  // namespace virelant

namespace {

std::span<const unsigned char> largestIcon() {
    for (const auto& f : virelant::packedIconFiles().files()) {
        if (f.path != nullptr && std::string_view(f.path).ends_with("256x256/virelant.png")) {
            return {f.begin, static_cast<std::size_t>(f.end - f.begin)};
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto flags = virelant::parseFlags({argv + 1, argv + argc}, error);
    if (!flags) {
        std::fprintf(stderr, "virelant: %s\n%s", error.c_str(), virelant::usageText());
        return 2;
    }
    if (flags->help) {
        std::fputs(virelant::usageText(), stdout);
        return 0;
    }
    if (flags->version) {
        std::puts("virelant " VIRELANT_VERSION);
        return 0;
    }
    virelant::setUpLogging(flags->verbose);

    // Start-up, in order: the services, the packed files, the data folder,
    // the application, the updater, the window; then run until it ends.
    auto app = std::make_shared<virelant::App>();
    auto updates = std::make_shared<virelant::UpdateService>();
    auto uploads = std::make_shared<virelant::UploadService>();
    auto assets = std::make_shared<const webshell::AssetTree>(virelant::packedInterfaceFiles());
    if (!flags->assetsDir.empty()) {
        auto fromDisk = webshell::AssetTree::fromDirectory(flags->assetsDir);
        if (!fromDisk) {
            std::fprintf(stderr, "virelant: cannot read %s\n", flags->assetsDir.c_str());
            return 2;
        }
        assets = std::make_shared<const webshell::AssetTree>(std::move(*fromDisk));
    }
    const std::string dataPath = virelant::legacyWebviewDataPath();

    webshell::ApplicationOptions options;
    options.name = "Virelant";
    options.description = "Virelant desktop";
    options.version = VIRELANT_VERSION;
    options.dataFolderName = "virelant";
    options.services = {app, updates, uploads};
    options.assets = assets;
    options.webviewDataPath = dataPath;
    options.quitAfterLastWindowClosed = true;
    options.automation = flags->automation;
    options.inspector = flags->inspector;
    options.compositing = flags->compositing;
    {
        webshell::Application application(std::move(options));

        virelant::configureUpdater(
            *updates, virelant::withAutomationOverrides(virelant::builtInUpdateSettings(), flags->automation,
                                                        &std::getenv));
        application.createWindow(virelant::mainWindowOptions(largestIcon()));

        if (auto ran = application.run(); !ran.ok()) {
            spdlog::error("{}", ran.error().message());
            return 1;
        }
    }
    // The application is gone (window, web view, workers): a restart asked
    // for by the page now replaces this process with the installed release.
    updates->restartIfRequested(argv);
    return 0;
}
