// The desktop application: one native window with a web view that shows the
// packed interface, and the services the page calls. Backend-neutral: the
// core (application.cpp) decides the order of things and routes the page's
// calls; a native backend (webshell/gtk for GTK + WebKitGTK) does the rest
// behind NativeBackend.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "webshell/assets.h"
#include "webshell/compositing.h"
#include "webshell/error.h"
#include "webshell/service.h"

namespace webshell {

struct Rgba {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
};

struct WindowOptions {
    std::string title;
    int width = 1024;
    int height = 768;
    // Resolved against the packed interface; "/" is its index page.
    std::string startUrl = "/";
    bool frameless = false;
    // Painted before the page draws and behind transparent parts of it.
    Rgba background;
    bool darkTheme = false;
    bool resizable = true;
    bool centred = true;
    // PNG bytes of the window icon (the largest size; the system scales it).
    std::span<const unsigned char> iconPng;
};

struct ApplicationOptions {
    // The application's name (window class, WebDriver's application name).
    std::string name;
    std::string description;
    // "major.minor.micro", reported to WebDriver.
    std::string version;
    // Bound in this order; their operations are reached as "<serviceName>.<op>".
    std::vector<std::shared_ptr<Service>> services;
    std::shared_ptr<const AssetTree> assets;
    // Web view data folder (local storage, IndexedDB, cache); empty takes
    // `dataFolderName` under the user's data folder ($XDG_DATA_HOME, else
    // ~/.local/share). With neither, nothing is kept on disk.
    std::string webviewDataPath;
    std::string dataFolderName;
    // End the application when its last window closes.
    bool quitAfterLastWindowClosed = true;
    // Let WebKit's WebDriver drive the window (and enable the test seams).
    bool automation = false;
    // Allow the web inspector.
    bool inspector = false;
    // How the web view composites; Auto decides from the machine.
    Compositing compositing = Compositing::Auto;
};

class NativeBackend;

class Application {
public:
    // Runs on the backend this build links in.
    explicit Application(ApplicationOptions options);
    // Runs on `backend` (tests drive the core through a scripted one).
    Application(ApplicationOptions options, std::unique_ptr<NativeBackend> backend);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    Application(Application&&) = delete;
    Application& operator=(Application&&) = delete;
    ~Application();

    // Declares the window; it opens when `run` starts.
    void createWindow(WindowOptions options);

    // Starts the services, opens the window and serves the page until the
    // application ends. Fails when the platform cannot start.
    [[nodiscard]] Result<bool> run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace webshell
