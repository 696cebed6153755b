/*
 * Gives tests scratch folders, loopback servers and a bounded wait, each cleaned up by its
 * destructor where it holds something. A TestServer gets its routes first, then start() binds a
 * port and hands the listening to a thread; url() is meaningful only after that. A SilentListener
 * has its port as soon as it is constructed. Setup failures throw, so a test does not go on
 * without its folder or port.
 */
#include "tests/support/test_support.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace virelant::testing {
namespace {

// A server writing to a connection the client has closed must see an error,
// not die of SIGPIPE.
const bool kIgnoreSigpipe = []() noexcept {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

}  // namespace

TempDir::TempDir() {
    // Refers to the constant so that it counts as used; its initialiser is what changes the signal
    // handling, for the whole process.
    static_cast<void>(kIgnoreSigpipe);
    std::random_device rd;
    for (int i = 0; i < 100; ++i) {
        auto candidate = std::filesystem::temp_directory_path() / ("virelant-test-" + std::to_string(rd()));
        // False means that the name is already taken, so another random one is tried; other
        // failures throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, and tests compare the list exactly.
    std::sort(names.begin(), names.end());
    return names;
}

void TempDir::write(const std::string& name, const std::string& content) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << content;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TestServer::TestServer() {
    server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
    // One request per connection: an idle keep-alive connection would hold
    // a server thread for seconds after the test is done.
    server_.set_keep_alive_max_count(1);
}

TestServer::~TestServer() {
    stop();
}

void TestServer::start() {
    // Binding on the caller's thread makes the port known, and a failure throwable, before the
    // thread exists.
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        throw std::runtime_error("cannot bind a test server");
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() has an effect only on a running server; returning earlier could leave its join()
    // waiting forever.
    while (!server_.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TestServer::stop() {
    // Makes stop() harmless before start() and when the destructor calls it a second time.
    if (thread_.joinable()) {
        server_.stop();
        thread_.join();
    }
}

std::string TestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

SilentListener::SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname() below reads back its choice.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::listen(fd_, 16) != 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("cannot open a silent listener");
    }
    port_ = ntohs(addr.sin_port);
}

SilentListener::~SilentListener() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string SilentListener::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so even a zero limit tries it once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace virelant::testing
