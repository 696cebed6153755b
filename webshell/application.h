// The desktop application: one native window with a web view that shows the
// packed interface, and the services the page calls. Backend-neutral: the
// native parts live behind `Impl` (webshell/gtk for GTK + WebKitGTK).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "webshell/assets.h"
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
    std::string name;
    std::string description;
    // Bound in this order; their operations are reached as "<serviceName>.<op>".
    std::vector<std::shared_ptr<Service>> services;
    std::shared_ptr<const AssetTree> assets;
    // Web view data folder (local storage, IndexedDB, cache); empty takes the
    // shell's default for `name`.
    std::string webviewDataPath;
    // End the application when its last window closes.
    bool quitAfterLastWindowClosed = true;
    // Let WebKit's WebDriver drive the window (and enable the test seams).
    bool automation = false;
    // Allow the web inspector.
    bool inspector = false;
};

class Application {
public:
    explicit Application(ApplicationOptions options);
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

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace webshell
