// The updater against a feed and files served on the loopback: what it
// installs, what it refuses, and that a refusal changes nothing.
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include "tests/support/test_support.h"
#include "webshell/shell.h"
#include "webshell/updater/updater.h"

namespace webshell::updater {
namespace {

using virelant::testing::TempDir;
using virelant::testing::TestServer;

// Each instance makes its own Ed25519 key pair, so a signature from one instance does not verify
// under the key of another. The refusal test relies on that for its "other key" case.
struct KeyPair {
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> pub{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
    KeyPair() {
        // sodium_init() gives 0 the first time, 1 when the library is already set up and -1 on
        // failure, so a second KeyPair in the same process passes too. EXPECT is used because
        // gtest's fatal assertions cannot stand in a constructor.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pub.data(), secret.data());
    }
    [[nodiscard]] std::string pem() const {
        // The 32 raw key bytes follow these 12 fixed ones. The 44 bytes make 60 base64 characters,
        // which fit on one PEM line of at most 64, so pem() needs no wrapping.
        std::vector<unsigned char> der = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03,
                                          0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
        der.insert(der.end(), pub.begin(), pub.end());
        return "-----BEGIN PUBLIC KEY-----\n" + base64(der.data(), der.size()) +
               "\n-----END PUBLIC KEY-----\n";
    }
    [[nodiscard]] std::string sign(const std::string& bytes) const {
        std::array<unsigned char, crypto_sign_BYTES> sig{};
        // Signs the whole file content. The length argument may be null because a detached
        // signature has a fixed size, crypto_sign_BYTES.
        crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size(), secret.data());
        return base64(sig.data(), sig.size());
    }
    static std::string base64(const unsigned char* data, std::size_t size) {
        // The length given by libsodium counts the closing NUL: a 64-byte signature needs 88
        // characters, so the string starts with 89. The resize below cuts the NUL off, which would
        // otherwise end up inside the PEM or the feed's JSON.
        std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
        out.resize(std::strlen(out.c_str()));
        return out;
    }
};

// Keeps what the updater emits, in order. The mutex is needed because a periodic check emits while
// the test's thread is reading the list.
class RecordingShell final : public Shell {
public:
    void emit(std::string name, Json data) override {
        std::lock_guard lock(mu);
        events.emplace_back(std::move(name), std::move(data));
    }
    Result<std::string> chooseFolder(const std::string& /*title*/) override { return kChooserCancelled; }
    void quit() override { quitCalled = true; }

    std::mutex mu;
    std::vector<std::pair<std::string, Json>> events;
    // Not covered by the mutex: the tests read it on their own thread, after restart() has
    // returned.
    bool quitCalled = false;
};

// A release file, its feed entry and the server that offers both.
class UpdaterInstall : public ::testing::Test {
public:
    void SetUp() override {
        dir.write("app", kOldProgram);
        // A mode that a newly written file would not normally get, so the install test can tell
        // that the new program took over the old one's permissions.
        std::filesystem::permissions(dir.path() / "app", std::filesystem::perms(0750));
        // Both handlers read the fixture's strings at the time of the request, so a test can
        // change the offer while the server runs. They take no lock: change the strings only while
        // no request is under way.
        server.routes().Get("/feed.json", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(feedText, "application/json");
        });
        server.routes().Get("/app-0.2.0", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(served, "application/octet-stream");
        });
        server.start();
    }

    // A feed offering `version` whose file is announced with `size` bytes
    // and `signature`, while the server sends `served`.
    void offer(const std::string& version, std::size_t size, const std::string& signature) {
        // The JSON is joined without escaping, so the version and signature must hold no quotes or
        // backslashes; base64 has neither. The URL needs the port, which is known once SetUp() has
        // started the server.
        feedText = R"({"channel":"stable","releases":[{"version":")" + version +
                   R"(","notes":"Mejoras","platforms":{"linux-x86_64":{"url":")" + server.url("/app-0.2.0") +
                   R"(","size":)" + std::to_string(size) + R"(,"signature":")" + signature + R"("}}}]})";
    }

    // With the default of six hours no periodic check comes due during a test, so the events a
    // test sees stem from its own calls.
    std::unique_ptr<Updater> makeUpdater(const std::string& pem,
                                         std::chrono::milliseconds interval = std::chrono::hours(6)) {
        UpdaterConfig config;
        config.currentVersion = "0.1.0";
        config.providers = {FeedProvider{server.url("/feed.json"), "stable"}};
        config.publicKey = pem;
        config.channel = "stable";
        config.platform = "linux-x86_64";
        config.executablePath = (dir.path() / "app").string();
        config.allowLoopbackHttp = true;
        config.checkInterval = interval;
        auto made = Updater::create(config);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(made.ok()) << made.error().message();
        auto updater = std::move(made).value();
        // The caller keeps the updater in a local variable, so it is destroyed before the
        // fixture's shell, server and folder.
        updater->start(ctx, shell);
        return updater;
    }

    std::vector<std::string> eventNames() {
        std::lock_guard lock(shell.mu);
        std::vector<std::string> names;
        for (const auto& e : shell.events) {
            names.push_back(e.first);
        }
        return names;
    }

    static constexpr const char* kOldProgram = "#!/bin/sh\necho old\n";
    // The script text is 19 bytes, so the file has 300,019. Index 100, which the tampered case
    // changes, lies in the filler.
    const std::string newProgram = std::string("#!/bin/sh\necho new\n") + std::string(300000, 'x');
    KeyPair key;
    TempDir dir;
    TestServer server;
    std::string feedText;
    std::string served;
    RecordingShell shell;
    Context ctx = Context::background().withCancel();
    // Declared last and therefore destroyed first, while the shell, the server and the folder
    // still exist.
    CancelOnExit endCtx{ctx};
};

TEST_F(UpdaterInstall, InstallsAVerifiedReleaseAndKeepsThePreviousProgram) {
    served = newProgram;
    offer("0.2.0", newProgram.size(), key.sign(newProgram));
    auto updater = makeUpdater(key.pem());

    auto found = updater->check(ctx);
    ASSERT_TRUE(found.ok()) << found.error().message();
    ASSERT_TRUE(found.value().has_value());
    EXPECT_EQ(found.value()->version, "0.2.0");
    EXPECT_EQ(found.value()->artifact->size, newProgram.size());

    // The optional holds the error, so an empty one means success, the reverse of how check()'s
    // result reads.
    auto failed = updater->downloadAndInstall(ctx);
    ASSERT_FALSE(failed.has_value()) << failed->message();
    EXPECT_EQ(dir.read("app"), newProgram);
    EXPECT_EQ(dir.read("app.previous"), kOldProgram);
    // The exact listing also proves that no partial download stays next to the program.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"app", "app.previous"}));
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / "app").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0750U);

    // Progress from 0 to the whole file, then ready; never past the total.
    std::lock_guard lock(shell.mu);
    // Must be fatal: with fewer than two events, size() - 2 below would wrap round to a huge
    // index.
    ASSERT_GE(shell.events.size(), 3U);
    EXPECT_EQ(shell.events.front().first, "updater:progress");
    EXPECT_EQ(shell.events.front().second["written"], 0);
    const auto& last = shell.events[shell.events.size() - 2];
    EXPECT_EQ(last.first, "updater:progress");
    EXPECT_EQ(last.second["written"], newProgram.size());
    EXPECT_EQ(last.second["total"], newProgram.size());
    EXPECT_EQ(shell.events.back().first, "updater:ready");
    std::uint64_t before = 0;
    for (const auto& [name, data] : shell.events) {
        if (name == "updater:progress") {
            // Equal neighbours are allowed. As the values do not fall and the last one equals the
            // total, none can be above it.
            EXPECT_GE(data["written"].get<std::uint64_t>(), before);
            before = data["written"].get<std::uint64_t>();
        }
    }
}

TEST_F(UpdaterInstall, RefusedFilesLeaveNothingBehind) {
    KeyPair otherKey;
    std::string tampered = newProgram;
    // Changes one byte and keeps the length, so the size check passes and the signature alone must
    // catch it.
    tampered[100] = 'y';
    struct Case {
        const char* what;
        std::string served;
        std::size_t announced;
        std::string signature;
        const char* reason;
    };
    // Each case breaks one thing and keeps the rest right. For the size cases the signature fits
    // the served file of 300,019 bytes, while the feed announces 300,020 or 300,018. The last
    // column is text that the error message must contain.
    const Case cases[] = {
        {"tampered", tampered, tampered.size(), key.sign(newProgram), "does not verify"},
        {"other key", newProgram, newProgram.size(), otherKey.sign(newProgram), "does not verify"},
        {"shorter than announced", newProgram, newProgram.size() + 1, key.sign(newProgram), "bytes"},
        {"longer than announced", newProgram, newProgram.size() - 1, key.sign(newProgram),
         "larger than announced"},
    };
    for (const auto& c : cases) {
        served = c.served;
        offer("0.2.0", c.announced, c.signature);
        // A new updater for each case carries no state over from the one before, and it is gone
        // before the next round changes the served strings. The folder and shell are shared, so
        // leftovers of one case would show up in the next.
        auto updater = makeUpdater(key.pem());
        // Called without check() first, so the updater has to fetch the feed by itself here.
        auto failed = updater->downloadAndInstall(ctx);
        ASSERT_TRUE(failed.has_value()) << c.what;
        EXPECT_TRUE(failed->message().starts_with("updater: ")) << failed->message();
        EXPECT_NE(failed->message().find(c.reason), std::string::npos) << c.what << ": " << failed->message();
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"app"}) << c.what;
        EXPECT_EQ(dir.read("app"), kOldProgram) << c.what;
        // Events pile up over the cases, which is why the last one is looked at.
        EXPECT_EQ(eventNames().back(), "updater:error") << c.what;
        // Nothing was installed, so there is nothing to restart into.
        EXPECT_TRUE(updater->restart().has_value()) << c.what;
        EXPECT_FALSE(shell.quitCalled);
    }
}

TEST_F(UpdaterInstall, NeverOffersTheRunningOrAnOlderVersion) {
    served = newProgram;
    // The same version, an older one, and a pre-release, which semantic versioning ranks below its
    // release: 0.1.0-rc.1 comes before 0.1.0.
    for (const char* version : {"0.1.0", "0.0.9", "0.1.0-rc.1"}) {
        offer(version, newProgram.size(), key.sign(newProgram));
        auto updater = makeUpdater(key.pem());
        auto found = updater->check(ctx);
        ASSERT_TRUE(found.ok()) << found.error().message();
        // Nothing to offer is a success with an empty optional; a failed check is an error
        // instead.
        EXPECT_FALSE(found.value().has_value()) << version;
        auto failed = updater->downloadAndInstall(ctx);
        ASSERT_TRUE(failed.has_value()) << version;
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"app"}) << version;
    }
}

TEST_F(UpdaterInstall, RestartEndsTheApplicationOnlyAfterAnInstall) {
    served = newProgram;
    offer("0.2.0", newProgram.size(), key.sign(newProgram));
    auto updater = makeUpdater(key.pem());
    // restart() also returns an optional error: present before the install, empty after it.
    ASSERT_TRUE(updater->restart().has_value());
    EXPECT_FALSE(shell.quitCalled);
    ASSERT_FALSE(updater->downloadAndInstall(ctx).has_value());
    EXPECT_FALSE(updater->restart().has_value());
    EXPECT_TRUE(shell.quitCalled);
}

TEST_F(UpdaterInstall, AnnouncesANewReleaseFoundByItsPeriodicCheck) {
    served = newProgram;
    offer("0.2.0", newProgram.size(), key.sign(newProgram));
    // The test makes no call of its own after this; the event has to come from the 20 ms timer.
    auto updater = makeUpdater(key.pem(), std::chrono::milliseconds(20));
    ASSERT_TRUE(virelant::testing::eventually([this] {
        std::lock_guard lock(shell.mu);
        return !shell.events.empty();
    }));
    // Locals are destroyed in reverse order, so this lock is released before the updater goes, and
    // a check that is emitting meanwhile can finish.
    std::lock_guard lock(shell.mu);
    EXPECT_EQ(shell.events.front().first, "updater:available");
    // Comparing the whole object makes an extra field fail too: of the artifact the page gets the
    // size, not the URL or the signature.
    EXPECT_EQ(
        shell.events.front().second,
        (Json{{"version", "0.2.0"}, {"notes", "Mejoras"}, {"artifact", {{"size", newProgram.size()}}}}));
}

TEST_F(UpdaterInstall, ReportsAnUnreadableFeed) {
    // The server still answers with success, so the failure comes from parsing the cut-off JSON
    // and not from the request.
    feedText = "{";
    auto updater = makeUpdater(key.pem());
    auto found = updater->check(ctx);
    ASSERT_FALSE(found.ok());
    EXPECT_TRUE(found.error().message().starts_with("updater: invalid feed: ")) << found.error().message();
}

}  // namespace
}  // namespace webshell::updater
