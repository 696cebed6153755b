// The GTK + WebKitGTK side of Application. Internal to the backend.
//
// Threading: everything that touches GTK or WebKit (the window, the web view,
// the folder chooser) runs on the main loop, the thread that called run().
// Operations run on the worker pool and hop back with `postToMain`.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webshell/application.h"
#include "webshell/bridge.h"
#include "webshell/context.h"
#include "webshell/event_queue.h"
#include "webshell/gtk/gobject_ptr.h"
#include "webshell/shell.h"
#include "webshell/worker_pool.h"

namespace webshell {

// The scheme and origin the packed interface is served from.
inline constexpr const char* kAppScheme = "app";
inline constexpr const char* kAppOrigin = "app://localhost";

// Runs `fn` on the main loop (from any thread).
void postToMain(std::function<void()> fn);

struct Application::Impl final : Shell {
    explicit Impl(ApplicationOptions opts);

    // Shell
    void emit(std::string name, Json data) override;
    Result<std::string> chooseFolder(const std::string& title) override;
    void quit() override;

    // Set-up on the main loop, in this order.
    Result<bool> createWebContext();
    void createWebView();
    void createWindow();
    void registerShellOperations();

    // Serving and bridging (main loop).
    void serveAppScheme(WebKitURISchemeRequest* request);
    void receiveCall(JSCValue* message, WebKitScriptMessageReply* reply);
    void deliverEvents();
    [[nodiscard]] bool isAppUri(const char* uri) const;

    // Folder chooser (main loop part).
    void showFolderChooser(const std::string& title, std::function<void(Result<std::string>)> done);

    ApplicationOptions options;
    std::optional<WindowOptions> windowOptions;
    OperationTable operations;
    Context appContext;
    std::unique_ptr<WorkerPool> pool;
    EventQueue events;

    gtk::GMainLoopPtr loop;
    gtk::GObjectPtr<WebKitWebContext> webContext;
    gtk::GObjectPtr<WebKitUserContentManager> contentManager;
    GtkWidget* window = nullptr;       // owned by GTK's toplevel list
    WebKitWebView* webView = nullptr;  // owned by the window
    std::atomic<bool> running{false};
    std::chrono::steady_clock::time_point startedAt;

    // A folder the automation seam answers the next chooser with (none:
    // cancelled). Only set when the program runs under automation.
    std::mutex seamMu;
    std::optional<std::optional<std::string>> folderChoiceSeam;

    // Callers blocked in chooseFolder, released with an error at shutdown.
    std::mutex waitMu;
    std::condition_variable waitCv;
    bool shuttingDown = false;
};

}  // namespace webshell
