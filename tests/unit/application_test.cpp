// The shell's core over a scripted backend: the start-up and shutdown order,
// call routing between the main loop and the workers, event batches, and
// what happens to work that arrives after the main loop has ended.
#include "webshell/application.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "webshell/bridge.h"
#include "webshell/native.h"
#include "webshell/shell.h"

namespace webshell {
namespace {

// A main loop on the test's thread. Like a toolkit that dispatches what is
// pending while it tears down, close() runs whatever is still queued: the
// core must not rely on the backend to drop late work.
class FakeBackend final : public NativeBackend {
public:
    // Called inside load() on the thread that called open(), so calls the script makes through
    // events() arrive as they would from the main loop.
    std::function<void(FakeBackend&)> onLoad;  // the page's script, run on the main loop

    // Takes the calling thread as the main one, which evaluate() and reply() are later checked
    // against. The events object is borrowed, not copied, so it must outlive the calls made
    // through it.
    Result<bool> open(const NativeOptions& options, NativeEvents& events) override {
        opened = options;
        events_ = &events;
        mainThread = std::this_thread::get_id();
        log.push_back("open");
        return true;
    }
    void load(const std::string& url) override {
        log.push_back("load " + url);
        // The page's script runs to its end before load() returns, so whatever it posts is already
        // queued when the next step of start-up comes.
        if (onLoad) {
            onLoad(*this);
        }
    }
    void show() override { log.push_back("show"); }
    // Ends when a quit was asked for and the queue is empty. A quit that finds three closures
    // waiting still runs the three, and whatever they post in turn.
    void runMainLoop() override {
        std::unique_lock lock(mu_);
        for (;;) {
            // Nothing resets quit_, so a quit made before the loop starts, such as from onLoad, is
            // not lost: the first wait sees it and returns at once.
            cv_.wait(lock, [&] { return quit_ || !queue_.empty(); });
            if (queue_.empty()) {
                break;
            }
            auto fn = std::move(queue_.front());
            queue_.pop_front();
            // The closure runs without the lock because it may call postToMain() or
            // quitMainLoop(), which take the same non-recursive mutex and would deadlock here.
            lock.unlock();
            fn();
            lock.lock();
        }
    }
    void quitMainLoop() override {
        std::lock_guard lock(mu_);
        quit_ = true;
        cv_.notify_all();
    }
    void close() override {
        log.push_back("close");
        window = false;
        std::deque<std::function<void()>> left;
        {
            // The queue is taken under the lock but run outside it, for the same reason as in the
            // loop. A closure posted while these run stays in queue_.
            std::lock_guard lock(mu_);
            left.swap(queue_);
        }
        for (auto& fn : left) {
            fn();
        }
    }
    // May be called from any thread and never runs fn inline, not even on the main thread. A
    // closure posted after the loop has ended waits for close().
    void postToMain(std::function<void()> fn) override {
        std::lock_guard lock(mu_);
        queue_.push_back(std::move(fn));
        cv_.notify_all();
    }
    // The script is recorded, not run. The vectors of scripts and replies have no lock, so they
    // rely on the calls coming from the main thread.
    void evaluate(const std::string& script) override {
        expectMainThread();
        scripts.push_back(script);
    }
    void reply(CallId id, const std::string& answer) override {
        expectMainThread();
        replies.emplace_back(id, answer);
        // The hook runs after the answer is stored, so a test that counts replies sees the current
        // one included.
        if (onReply) {
            onReply(*this);
        }
    }
    [[nodiscard]] bool windowOpen() const override { return window; }
    void minimise() override { log.push_back("minimise"); }
    void toggleMaximise() override { maximised = !maximised; }
    [[nodiscard]] bool isMaximised() const override { return maximised; }
    // Reports the closing before it returns, on the caller's thread. It needs open() to have set
    // events_ first.
    void closeWindow() override {
        window = false;
        events_->onWindowClosed();
    }
    void startDrag() override {}
    void startResize(WindowEdge edge) override { resized.push_back(edge); }
    void showFolderChooser(const std::string& /*title*/,
                           std::function<void(Result<std::string>)> done) override {
        // Answers inside the call and always with the cancelled sentinel, so a path that reaches a
        // test cannot have come from this dialog.
        done(kChooserCancelled);
    }
    void showFileChooser(const std::string& /*title*/, const std::vector<std::string>& patterns,
                         std::function<void(Result<std::string>)> done) override {
        filePatterns = patterns;
        done(kChooserCancelled);
    }

    // Notes the breach instead of failing on the spot; tests read the flag once run() has
    // returned. It is atomic because the thread that sets it is by definition another one.
    void expectMainThread() {
        if (std::this_thread::get_id() != mainThread) {
            offMainThread = true;
        }
    }
    // Valid only after open(); before that the pointer is null.
    NativeEvents& events() { return *events_; }

    NativeOptions opened;
    std::thread::id mainThread;
    std::atomic<bool> offMainThread{false};
    // Probe writes to this same list, so the steps of the backend and of the service appear in one
    // order that a test can compare as a whole.
    std::vector<std::string> log;
    std::vector<std::string> scripts;
    std::vector<std::pair<CallId, std::string>> replies;
    std::function<void(FakeBackend&)> onReply;
    std::vector<WindowEdge> resized;
    std::vector<std::string> filePatterns;  // of the last file chooser shown
    bool window = true;
    bool maximised = false;

private:
    NativeEvents* events_ = nullptr;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    bool quit_ = false;
};

// A service that records its life cycle and offers a few operations.
class Probe final : public Service {
public:
    explicit Probe(std::vector<std::string>& log) : log_(log) {}
    [[nodiscard]] std::string serviceName() const override { return "test.Probe"; }
    // The page reaches these as the service name, a dot and the key: "Thread" is called as
    // "test.Probe.Thread". The lambda that captures this needs the Probe to outlive the
    // operations.
    std::map<std::string, Operation> operations() override {
        return {
            {"Thread",
             [](const Json&) -> Result<Json> {
                 // A thread id has no JSON form, so its hash is sent. Equal ids give equal hashes,
                 // so a hash that differs from the main thread's proves another thread.
                 return Json(std::hash<std::thread::id>{}(std::this_thread::get_id()));
             }},
            {"UntilShutdown",
             [this](const Json&) -> Result<Json> {
                 // Holds its thread until the context kept by startup() ends, which makes an
                 // answer that can only come late.
                 context.wait();
                 return Json("late");
             }},
        };
    }
    // Keeps the context and the shell for the tests, which call emit(), quit() and the choosers
    // through this pointer. It is borrowed and null until start-up.
    void startup(const Context& appContext, Shell& s) override {
        context = appContext;
        shell = &s;
        log_.push_back(appContext.cancelled() ? "startup (context ended)" : "startup");
    }
    void shutdown() override {
        // The text records whether the context had already ended, so the order of ending it and
        // stopping services can be read from the log.
        log_.push_back(context.cancelled() ? "shutdown after the context ended" : "shutdown");
    }

    Context context = Context::background();
    Shell* shell = nullptr;

private:
    // The list belongs to the FakeBackend, which is handed to the Application, so it can be used
    // only while that backend lives.
    std::vector<std::string>& log_;
};

// Builds an Application over a FakeBackend with one Probe and creates its window, but leaves run()
// to the test so that onLoad can be set first. The app is declared last and so destroyed first,
// while the probe is still held.
struct Harness {
    explicit Harness(bool automation = false) {
        auto owned = std::make_unique<FakeBackend>();
        // The plain pointer is taken before ownership moves into the Application; it is how tests
        // look inside the backend, and it must not be used once app is gone.
        backend = owned.get();
        probe = std::make_shared<Probe>(backend->log);
        ApplicationOptions options;
        options.name = "Probe";
        options.version = "2.5.1";
        options.webviewDataPath = "";
        options.dataFolderName = "";
        options.services = {probe};
        options.automation = automation;
        app = std::make_unique<Application>(std::move(options), std::move(owned));
        app->createWindow(WindowOptions{});
    }
    // Writes the message a page would send. A braced argument such as {"north-west"} becomes a
    // JSON list with that one string.
    std::string call(const std::string& name, const Json& args = Json::array()) {
        return Json{{"name", name}, {"args", args}}.dump();
    }

    FakeBackend* backend = nullptr;
    std::shared_ptr<Probe> probe;
    std::unique_ptr<Application> app;
};

// The page closes the window while it is still loading, so run() has a reason to end before its
// loop has waited for anything. The later steps must still come in full and in order.
TEST(Application, StartsServicesBeforeThePageAndStopsThemAfterTheContextEnds) {
    Harness h;
    h.backend->onLoad = [](FakeBackend& b) { b.closeWindow(); };
    ASSERT_TRUE(h.app->run().ok());
    const std::vector<std::string> expected = {
        "open", "startup", "load app://localhost/", "show", "shutdown after the context ended", "close",
    };
    EXPECT_EQ(h.backend->log, expected);
    EXPECT_EQ(h.backend->opened.appName, "Probe");
    EXPECT_EQ(h.backend->opened.version, "2.5.1");
}

// Four window calls are answered inside onCall; the fifth, to the service, has its answer posted
// back from a worker. The reply positions checked below follow from that order.
TEST(Application, RunsWindowCallsOnTheMainLoopAndServiceCallsOnAWorker) {
    Harness h;
    std::vector<std::string> answers;
    h.backend->onLoad = [&](FakeBackend& b) {
        b.events().onCall("app://localhost/", h.call("webshell.window.toggleMaximise"), 1);
        // Answered before onCall returns: the window call ran right here.
        answers.push_back(b.replies.empty() ? "" : b.replies.back().second);
        // Expected to be true: the first call turned maximised from false to true, inside its own
        // onCall.
        b.events().onCall("app://localhost/", h.call("webshell.window.isMaximised"), 2);
        b.events().onCall("app://localhost/", h.call("webshell.window.startResize", {"north-west"}), 3);
        // "up" names no edge, so the answer is an error and the backend is not asked: resized
        // keeps just the north-west entry.
        b.events().onCall("app://localhost/", h.call("webshell.window.startResize", {"up"}), 4);
        b.events().onCall("app://localhost/", h.call("test.Probe.Thread"), 5);
        EXPECT_EQ(b.replies.size(), 4U);  // the worker's answer comes later
        // Set after the four direct answers, yet it cannot miss the fifth: that one needs the main
        // loop, which is busy with this script until it returns.
        b.onReply = [](FakeBackend& fake) {
            if (fake.replies.size() == 5) {
                fake.closeWindow();
            }
        };
    };
    ASSERT_TRUE(h.app->run().ok());
    EXPECT_FALSE(h.backend->offMainThread);
    ASSERT_EQ(h.backend->replies.size(), 5U);
    EXPECT_EQ(answers, std::vector<std::string>{R"({"value":null})"});
    EXPECT_EQ(h.backend->replies[1].second, R"({"value":true})");
    EXPECT_EQ(h.backend->resized, std::vector<WindowEdge>{WindowEdge::NorthWest});
    EXPECT_EQ(h.backend->replies[3].second, R"({"error":"webshell: startResize expects an edge"})");
    const auto worker = Json::parse(h.backend->replies[4].second).at("value").get<std::size_t>();
    EXPECT_NE(worker, std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

TEST(Application, RefusesCallsFromPagesOutsideTheApp) {
    Harness h;
    h.backend->onLoad = [&](FakeBackend& b) {
        for (const char* page : {"https://example.com/", "app://localhost.example.com/", ""}) {
            b.events().onCall(page, h.call("webshell.window.minimise"), 7);
        }
        b.closeWindow();
    };
    ASSERT_TRUE(h.app->run().ok());
    ASSERT_EQ(h.backend->replies.size(), 3U);
    for (const auto& [id, answer] : h.backend->replies) {
        EXPECT_EQ(answer, R"({"error":"webshell: not allowed"})");
    }
    // An error answer alone would not prove that the call was held back; the log shows that the
    // window was never minimised.
    EXPECT_EQ(std::count(h.backend->log.begin(), h.backend->log.end(), "minimise"), 0);
}

TEST(Application, DeliversABurstOfEventsInOneScriptInOrder) {
    Harness h;
    h.backend->onLoad = [&](FakeBackend& b) {
        // Raised from a worker while the main loop is busy right here.
        std::thread([&] {
            // The join keeps the main loop busy until the 50 events are in, so they must be merged
            // into one script. An emit() that waited for the main loop would hang here.
            for (int i = 0; i < 50; ++i) {
                h.probe->shell->emit("tick", i);
            }
        }).join();
        // Asked for after the burst: the loop empties its queue before it ends, so a batch already
        // posted is still delivered.
        h.probe->shell->quit();
        (void)b;
    };
    ASSERT_TRUE(h.app->run().ok());
    ASSERT_EQ(h.backend->scripts.size(), 1U);
    std::vector<PageEvent> expected;
    for (int i = 0; i < 50; ++i) {
        expected.push_back({"tick", i});
    }
    EXPECT_EQ(h.backend->scripts[0], encodeEventBatch(expected));
}

TEST(Application, DropsAnswersAndEventsThatArriveAfterTheMainLoopEnded) {
    Harness h;
    h.backend->onLoad = [&](FakeBackend& b) {
        // Blocks on a worker until the application context ends at shutdown.
        b.events().onCall("app://localhost/", h.call("test.Probe.UntilShutdown"), 9);
        // The worker is still held when the window closes and is freed only once the context ends.
        // The fake close() runs closures that are still queued, so the empty replies show that the
        // core itself drops late answers.
        b.closeWindow();
    };
    ASSERT_TRUE(h.app->run().ok());
    std::thread([&] { h.probe->shell->emit("late", nullptr); }).join();
    EXPECT_TRUE(h.backend->replies.empty());
    EXPECT_TRUE(h.backend->scripts.empty());
    EXPECT_FALSE(h.backend->offMainThread);
}

// A choice set through the seam answers one request; the next goes to the dialog, which the fake
// cancels. Both kinds of chooser must behave alike.
TEST(Application, ChoiceSeamsAndCancelledChoosers) {
    struct Case {
        const char* seam;
        std::function<Result<std::string>(Shell&)> choose;  // as SelectDirectory or ChooseFile would
        std::vector<std::string> patterns;                  // what the file chooser must be shown with
    };
    const std::vector<Case> cases = {
        {"webshell.automation.setFolderChoice",
         [](Shell& shell) { return shell.chooseFolder("Carpeta"); },
         {}},
        {"webshell.automation.setFileChoice",
         [](Shell& shell) {
             return shell.chooseFile("Archivo", {"*.xlsx", "*.xls"});
         },
         {"*.xlsx", "*.xls"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seam);
        Harness h(/*automation=*/true);
        std::vector<Result<std::string>> chosen;
        std::thread worker;
        h.backend->onLoad = [&](FakeBackend& b) {
            b.events().onCall("app://localhost/", h.call(c.seam, {"/data"}), 1);
            // Once the seam is set, a worker asks twice.
            b.onReply = [&](FakeBackend&) {
                // Just one call is made, so the hook fires once. A second reply would assign to a
                // thread that is still joinable, which ends the process.
                worker = std::thread([&] {
                    chosen.push_back(c.choose(*h.probe->shell));  // the seam's answer
                    chosen.push_back(c.choose(*h.probe->shell));  // the (fake) dialog, cancelled
                    h.probe->shell->quit();
                });
            };
        };
        ASSERT_TRUE(h.app->run().ok());
        // The worker fills chosen without a lock, so it must be joined before the list is read.
        worker.join();
        ASSERT_EQ(chosen.size(), 2U);
        ASSERT_TRUE(chosen[0].ok());
        EXPECT_EQ(chosen[0].value(), "/data");
        ASSERT_FALSE(chosen[1].ok());
        EXPECT_TRUE(is(chosen[1].error(), kChooserCancelled)) << chosen[1].error().message();
        // For the folder case this list stays empty, since the folder chooser does not touch it.
        EXPECT_EQ(h.backend->filePatterns, c.patterns);
    }
}

}  // namespace
}  // namespace webshell
