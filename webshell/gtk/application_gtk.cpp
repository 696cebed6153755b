/*
 * Runs the application on GTK and WebKitGTK: it builds the web context, view and window, serves
 * the packed page, and carries calls and events between page and services. A page call enters
 * through receiveCall on the main loop, runs there or on the worker pool, and its answer is sent
 * from the main loop. Events from other threads gather in a queue that deliverEvents empties into
 * the page. GTK and WebKit objects belong to the main thread, so workers reach them through
 * postToMain. The order in run matters both on the way up and on the way down.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>

#include <spdlog/spdlog.h>

#include "webshell/data_path.h"
#include "webshell/gtk/application_impl.h"

namespace webshell {

// A namespace-scope const has internal linkage by default; extern makes this name refer to the
// definition in another source file.
extern const char* const kRuntimeScript;

namespace {

gboolean runPosted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    // Removing the source makes this a one-shot; GLib then calls freePosted, which deletes the
    // function.
    return G_SOURCE_REMOVE;
}

void freePosted(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

void onAppScheme(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<Application::Impl*>(self)->serveAppScheme(request);
}

gboolean onScriptMessage(WebKitUserContentManager* /*manager*/, JSCValue* message,
                         WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<Application::Impl*>(self)->receiveCall(message, reply);
    // TRUE tells WebKit that the message is handled and that the reply may come later; receiveCall
    // takes its own reference for that case.
    return TRUE;
}

// Runs when a driver opens an automation session. The application info is a reference-counted
// boxed type rather than a GObject, hence the unique_ptr with its own unref function. WebKit
// expects the info to be set while this signal is being handled.
void onAutomationStarted(WebKitWebContext* /*context*/, WebKitAutomationSession* session, gpointer self) {
    auto* impl = static_cast<Application::Impl*>(self);
    const std::unique_ptr<WebKitApplicationInfo, decltype(&webkit_application_info_unref)> info(
        webkit_application_info_new(), webkit_application_info_unref);
    webkit_application_info_set_name(info.get(), impl->options.name.c_str());
    webkit_application_info_set_version(info.get(), 0, 1, 0);
    webkit_automation_session_set_application_info(session, info.get());
    // The driver asks for a view to drive: ours, the one window there is.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession* /*s*/, gpointer data) -> WebKitWebView* {
                         // WebKit accepts only a view that was built with
                         // "is-controlled-by-automation" set, which createWebView does under the
                         // same automation option.
                         return static_cast<Application::Impl*>(data)->webView;
                     }),
                     self);
}

}  // namespace

// Hands fn to the main context. On a thread that already owns that context GLib runs it before
// this call returns; from a worker, while the loop is running, it is queued. The function is moved
// to the heap because it has to outlive this call, and freePosted releases it on either path.
void postToMain(std::function<void()> fn) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, runPosted,
                               new std::function<void()>(std::move(fn)), freePosted);
}

Application::Impl::Impl(ApplicationOptions opts)
    : options(std::move(opts)), appContext(Context::background().withCancel()) {}

Application::Application(ApplicationOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Application::~Application() = default;

// Only stores the options; the GTK window is built in run, after GTK has been initialised. Calling
// this again before run replaces the earlier options.
void Application::createWindow(WindowOptions options) {
    impl_->windowOptions = std::move(options);
}

// Blocks until the main loop ends. Failures before the loop starts come back as an Error; a normal
// shutdown returns true.
Result<bool> Application::run() {
    Impl& impl = *impl_;
    impl.startedAt = std::chrono::steady_clock::now();
    // The program name becomes the window class, which desktop entries match
    // (StartupWMClass); GTK would otherwise not know it without argv.
    std::string prgname = impl.options.name;
    // "Notes" becomes "notes". The lambda takes unsigned char because std::tolower is undefined
    // for negative values, which non-ASCII bytes would be where char is signed.
    std::transform(prgname.begin(), prgname.end(), prgname.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    g_set_prgname(prgname.c_str());
    g_set_application_name(impl.options.name.c_str());
    // Unlike gtk_init, the check variant returns FALSE without a display instead of ending the
    // process, so the caller gets an Error to show.
    if (gtk_init_check(nullptr, nullptr) == FALSE) {
        return Error("webshell: cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");
    }
    if (!impl.windowOptions) {
        return Error("webshell: no window was created");
    }
    impl.pool = std::make_unique<WorkerPool>();
    for (auto& service : impl.options.services) {
        impl.operations.add(*service);
    }
    // Registered after the services, so if a service used the same full name, the shell's own
    // operation would replace it.
    impl.registerShellOperations();
    // The web context comes first because createWebView passes it to the view as a construction
    // property.
    if (auto made = impl.createWebContext(); !made.ok()) {
        return made.error();
    }
    impl.createWebView();
    impl.createWindow();

    impl.loop.reset(g_main_loop_new(nullptr, FALSE));
    // Services start before the page is loaded, so no page call can reach a service that has not
    // been started.
    for (auto& service : impl.options.services) {
        service->startup(impl.appContext, impl);
    }
    // Until this is set, deliverEvents drops what it drains.
    impl.running = true;
    // startUrl is appended as it stands and needs its leading slash: "/index.html" gives a page
    // that isAppUri accepts, while "index.html" would run into the host name and have its calls
    // refused.
    const std::string start = std::string(kAppOrigin) + impl.windowOptions->startUrl;
    webkit_web_view_load_uri(impl.webView, start.c_str());
    gtk_widget_show_all(impl.window);

    g_main_loop_run(impl.loop.get());

    // Shutdown: end the application context (downloads and streams derive
    // from it), let the services stop, release anyone waiting on a dialog,
    // then wait for the calls still running.
    impl.running = false;
    // Cancelling first lets work that watches this context, or one derived from it, begin to end
    // before the services are asked to stop.
    impl.appContext.cancel();
    for (auto& service : impl.options.services) {
        service->shutdown();
    }
    {
        // The flag changes under waitMu so that a waiter that tests it under the same mutex cannot
        // miss the notification between its test and its wait.
        std::lock_guard lock(impl.waitMu);
        impl.shuttingDown = true;
    }
    impl.waitCv.notify_all();
    // This has to follow the notification: a worker still blocked on a dialog would keep the pool
    // from finishing.
    impl.pool.reset();
    if (impl.window != nullptr) {
        gtk_widget_destroy(impl.window);
        impl.window = nullptr;
    }
    impl.loop.reset();
    return true;
}

// Prepares storage, the app scheme and, if asked for, automation. It fails only when the data
// folder cannot be created, and it must succeed before createWebView runs.
Result<bool> Application::Impl::createWebContext() {
    namespace fs = std::filesystem;
    const std::string dataDir = resolveDataFolder(options.webviewDataPath, "virelant");
    gtk::GObjectPtr<WebKitWebsiteDataManager> dataManager;
    if (!dataDir.empty()) {
        std::error_code ec;
        // A folder that already exists is not an error here; the error_code overload reports a
        // failure through ec rather than by throwing.
        fs::create_directories(dataDir, ec);
        if (ec) {
            return Error("webshell: cannot create the data folder " + quote(dataDir) + ": " + ec.message());
        }
        const std::string cacheDir = (fs::path(dataDir) / "cache").string();
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        dataManager = gtk::adopt(webkit_website_data_manager_new(
            "base-data-directory", dataDir.c_str(), "base-cache-directory", cacheDir.c_str(), nullptr));
        G_GNUC_END_IGNORE_DEPRECATIONS
        spdlog::debug("webshell: data folder {}", dataDir);
    } else {
        // With neither a configured path nor a usable environment variable, the session is
        // ephemeral: website data stays in memory and is gone when the program ends.
        dataManager = gtk::adopt(webkit_website_data_manager_new_ephemeral());
    }
    webContext = gtk::adopt(webkit_web_context_new_with_website_data_manager(dataManager.get()));

    // The packed interface is served from app://localhost: a secure context
    // (local storage, IndexedDB) that may call other origins with CORS. It is
    // deliberately not registered as "local", which would refuse the
    // crossorigin module script the build emits.
    webkit_web_context_register_uri_scheme(webContext.get(), kAppScheme, onAppScheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(webContext.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);

    // Without the option neither the permission nor the signal handler is set, so a driver cannot
    // open a session.
    if (options.automation) {
        webkit_web_context_set_automation_allowed(webContext.get(), TRUE);
        g_signal_connect(webContext.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
    }
    return true;
}

namespace {

// startedAt is set once in run, so the first report measures start-up, and a later navigation
// reports the time since the program began rather than its own load time. WebKit also signals
// FINISHED after a failed load.
void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    auto* impl = static_cast<Application::Impl*>(self);
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - impl->startedAt);
    // Also read by the start-up benchmark.
    spdlog::debug("webshell: page loaded in {:.0f} ms: {}", ms.count(), webkit_web_view_get_uri(view));
}

}  // namespace

void Application::Impl::createWebView() {
    contentManager = gtk::adopt(webkit_user_content_manager_new());
    // The runtime only goes into pages of our own origin, top frame only.
    const char* const allow[] = {"app://localhost/*", nullptr};
    const std::unique_ptr<WebKitUserScript, decltype(&webkit_user_script_unref)> script(
        webkit_user_script_new(kRuntimeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr),
        webkit_user_script_unref);
    webkit_user_content_manager_add_script(contentManager.get(), script.get());
    // The signal detail after "::" has to equal the handler name registered below. Connecting
    // before registering leaves no moment in which a message could arrive without a listener. The
    // null world name on registration selects the page's default script world.
    g_signal_connect(contentManager.get(), "script-message-with-reply-received::external",
                     G_CALLBACK(onScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(contentManager.get(), "external",
                                                                           nullptr);

    auto settings = gtk::adopt(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), options.inspector ? TRUE : FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings.get(),
                                                                options.inspector ? TRUE : FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings.get(), FALSE);

    // The context, the content manager and the automation flag can be set only at construction, so
    // they are passed to g_object_new together.
    webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                          //
                                           "web-context", webContext.get(),               //
                                           "user-content-manager", contentManager.get(),  //
                                           "settings", settings.get(),                    //
                                           "is-controlled-by-automation", options.automation ? TRUE : FALSE,
                                           nullptr));
    g_signal_connect(webView, "load-changed", G_CALLBACK(onLoadChanged), this);
}

// Decides whether a URI belongs to the packed page; both asset serving and page calls depend on
// it. The slash in the prefix ends the host name, so a host that merely starts with the same
// letters does not match. The bare origin is accepted by the second comparison, and null counts as
// foreign.
bool Application::Impl::isAppUri(const char* uri) const {
    if (uri == nullptr) {
        return false;
    }
    const std::string prefix = std::string(kAppOrigin) + "/";
    return std::strncmp(uri, prefix.c_str(), prefix.size()) == 0 || std::strcmp(uri, kAppOrigin) == 0;
}

// Answers one request for the app scheme. A foreign URI, an application without assets and an
// unknown path all end in the same 404 answer.
void Application::Impl::serveAppScheme(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    std::optional<Asset> asset;
    if (isAppUri(uri) && options.assets) {
        const std::string_view rest = std::string_view(uri).substr(std::strlen(kAppOrigin));
        asset = options.assets->find(rest.empty() ? "/" : rest);
    }
    if (!asset) {
        // The memory stream does not copy its data and WebKit reads it after this function has
        // returned, so the text needs static storage.
        static constexpr std::string_view kNotFound = "404 page not found\n";
        auto stream = gtk::adopt(g_memory_input_stream_new_from_data(
            kNotFound.data(), static_cast<gssize>(kNotFound.size()), nullptr));
        auto response =
            gtk::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(kNotFound.size())));
        webkit_uri_scheme_response_set_status(response.get(), 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response.get(), "text/plain; charset=utf-8");
        webkit_uri_scheme_request_finish_with_response(request, response.get());
        return;
    }
    // The bytes live in the executable for the whole run: no copy, no free.
    auto stream = gtk::adopt(g_memory_input_stream_new_from_data(
        asset->bytes.data(), static_cast<gssize>(asset->bytes.size()), nullptr));
    auto response =
        gtk::adopt(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(asset->bytes.size())));
    webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
    const std::string type(asset->contentType);
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Headers too, so the page's fetch sees the type; the response takes
    // ownership of them.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", type.c_str());
    // Tells the engine to keep to the declared type instead of guessing one from the bytes, so the
    // asset table has to name correct types.
    soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Takes one page call on the main loop and sends one reply. A message from a foreign page or one
// that is not a string is refused through WebKit's own error reply; parse, lookup and operation
// failures travel as an {"error": ...} text that the runtime decodes.
void Application::Impl::receiveCall(JSCValue* message, WebKitScriptMessageReply* reply) {
    // Only our own packed page may reach the services. Navigation elsewhere is
    // refused, but a page that somehow got loaded must still be ignored.
    if (!isAppUri(webkit_web_view_get_uri(webView))) {
        spdlog::warn("webshell: dropped a call from a page outside the app");
        webkit_script_message_reply_return_error_message(reply, "webshell: not allowed");
        return;
    }
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "webshell: malformed call message");
        return;
    }
    gtk::GCharPtr text(jsc_value_to_string(message));
    // The reply and the script context stay alive until the answer is sent,
    // however long the operation takes.
    std::shared_ptr<WebKitScriptMessageReply> held(webkit_script_message_reply_ref(reply),
                                                   webkit_script_message_reply_unref);
    // Both captures are shared_ptr so that the lambda can be copied, which the std::function taken
    // by postToMain requires. It calls into JavaScriptCore and therefore has to be invoked on the
    // main thread.
    auto answer = [held, context = std::shared_ptr<JSCContext>(gtk::retain(jsc_value_get_context(message)))](
                      const std::string& encoded) {
        auto value = gtk::adopt(jsc_value_new_string(context.get(), encoded.c_str()));
        webkit_script_message_reply_return_value(held.get(), value.get());
    };

    auto call = parseCall(text.get());
    if (!call.ok()) {
        // The Error converts implicitly to a failed Result<Json>, so encodeReply produces the same
        // shape as for an operation that failed.
        answer(encodeReply(call.error()));
        return;
    }
    auto op = operations.find(call.value());
    if (!op.ok()) {
        answer(encodeReply(op.error()));
        return;
    }
    // Window operations touch GTK, so they run right here on the main loop;
    // everything else runs on a worker and hops back with its answer.
    if (call.value().service == "webshell.window") {
        answer(encodeReply(op.value()(call.value().args)));
        return;
    }
    pool->submit(
        [op = std::move(op).value(), args = std::move(call.value().args), answer = std::move(answer)] {
            // The operation and its JSON encoding both run on the worker, so a large answer does
            // not hold up the interface; only the finished string goes to the main loop.
            auto encoded = encodeReply(op(args));
            postToMain([answer, encoded = std::move(encoded)] { answer(encoded); });
        });
}

// Can be called from any thread. Only the push that finds no delivery scheduled posts one: with
// three events raised before the loop gets round to it, the first posts and the other two join its
// batch.
void Application::Impl::emit(std::string name, Json data) {
    if (events.push(PageEvent{std::move(name), std::move(data)})) {
        postToMain([this] { deliverEvents(); });
    }
}

// Draining comes before the checks so that the queue's scheduled flag is cleared even when the
// batch is dropped. Otherwise later pushes would keep returning false and no further delivery
// would be posted.
void Application::Impl::deliverEvents() {
    auto batch = events.drain();
    if (batch.empty() || webView == nullptr || !running) {
        return;
    }
    const std::string script = encodeEventBatch(batch);
    // The length is passed explicitly, and without a callback the script's result and any error in
    // it are not reported back.
    webkit_web_view_evaluate_javascript(webView, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

// Asks for the end from any thread. An open window is closed through GTK's normal close request,
// so its delete-event handling still runs; only without a window is the loop stopped directly.
void Application::Impl::quit() {
    postToMain([this] {
        if (window != nullptr) {
            gtk_window_close(GTK_WINDOW(window));
        } else if (loop) {
            g_main_loop_quit(loop.get());
        }
    });
}

void Application::Impl::registerShellOperations() {
    // Wraps a window action with the check for an open window. It does not switch threads: the
    // actions run on the main loop because receiveCall runs "webshell.window" operations in place.
    // The window is looked up on each call, not when the operation is registered.
    auto onMain = [this](auto fn) {
        return [this, fn](const Json& /*args*/) -> Result<Json> {
            if (window == nullptr) {
                return Error("webshell: the window is not open");
            }
            return fn(GTK_WINDOW(window));
        };
    };
    operations.add("webshell.window", "minimise", onMain([](GtkWindow* w) -> Result<Json> {
                       gtk_window_iconify(w);
                       return Json(nullptr);
                   }));
    operations.add("webshell.window", "toggleMaximise", onMain([](GtkWindow* w) -> Result<Json> {
                       // Asks GTK for the present state instead of keeping a flag, so it stays
                       // right when the user maximises the window by other means.
                       if (gtk_window_is_maximized(w) != FALSE) {
                           gtk_window_unmaximize(w);
                       } else {
                           gtk_window_maximize(w);
                       }
                       return Json(nullptr);
                   }));
    operations.add("webshell.window", "isMaximised", onMain([](GtkWindow* w) -> Result<Json> {
                       return Json(gtk_window_is_maximized(w) != FALSE);
                   }));
    operations.add("webshell.window", "quit", onMain([](GtkWindow* w) -> Result<Json> {
                       gtk_window_close(w);
                       return Json(nullptr);
                   }));
    // The page's request carries no GTK event, so the pointer's root-window position is read from
    // the device at this moment. The 1 passed below is the primary mouse button, which the window
    // manager takes to be held during the drag.
    operations.add("webshell.window", "startDrag", onMain([](GtkWindow* w) -> Result<Json> {
                       GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
                       gint x = 0;
                       gint y = 0;
                       gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
                       gtk_window_begin_move_drag(w, 1, x, y, GDK_CURRENT_TIME);
                       return Json(nullptr);
                   }));
    operations.add("webshell.window", "startResize", [this](const Json& args) -> Result<Json> {
        static const std::map<std::string, GdkWindowEdge, std::less<>> kEdges = {
            {"north", GDK_WINDOW_EDGE_NORTH},
            {"south", GDK_WINDOW_EDGE_SOUTH},
            {"west", GDK_WINDOW_EDGE_WEST},
            {"east", GDK_WINDOW_EDGE_EAST},
            {"north-west", GDK_WINDOW_EDGE_NORTH_WEST},
            {"north-east", GDK_WINDOW_EDGE_NORTH_EAST},
            {"south-west", GDK_WINDOW_EDGE_SOUTH_WEST},
            {"south-east", GDK_WINDOW_EDGE_SOUTH_EAST},
        };
        if (window == nullptr) {
            return Error("webshell: the window is not open");
        }
        // Any wrong shape, such as no argument, two arguments or a number, ends up as
        // kEdges.end(), the same as an unknown name, so one check covers them all. ["north-west"]
        // passes; "North" does not, as the match is case-sensitive.
        const auto edge = args.is_array() && args.size() == 1 && args[0].is_string()
                              ? kEdges.find(args[0].get<std::string>())
                              : kEdges.end();
        if (edge == kEdges.end()) {
            return Error("webshell: startResize expects an edge");
        }
        GtkWindow* w = GTK_WINDOW(window);
        // A window that cannot be resized now is not an error: the page gets null, and no drag
        // begins. An invalid edge is still reported, because that check comes first.
        if (gtk_window_get_resizable(w) == FALSE || gtk_window_is_maximized(w) != FALSE) {
            return Json(nullptr);
        }
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
        gint x = 0;
        gint y = 0;
        gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
        gtk_window_begin_resize_drag(w, edge->second, 1, x, y, GDK_CURRENT_TIME);
        return Json(nullptr);
    });
    // Without the option these names are not registered, so OperationTable::find rejects them like
    // any other unknown name.
    if (options.automation) {
        // Test seam: answer the next folder chooser without showing it.
        operations.add("webshell.automation", "setFolderChoice", [this](const Json& args) -> Result<Json> {
            if (!args.is_array() || args.size() != 1 || !(args[0].is_string() || args[0].is_null())) {
                return Error("webshell: setFolderChoice expects a path or null");
            }
            // These operations run on worker threads, unlike the window ones, so the shared choice
            // is guarded by seamMu. Passing null clears a choice set earlier.
            std::lock_guard lock(seamMu);
            folderChoiceSeam = args[0].is_null() ? std::optional<std::string>{}
                                                 : std::optional<std::string>{args[0].get<std::string>()};
            return Json(nullptr);
        });
        // Test and benchmark seam: raise `count` events named `name` from a
        // worker thread, carrying their index, as a stream under load would.
        operations.add("webshell.automation", "emitBurst", [this](const Json& args) -> Result<Json> {
            // The unsigned test refuses -1 and 2.5 before the conversion below; a count of 0 is
            // accepted and raises nothing.
            if (!args.is_array() || args.size() != 2 || !args[0].is_string() ||
                !args[1].is_number_unsigned()) {
                return Error("webshell: emitBurst expects a name and a count");
            }
            const auto name = args[0].get<std::string>();
            const auto count = args[1].get<std::uint64_t>();
            // A count of 3 raises events carrying 0, 1 and 2. The answer means that all have been
            // queued, not that the page has received them.
            for (std::uint64_t i = 0; i < count; ++i) {
                emit(name, i);
            }
            return Json(count);
        });
    }
}

}  // namespace webshell
