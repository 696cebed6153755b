// virelant-devserver: the stand-in for the Virelant backend service.
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

#include <pthread.h>
#include <signal.h>

#include "devserver/app/options.h"
#include "devserver/app/server.h"
#include "devserver/common/allocator.h"
#include "devserver/common/log.h"

namespace {

// Enough that request threads seldom wait on one another's allocations.
constexpr int kAllocatorArenas = 4;

}  // namespace

int main(int argc, char** argv) {
    using namespace devserver;

    auto parsed = parse_options(argc, argv);
    if (!parsed) {
        const bool help = parsed.error() == usage_text();
        std::fputs(parsed.error().c_str(), help ? stdout : stderr);
        std::fputc('\n', help ? stdout : stderr);
        return help ? 0 : 2;
    }
    const Options& options = *parsed;

    // Before any thread: request threads then share a few arenas instead of each
    // keeping one (see allocator.h).
    bound_allocator_arenas(kAllocatorArenas);

    // SIGINT and SIGTERM are taken by one watching thread; block them before any other
    // thread exists so none of the request threads is interrupted by them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    auto server = StandIn::create(options);
    if (!server) {
        log().error("{}", server.error());
        return 1;
    }
    auto port = (*server)->bind();
    if (!port) {
        log().error("{}", port.error());
        return 1;
    }
    std::printf("listening on http://%s:%d\n", options.host.c_str(), *port);
    std::fflush(stdout);

    if (options.demo_password == kDefaultDemoPassword) {
        log().info("demo users @ana (@admin), @luis (@user), @invitado (@viewer), password \"{}\"",
                   kDefaultDemoPassword);
    } else {
        log().info(
            "demo users @ana (@admin), @luis (@user), @invitado (@viewer), password from --demo-password");
    }

    if (const auto sample = (*server)->sample_path()) {
        log().info("demo sample workbook {}", *sample);
    }

    std::atomic<bool> finished{false};
    std::thread watcher([&] {
        const timespec tick{0, 200 * 1000 * 1000};
        while (!finished.load()) {
            const int sig = sigtimedwait(&stop_signals, nullptr, &tick);
            if (sig == SIGINT || sig == SIGTERM) {
                log().info("signal {} received, stopping", sig);
                (*server)->stop();
                return;
            }
        }
    });
    (*server)->run();
    finished.store(true);
    watcher.join();
    log().info("stopped");
    return 0;
}
