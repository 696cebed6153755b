// The backend-neutral half of Application: the start-up and shutdown order,
// the routing of page calls between the main loop and the worker pool, page
// events in batches, the folder chooser's hand-over and the automation seams.
// The native half sits behind NativeBackend.
#include "webshell/application.h"

#include <array>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "webshell/bridge.h"
#include "webshell/context.h"
#include "webshell/data_path.h"
#include "webshell/event_queue.h"
#include "webshell/main_queue.h"
#include "webshell/native.h"
#include "webshell/origin.h"
#include "webshell/shell.h"
#include "webshell/worker_pool.h"

namespace webshell {

namespace {

// The page names an edge of the window to resize from.
std::optional<WindowEdge> edgeNamed(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, WindowEdge>, 8> kEdges = {{
        {"north", WindowEdge::North},
        {"south", WindowEdge::South},
        {"west", WindowEdge::West},
        {"east", WindowEdge::East},
        {"north-west", WindowEdge::NorthWest},
        {"north-east", WindowEdge::NorthEast},
        {"south-west", WindowEdge::SouthWest},
        {"south-east", WindowEdge::SouthEast},
    }};
    for (const auto& [text, edge] : kEdges) {
        if (text == name) {
            return edge;
        }
    }
    return std::nullopt;
}

constexpr std::string_view kWindowService = "webshell.window";

}  // namespace

struct Application::Impl final : Shell, NativeEvents {
    Impl(ApplicationOptions opts, std::unique_ptr<NativeBackend> backend)
        : options(std::move(opts)),
          native(std::move(backend)),
          appContext(Context::background().withCancel()),
          mainQueue([this](std::function<void()> fn) { native->postToMain(std::move(fn)); }) {}

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    Impl(Impl&&) = delete;
    Impl& operator=(Impl&&) = delete;
    ~Impl() override = default;

    Result<bool> run();

    // Shell (any thread).
    void emit(std::string name, Json data) override;
    Result<std::string> chooseFolder(const std::string& title) override;
    Result<std::string> chooseFile(const std::string& title,
                                   const std::vector<std::string>& patterns) override;
    void quit() override;

    // NativeEvents (main loop).
    void onCall(std::string_view pageUri, std::string_view message, CallId id) override;
    std::optional<Asset> onAppRequest(std::string_view uri) override;
    void onWindowEvent(const std::string& name) override { emit(name, nullptr); }
    void onWindowClosed() override;

    void registerShellOperations();
    // The answer a chooser's seam holds, taken (under automation only).
    std::optional<Result<std::string>> takeSeam(std::optional<std::optional<std::string>>& seam);
    // Shows a chooser on the main loop and waits for its answer; a chooser
    // still open at shutdown counts as cancelled.
    Result<std::string> awaitChooser(
        const std::function<void(std::function<void(Result<std::string>)>)>& show);
    void deliverEvents();
    [[nodiscard]] Result<std::string> dataFolder() const;

    ApplicationOptions options;
    std::optional<WindowOptions> windowOptions;
    std::unique_ptr<NativeBackend> native;
    Context appContext;
    MainQueue mainQueue;
    OperationTable operations;
    std::unique_ptr<WorkerPool> pool;
    EventQueue events;

    // A folder (a file) the automation seam answers the next folder (file)
    // chooser with (none: cancelled). Only set when the program runs under automation.
    std::mutex seamMu;
    std::optional<std::optional<std::string>> folderChoiceSeam;
    std::optional<std::optional<std::string>> fileChoiceSeam;

    // Callers blocked in chooseFolder, released at shutdown.
    std::mutex waitMu;
    std::condition_variable waitCv;
    bool shuttingDown = false;
};

Application::Application(ApplicationOptions options, std::unique_ptr<NativeBackend> backend)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(backend))) {}

Application::~Application() = default;

void Application::createWindow(WindowOptions options) {
    impl_->windowOptions = std::move(options);
}

Result<bool> Application::run() {
    return impl_->run();
}

Result<std::string> Application::Impl::dataFolder() const {
    const std::string folder = resolveDataFolder(options.webviewDataPath, options.dataFolderName);
    if (folder.empty()) {
        return folder;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return Error("webshell: cannot create the data folder " + quote(folder) + ": " + ec.message());
    }
    return folder;
}

Result<bool> Application::Impl::run() {
    if (!windowOptions) {
        return Error("webshell: no window was created");
    }
    auto folder = dataFolder();
    if (!folder.ok()) {
        return folder.error();
    }
    NativeOptions nativeOptions{options.name,       options.version,   folder.value(),     *windowOptions,
                                options.automation, options.inspector, options.compositing};
    if (auto opened = native->open(nativeOptions, *this); !opened.ok()) {
        return opened.error();
    }

    // Start-up: the workers and the operations first, then the services, so
    // that everything a service may call exists before its startup hook
    // runs, and the page loads only once every service has started.
    pool = std::make_unique<WorkerPool>();
    for (auto& service : options.services) {
        operations.add(*service);
    }
    registerShellOperations();
    for (auto& service : options.services) {
        service->startup(appContext, *this);
    }
    native->load(std::string(kAppOrigin) + windowOptions->startUrl);
    native->show();

    native->runMainLoop();

    // Shutdown: nothing reaches the main loop any more; end the application
    // context (downloads and streams derive from it), let the services stop,
    // release anyone waiting on a dialog, wait for the calls still running,
    // and only then let the native side go.
    mainQueue.close();
    appContext.cancel();
    for (auto& service : options.services) {
        service->shutdown();
    }
    {
        std::lock_guard lock(waitMu);
        shuttingDown = true;
    }
    waitCv.notify_all();
    pool.reset();
    native->close();
    return true;
}

std::optional<Asset> Application::Impl::onAppRequest(std::string_view uri) {
    if (!isAppUri(uri) || !options.assets) {
        return std::nullopt;
    }
    const std::string_view rest = uri.substr(kAppOrigin.size());
    return options.assets->find(rest.empty() ? "/" : rest);
}

void Application::Impl::onCall(std::string_view pageUri, std::string_view message, CallId id) {
    // Only our own packed page may reach the services. Navigation elsewhere
    // is refused, but a page that somehow got loaded must still be ignored.
    if (!isAppUri(pageUri)) {
        native->reply(id, encodeReply(Error("webshell: not allowed")));
        return;
    }
    auto call = parseCall(message);
    if (!call.ok()) {
        native->reply(id, encodeReply(call.error()));
        return;
    }
    auto op = operations.find(call.value());
    if (!op.ok()) {
        native->reply(id, encodeReply(op.error()));
        return;
    }
    // Window operations touch the window, so they run right here on the main
    // loop; everything else runs on a worker and hops back with its answer.
    if (call.value().service == kWindowService) {
        native->reply(id, encodeReply(op.value()(call.value().args)));
        return;
    }
    pool->submit([this, id, op = std::move(op).value(), args = std::move(call.value().args)] {
        auto encoded = encodeReply(op(args));
        mainQueue.post([this, id, encoded = std::move(encoded)] { native->reply(id, encoded); });
    });
}

void Application::Impl::emit(std::string name, Json data) {
    if (events.push(PageEvent{std::move(name), std::move(data)})) {
        mainQueue.post([this] { deliverEvents(); });
    }
}

void Application::Impl::deliverEvents() {
    auto batch = events.drain();
    if (batch.empty() || !native->windowOpen()) {
        return;
    }
    native->evaluate(encodeEventBatch(batch));
}

void Application::Impl::quit() {
    mainQueue.post([this] {
        if (native->windowOpen()) {
            native->closeWindow();
        } else {
            native->quitMainLoop();
        }
    });
}

void Application::Impl::onWindowClosed() {
    if (options.quitAfterLastWindowClosed) {
        native->quitMainLoop();
    }
}

Result<std::string> Application::Impl::chooseFolder(const std::string& title) {
    if (auto seamed = takeSeam(folderChoiceSeam)) {
        return std::move(*seamed);
    }
    return awaitChooser([this, title](std::function<void(Result<std::string>)> done) {
        native->showFolderChooser(title, std::move(done));
    });
}

Result<std::string> Application::Impl::chooseFile(const std::string& title,
                                                  const std::vector<std::string>& patterns) {
    if (auto seamed = takeSeam(fileChoiceSeam)) {
        return std::move(*seamed);
    }
    return awaitChooser([this, title, patterns](std::function<void(Result<std::string>)> done) {
        native->showFileChooser(title, patterns, std::move(done));
    });
}

std::optional<Result<std::string>> Application::Impl::takeSeam(
    std::optional<std::optional<std::string>>& seam) {
    if (!options.automation) {
        return std::nullopt;
    }
    std::lock_guard lock(seamMu);
    if (!seam) {
        return std::nullopt;
    }
    auto choice = std::move(*seam);
    seam.reset();
    if (!choice) {
        return Result<std::string>(kChooserCancelled);
    }
    return Result<std::string>(std::move(*choice));
}

Result<std::string> Application::Impl::awaitChooser(
    const std::function<void(std::function<void(Result<std::string>)>)>& show) {
    struct Outcome {
        std::optional<Result<std::string>> value;
    };
    auto outcome = std::make_shared<Outcome>();
    mainQueue.post([this, show, outcome] {
        if (!native->windowOpen()) {
            std::lock_guard lock(waitMu);
            outcome->value = Error("webshell: the window is not open");
            waitCv.notify_all();
            return;
        }
        show([this, outcome](Result<std::string> r) {
            {
                std::lock_guard lock(waitMu);
                outcome->value = std::move(r);
            }
            waitCv.notify_all();
        });
    });
    std::unique_lock lock(waitMu);
    waitCv.wait(lock, [&] { return outcome->value.has_value() || shuttingDown; });
    if (!outcome->value) {
        return kChooserCancelled;
    }
    return std::move(*outcome->value);
}

void Application::Impl::registerShellOperations() {
    const auto windowOp = [this](const char* name, std::function<Json()> fn) {
        operations.add(std::string(kWindowService), name,
                       [this, fn = std::move(fn)](const Json&) -> Result<Json> {
                           if (!native->windowOpen()) {
                               return Error("webshell: the window is not open");
                           }
                           return fn();
                       });
    };
    windowOp("minimise", [this] {
        native->minimise();
        return Json(nullptr);
    });
    windowOp("toggleMaximise", [this] {
        native->toggleMaximise();
        return Json(nullptr);
    });
    windowOp("isMaximised", [this] { return Json(native->isMaximised()); });
    windowOp("quit", [this] {
        native->closeWindow();
        return Json(nullptr);
    });
    windowOp("startDrag", [this] {
        native->startDrag();
        return Json(nullptr);
    });
    operations.add(std::string(kWindowService), "startResize", [this](const Json& args) -> Result<Json> {
        if (!native->windowOpen()) {
            return Error("webshell: the window is not open");
        }
        const auto edge = args.is_array() && args.size() == 1 && args[0].is_string()
                              ? edgeNamed(args[0].get_ref<const std::string&>())
                              : std::nullopt;
        if (!edge) {
            return Error("webshell: startResize expects an edge");
        }
        native->startResize(*edge);
        return Json(nullptr);
    });
    if (!options.automation) {
        return;
    }
    // Test seams: answer the next folder or file chooser without showing it.
    const auto choiceSeam = [this](const char* name, std::optional<std::optional<std::string>> Impl::*seam) {
        operations.add("webshell.automation", name, [this, name, seam](const Json& args) -> Result<Json> {
            if (!args.is_array() || args.size() != 1 || !(args[0].is_string() || args[0].is_null())) {
                return Error(std::string("webshell: ") + name + " expects a path or null");
            }
            std::lock_guard lock(seamMu);
            this->*seam = args[0].is_null() ? std::optional<std::string>{}
                                            : std::optional<std::string>{args[0].get<std::string>()};
            return Json(nullptr);
        });
    };
    choiceSeam("setFolderChoice", &Impl::folderChoiceSeam);
    choiceSeam("setFileChoice", &Impl::fileChoiceSeam);
    // Test and benchmark seam: raise `count` events named `name` from a
    // worker thread, carrying their index, as a stream under load would.
    operations.add("webshell.automation", "emitBurst", [this](const Json& args) -> Result<Json> {
        if (!args.is_array() || args.size() != 2 || !args[0].is_string() || !args[1].is_number_unsigned()) {
            return Error("webshell: emitBurst expects a name and a count");
        }
        const auto name = args[0].get<std::string>();
        const auto count = args[1].get<std::uint64_t>();
        for (std::uint64_t i = 0; i < count; ++i) {
            emit(name, i);
        }
        return Json(count);
    });
}

}  // namespace webshell
