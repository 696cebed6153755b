// The web context, the web view, the app:// scheme, the page's calls and the
// main loop of the GTK backend.
#include "webshell/gtk/backend_gtk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "webshell/bridge.h"
#include "webshell/origin.h"

namespace webshell {

// Runs a WebKit view inside a GTK window and carries traffic between the page and a NativeEvents
// listener. open() stores the options and the listener, builds the web context, the view and the
// window, then the main loop; the view is constructed on the context, so that order matters.
// Native signals arrive at free functions that cast their user data back to the backend. Requests
// for the app scheme are answered on the spot with what onAppRequest returns, while page calls
// wait in pending_ under an id until reply() finishes them. close() drops those still waiting.
extern const char* const kRuntimeScript;

Application::Application(ApplicationOptions options)
    : Application(std::move(options), std::make_unique<gtk::GtkBackend>()) {}

namespace gtk {
namespace {

void onAppScheme(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<GtkBackend*>(self)->serveAppScheme(request);
}

// Returning TRUE tells WebKit the message is handled here and the reply may come later;
// receiveCall takes its own reference to the reply for that reason.
gboolean onScriptMessage(WebKitUserContentManager* /*manager*/, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<GtkBackend*>(self)->receiveCall(message, reply);
    return TRUE;
}

// "1.2.3" as three numbers; missing or unreadable parts are zero.
std::array<guint, 3> versionParts(std::string_view text) {
    std::array<guint, 3> parts{};
    for (auto& part : parts) {
        const auto dot = text.find('.');
        const std::string_view piece = text.substr(0, dot);
        std::from_chars(piece.data(), piece.data() + piece.size(), part);
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    return parts;
}

void onAutomationStarted(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer self) {
    auto* backend = static_cast<GtkBackend*>(self);
    // The session takes its own reference to the info, so this one can be released when the
    // handler returns.
    const std::unique_ptr<WebKitApplicationInfo, decltype(&webkit_application_info_unref)> info(
        webkit_application_info_new(), webkit_application_info_unref);
    webkit_application_info_set_name(info.get(), backend->options().appName.c_str());
    const auto version = versionParts(backend->options().version);
    webkit_application_info_set_version(info.get(), version[0], version[1], version[2]);
    webkit_automation_session_set_application_info(session, info.get());
    // The driver asks for a view to drive: ours, the one window there is.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession* /*s*/, gpointer data) -> WebKitWebView* {
                         return static_cast<GtkBackend*>(data)->webView();
                     }),
                     self);
}

void onLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_FINISHED) {
        static_cast<GtkBackend*>(self)->onPageLoaded();
    }
}

}  // namespace

// Safe to run after an explicit close(): the window pointer is null by then and the map and loop
// are already empty, so nothing is destroyed twice.
GtkBackend::~GtkBackend() {
    close();
}

Result<bool> GtkBackend::open(const NativeOptions& options, NativeEvents& events) {
    options_ = options;
    events_ = &events;
    startedAt_ = std::chrono::steady_clock::now();
    // The program name becomes the window class, which desktop entries match
    // (StartupWMClass); GTK would otherwise not know it without argv.
    std::string prgname = options_.appName;
    std::transform(prgname.begin(), prgname.end(), prgname.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    g_set_prgname(prgname.c_str());
    g_set_application_name(options_.appName.c_str());
    // The dark variant is chosen before GTK loads a theme: asking for it with
    // gtk-application-prefer-dark-theme once GTK runs loads the theme a second
    // time (about 10 ms before the first frame). The variable is dropped again
    // once the window's settings exist, so that the web view's processes and
    // the browser a link opens do not inherit it; the setting itself follows
    // after the first frame (finishStartUp), so a later theme change keeps the
    // dark variant. A GTK_THEME of the user's own is left as it is.
    darkThemeByEnvironment_ = options_.window.darkTheme && g_getenv("GTK_THEME") == nullptr;
    if (darkThemeByEnvironment_) {
        g_setenv("GTK_THEME", "Adwaita:dark", TRUE);
    }
    const bool opened = gtk_init_check(nullptr, nullptr) != FALSE;
    if (opened) {
        createWebContext();
        createWebView();
        createWindow();
        loop_.reset(g_main_loop_new(nullptr, FALSE));
    }
    if (darkThemeByEnvironment_) {
        g_unsetenv("GTK_THEME");
    }
    if (!opened) {
        return Error("webshell: cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    return true;
}

void GtkBackend::createWebContext() {
    GObjectPtr<WebKitWebsiteDataManager> dataManager;
    if (!options_.dataFolder.empty()) {
        const std::string cacheDir = (std::filesystem::path(options_.dataFolder) / "cache").string();
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        dataManager =
            adopt(webkit_website_data_manager_new("base-data-directory", options_.dataFolder.c_str(),
                                                  "base-cache-directory", cacheDir.c_str(), nullptr));
        G_GNUC_END_IGNORE_DEPRECATIONS
        spdlog::debug("webshell: data folder {}", options_.dataFolder);
    } else {
        // With no data folder the session is ephemeral: storage and cache stay in memory and
        // nothing survives the run.
        dataManager = adopt(webkit_website_data_manager_new_ephemeral());
    }
    // The context holds its own reference to the data manager, so the local one may go at the end
    // of this function.
    webContext_ = adopt(webkit_web_context_new_with_website_data_manager(dataManager.get()));

    // The packed interface is served from app://localhost: a secure context
    // (local storage, IndexedDB) that may call other origins with CORS. It is
    // deliberately not registered as "local", which would refuse the
    // crossorigin module script the build emits.
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(webContext_.get(), scheme.c_str(), onAppScheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext_.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

    if (options_.automation) {
        webkit_web_context_set_automation_allowed(webContext_.get(), TRUE);
        g_signal_connect(webContext_.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
    }
}

void GtkBackend::createWebView() {
    contentManager_ = adopt(webkit_user_content_manager_new());
    // The runtime only goes into pages of our own origin, top frame only.
    const std::string pattern = std::string(kAppOrigin) + "/*";
    const std::array<const char*, 2> allow = {pattern.c_str(), nullptr};
    const std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
        webkit_user_script_new(kRuntimeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow.data(), nullptr),
        webkit_user_script_unref);
    webkit_user_content_manager_add_script(contentManager_.get(), script.get());
    g_signal_connect(contentManager_.get(), "script-message-with-reply-received::external",
                     G_CALLBACK(onScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(contentManager_.get(), "external",
                                                                           nullptr);

    auto settings = adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), options_.inspector ? TRUE : FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(),
                                                                options_.inspector ? TRUE : FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);
    // Without a GPU, WebKit composites through Mesa's software renderer: every
    // moving layer is drawn by the processor and the web process's heap keeps
    // growing. Composited on the processor without acceleration, it does not.
    const auto compositing = chooseCompositing(options_.compositing, probeGraphics(&std::getenv));
    if (!compositing.accelerated) {
        webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    spdlog::info("webshell: compositing {}: {}",
                 compositing.accelerated ? "with WebKit's default (GPU)" : "on the processor, unaccelerated",
                 compositing.reason);

    webView_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                           //
                                            "web-context", webContext_.get(),               //
                                            "user-content-manager", contentManager_.get(),  //
                                            "settings", settings.get(),                     //
                                            "is-controlled-by-automation", options_.automation ? TRUE : FALSE,
                                            nullptr));
    g_signal_connect(webView_, "load-changed", G_CALLBACK(onLoadChanged), this);
}

void GtkBackend::onPageLoaded() {
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startedAt_);
    // Also read by the start-up benchmark.
    spdlog::debug("webshell: page loaded in {:.0f} ms: {}", ms.count(), webkit_web_view_get_uri(webView_));
    if (startUpFinished_ || finishStartUpSource_ != 0) {
        return;
    }
    // What the first frame does not need waits until it is drawn: a low
    // priority idle runs after GTK's pending redraws.
    finishStartUpSource_ = g_idle_add_full(
        G_PRIORITY_LOW,
        +[](gpointer self) -> gboolean {
            auto* backend = static_cast<GtkBackend*>(self);
            backend->finishStartUpSource_ = 0;
            backend->finishStartUp();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void GtkBackend::load(const std::string& url) {
    webkit_web_view_load_uri(webView_, url.c_str());
}

void GtkBackend::show() {
    gtk_widget_show_all(window_);
}

void GtkBackend::runMainLoop() {
    g_main_loop_run(loop_.get());
}

void GtkBackend::quitMainLoop() {
    // The loop is null before open() succeeds and after close(); quitting then does nothing.
    if (loop_) {
        g_main_loop_quit(loop_.get());
    }
}

void GtkBackend::close() {
    if (finishStartUpSource_ != 0) {
        g_source_remove(finishStartUpSource_);
        finishStartUpSource_ = 0;
    }
    // The answers still owed go unanswered: the page goes away with the view.
    pending_.clear();
    if (window_ != nullptr) {
        gtk_widget_destroy(window_);
        window_ = nullptr;
    }
    loop_.reset();
}

void GtkBackend::evaluate(const std::string& script) {
    if (webView_ == nullptr) {
        return;
    }
    // The length is passed explicitly, so the script is not measured by its terminator. With no
    // callback given, its result and any exception it throws are discarded.
    webkit_web_view_evaluate_javascript(webView_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void GtkBackend::serveAppScheme(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const auto asset = events_->onAppRequest(uri != nullptr ? uri : "");
    if (!asset) {
        static constexpr std::string_view kNotFound = "404 page not found\n";
        // The stream borrows these bytes and is read after this function returns, which works
        // because a string literal lives for the whole run. The length given is 19, newline
        // included, without the terminator.
        auto stream = adopt(g_memory_input_stream_new_from_data(
            kNotFound.data(), static_cast<gssize>(kNotFound.size()), nullptr));
        auto response =
            adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(kNotFound.size())));
        webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response.get(), "text/plain; charset=utf-8");
        webkit_uri_scheme_request_finish_with_response(request, response.get());
        return;
    }
    // The bytes live in the executable for the whole run: no copy, no free.
    auto stream = adopt(g_memory_input_stream_new_from_data(
        asset->bytes.data(), static_cast<gssize>(asset->bytes.size()), nullptr));
    auto response =
        adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->bytes.size())));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    const std::string type(asset->contentType);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Headers too, so the page's fetch sees the type; the response takes
    // ownership of them.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    // Makes the engine keep to the declared type instead of guessing one from the content.
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void GtkBackend::receiveCall(JSCValue* message, WebKitScriptMessageReply* reply) {
    const char* pageUri = webkit_web_view_get_uri(webView_);
    if (!isAppUri(pageUri != nullptr ? pageUri : "")) {
        spdlog::warn("webshell: dropped a call from a page outside the app");
    }
    // The reply and the script context stay alive until the answer is sent,
    // however long the operation takes.
    const CallId id = nextCall_++;
    // Stored before the message is looked at, because both the malformed branch and an onCall that
    // answers at once look the entry up by id. The context is retained since the getter only lends
    // it.
    pending_[id] =
        PendingReply{std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                               webkit_script_message_reply_unref),
                     retain(jsc_value_get_context(message))};
    if (jsc_value_is_string(message) == FALSE) {
        // Written with this-> because the parameter named reply hides the method.
        this->reply(id, encodeReply(Error("webshell: malformed call message")));
        return;
    }
    const GCharPtr text(jsc_value_to_string(message));
    events_->onCall(pageUri != nullptr ? pageUri : "", text.get(), id);
}

// Answers a call at most once. An unknown id, whether already answered or cleared by close(), is
// ignored, so a worker finishing late does no harm.
void GtkBackend::reply(CallId id, const std::string& answer) {
    auto it = pending_.find(id);
    if (it == pending_.end()) {
        return;
    }
    // Moved out before the erase, which destroys the map node; the local then keeps the reply and
    // context alive until the value has been sent.
    const PendingReply pending = std::move(it->second);
    pending_.erase(it);
    // The string has to be created in the script context the call came from, which is why that was
    // stored with the reply.
    auto value = adopt(jsc_value_new_string(pending.context.get(), answer.c_str()));
    webkit_script_message_reply_return_value(pending.reply.get(), value.get());
}

}  // namespace gtk
}  // namespace webshell
