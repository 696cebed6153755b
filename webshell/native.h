// The small interface a native backend implements for the shell's core
// (webshell/gtk for GTK + WebKitGTK). The core decides what happens and in
// which order; a backend only performs native operations and reports native
// events. Every member runs on the main thread unless it says otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/application.h"
#include "webshell/assets.h"
#include "webshell/error.h"

namespace webshell {

enum class WindowEdge : std::uint8_t { North, South, West, East, NorthWest, NorthEast, SouthWest, SouthEast };

// Names a page call whose answer is still owed; the backend keeps the native
// reply behind it, so no native object ever leaves the main thread.
using CallId = std::uint64_t;

// What the backend opens with.
struct NativeOptions {
    std::string appName;     // window class and application name
    std::string version;     // "major.minor.micro", reported to WebDriver
    std::string dataFolder;  // the web view's data; empty: nothing kept on disk
    WindowOptions window;
    bool automation = false;
    bool inspector = false;
    Compositing compositing = Compositing::Auto;
};

// What the backend reports to the core (main thread).
class NativeEvents {
public:
    NativeEvents() = default;
    NativeEvents(const NativeEvents&) = delete;
    NativeEvents& operator=(const NativeEvents&) = delete;
    NativeEvents(NativeEvents&&) = delete;
    NativeEvents& operator=(NativeEvents&&) = delete;
    virtual ~NativeEvents() = default;

    // A call message from the page now showing `pageUri`; the answer goes
    // back through NativeBackend::reply with the same id.
    virtual void onCall(std::string_view pageUri, std::string_view message, CallId id) = 0;
    // A request for an app:// address: the file to answer with, or none (404).
    [[nodiscard]] virtual std::optional<Asset> onAppRequest(std::string_view uri) = 0;
    // A page event the window raises ("window:maximise", ...).
    virtual void onWindowEvent(const std::string& name) = 0;
    // The window is gone (closed by the user or by the page).
    virtual void onWindowClosed() = 0;
};

class NativeBackend {
public:
    NativeBackend() = default;
    NativeBackend(const NativeBackend&) = delete;
    NativeBackend& operator=(const NativeBackend&) = delete;
    NativeBackend(NativeBackend&&) = delete;
    NativeBackend& operator=(NativeBackend&&) = delete;
    virtual ~NativeBackend() = default;

    // Opens the toolkit and builds the web view and its window (not shown
    // yet). Fails when there is no display.
    [[nodiscard]] virtual Result<bool> open(const NativeOptions& options, NativeEvents& events) = 0;
    virtual void load(const std::string& url) = 0;
    virtual void show() = 0;
    // Runs the main loop until quitMainLoop().
    virtual void runMainLoop() = 0;
    virtual void quitMainLoop() = 0;
    // Destroys the window and drops the answers still owed (after the loop).
    virtual void close() = 0;

    // Any thread: queues `fn` for the main loop. Never runs it on the calling
    // thread, even when no loop is running.
    virtual void postToMain(std::function<void()> fn) = 0;

    // Load and evaluate.
    virtual void evaluate(const std::string& script) = 0;
    virtual void reply(CallId id, const std::string& answer) = 0;

    // Window operations; false from windowOpen() once the window is gone.
    [[nodiscard]] virtual bool windowOpen() const = 0;
    virtual void minimise() = 0;
    virtual void toggleMaximise() = 0;
    [[nodiscard]] virtual bool isMaximised() const = 0;
    virtual void closeWindow() = 0;
    virtual void startDrag() = 0;
    // Ignored by a window that cannot be resized now.
    virtual void startResize(WindowEdge edge) = 0;

    // Shows the folder chooser; `done` gets the folder, or an error
    // (is(err, kChooserCancelled) when the user cancelled).
    virtual void showFolderChooser(const std::string& title,
                                   std::function<void(Result<std::string>)> done) = 0;
    // Shows the chooser of one file matching one of `patterns` (none: any);
    // `done` as for the folder chooser. A backend without one answers an error.
    virtual void showFileChooser(const std::string& title, const std::vector<std::string>& patterns,
                                 std::function<void(Result<std::string>)> done) {
        (void)title;
        (void)patterns;
        const auto answer = std::move(done);
        answer(Error("webshell: the file chooser is not available"));
    }
};

// A backend library also defines Application(ApplicationOptions), which runs
// on that backend; a build links exactly one.

}  // namespace webshell
