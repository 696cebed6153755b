// The GTK 3 + WebKitGTK 4.1 backend. Internal to webshell/gtk.
//
// Threading: everything here runs on the main loop, the thread that called
// Application::run(), except postToMain. Native objects never leave it: the
// replies owed to the page are kept here by id until answered or dropped.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webshell/gtk/gobject_ptr.h"
#include "webshell/native.h"

namespace webshell::gtk {

// Queues `fn` on the default main context; it runs when that context's loop
// dispatches it, never on the calling thread.
void postToMainLoop(std::function<void()> fn);

class GtkBackend final : public NativeBackend {
public:
    GtkBackend() = default;
    GtkBackend(const GtkBackend&) = delete;
    GtkBackend& operator=(const GtkBackend&) = delete;
    GtkBackend(GtkBackend&&) = delete;
    GtkBackend& operator=(GtkBackend&&) = delete;
    ~GtkBackend() override;

    Result<bool> open(const NativeOptions& options, NativeEvents& events) override;
    void load(const std::string& url) override;
    void show() override;
    void runMainLoop() override;
    void quitMainLoop() override;
    void close() override;
    void postToMain(std::function<void()> fn) override { postToMainLoop(std::move(fn)); }
    void evaluate(const std::string& script) override;
    void reply(CallId id, const std::string& answer) override;

    [[nodiscard]] bool windowOpen() const override { return window_ != nullptr; }
    void minimise() override;
    void toggleMaximise() override;
    [[nodiscard]] bool isMaximised() const override;
    void closeWindow() override;
    void startDrag() override;
    void startResize(WindowEdge edge) override;
    void showFolderChooser(const std::string& title, std::function<void(Result<std::string>)> done) override;
    void showFileChooser(const std::string& title, const std::vector<std::string>& patterns,
                         std::function<void(Result<std::string>)> done) override;

    // Called by the native signal handlers.
    void serveAppScheme(WebKitURISchemeRequest* request);
    void receiveCall(JSCValue* message, WebKitScriptMessageReply* reply);
    void onPageLoaded();
    void onDestroyed();
    gboolean decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    [[nodiscard]] WebKitWebView* webView() const { return webView_; }
    [[nodiscard]] const NativeOptions& options() const { return options_; }
    NativeEvents& events() { return *events_; }

private:
    void createWebContext();
    void createWebView();
    void createWindow();
    // After the first page has loaded and been drawn: the window icon and the
    // dark-theme setting.
    void finishStartUp();

    // A page call still waiting for its answer.
    struct PendingReply {
        std::shared_ptr<WebKitScriptMessageReply> reply;
        GObjectPtr<JSCContext> context;
    };

    NativeOptions options_;
    NativeEvents* events_ = nullptr;
    GMainLoopPtr loop_;
    GObjectPtr<WebKitWebContext> webContext_;
    GObjectPtr<WebKitUserContentManager> contentManager_;
    GtkWidget* window_ = nullptr;       // owned by GTK's toplevel list
    WebKitWebView* webView_ = nullptr;  // owned by the window
    std::map<CallId, PendingReply> pending_;
    CallId nextCall_ = 1;
    std::chrono::steady_clock::time_point startedAt_;
    bool darkThemeByEnvironment_ = false;  // GTK_THEME chose the dark variant at start-up
    bool startUpFinished_ = false;
    guint finishStartUpSource_ = 0;
};

}  // namespace webshell::gtk
