// UpdateService: when a build may update itself, and what the page gets
// when it may not.
#include "host/update_service.h"

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

namespace virelant {
namespace {

// Ed25519 public key of the first RFC 8032 test vector.
constexpr const char* kKey =
    "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=\n-----END "
    "PUBLIC KEY-----\n";

// Captures what the default logger writes while it lives.
class LogCapture {
public:
    // Saves the current default logger before the body replaces it, so that the destructor can put
    // it back.
    LogCapture() : previous_(spdlog::default_logger()) {
        // The sink keeps a reference to log_, so the stream has to live as long as anything may
        // log through it.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(log_);
        // Writes the bare message without time or level, which makes exact comparison possible.
        // The line end is still added, hence the \n in the expected texts.
        sink->set_pattern("%v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("capture", sink));
    }
    // Runs before the members are destroyed, so the default logger no longer points at log_ when
    // the stream goes away.
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    // A copy would have its own stream while the sink still wrote to the first, and a second
    // destructor would restore the logger again. Moving is ruled out below for the same reason.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    LogCapture(LogCapture&&) = delete;
    LogCapture& operator=(LogCapture&&) = delete;
    // Returns everything captured so far and clears nothing.
    [[nodiscard]] std::string text() const { return log_.str(); }

private:
    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> previous_;
};

// Sets the fields the cases vary and leaves the others at their defaults, among them
// allowLoopbackHttp.
UpdateSettings settings(std::string version, std::string feed, std::string key) {
    UpdateSettings s;
    s.version = std::move(version);
    s.feedUrl = std::move(feed);
    s.publicKey = std::move(key);
    s.executablePath = "/tmp/virelant-test-exe";
    return s;
}

TEST(UpdateServiceConfig, DisabledBuildsSayWhyAndAnswerQuietly) {
    const std::string dev = "build de desarrollo (sin version o sin URL de actualizaciones)";
    const std::string noKey = "falta la clave publica en build/updater/public-key.pem";
    struct Case {
        const char* what;
        UpdateSettings settings;
        std::string reason;  // a prefix for errors made elsewhere
        std::string logged;  // empty: nothing may be logged
    };
    // A development version or a blank feed is an expected state and logs nothing. A missing key
    // or an unusable value logs one line, "updater: disabled: " followed by the reason. Text made
    // only of spaces, tabs or line breaks counts as missing, and 0.1 fails because a version needs
    // three numbers.
    const Case cases[] = {
        {"dev version", settings("dev", "https://u.example/virelant/stable.json", kKey), dev, ""},
        {"blank feed", settings("0.1.0", " \t ", kKey), dev, ""},
        {"empty key", settings("0.1.0", "https://u.example/virelant/stable.json", ""), noKey,
         "updater: disabled: " + noKey + "\n"},
        {"blank key", settings("0.1.0", "https://u.example/virelant/stable.json", " \n\t"), noKey,
         "updater: disabled: " + noKey + "\n"},
        {"http feed", settings("0.1.0", "http://u.example/virelant/stable.json", kKey),
         "updater: the feed address must be an https URL", "updater: disabled: updater: the feed address"},
        {"broken key",
         settings("0.1.0", "https://u.example/virelant/stable.json", "-----BEGIN PUBLIC KEY-----"),
         "updater: invalid public key", "updater: disabled: updater: invalid public key"},
        {"unversioned", settings("0.1", "https://u.example/virelant/stable.json", kKey),
         "updater: the current version", "updater: disabled: updater: the current version"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each row keeps earlier messages out of the comparison. It is
        // declared before the service, so it also outlives it.
        const LogCapture log;
        UpdateService service;
        configureUpdater(service, c.settings);
        EXPECT_FALSE(service.Enabled()) << c.what;
        EXPECT_TRUE(service.reason().starts_with(c.reason)) << c.what << ": " << service.reason();
        if (c.logged.empty()) {
            EXPECT_EQ(log.text(), "") << c.what;
        } else {
            EXPECT_TRUE(log.text().starts_with(c.logged)) << c.what << ": " << log.text();
        }
        EXPECT_EQ(service.Version(), c.settings.version);

        // Asking a disabled build for updates succeeds with null, so the page sees no update and
        // no error. Install and Restart, which request an action, do fail.
        auto check = service.Check();
        ASSERT_TRUE(check.ok()) << c.what;
        EXPECT_TRUE(check.value().is_null()) << c.what;
        // Both calls run while the list is built, before the first check in the loop.
        for (const auto& result : {service.Install(), service.Restart()}) {
            ASSERT_FALSE(result.ok()) << c.what;
            EXPECT_EQ(result.error().message(), "el actualizador no esta activo en este build") << c.what;
        }
    }
}

TEST(UpdateServiceConfig, AUsableBuildIsEnabledAndSaysSo) {
    const LogCapture log;
    UpdateService service;
    // The line break in front of the key shows that text before the BEGIN line does not make it
    // invalid.
    configureUpdater(service,
                     settings("0.1.0", "https://u.example/virelant/stable.json", std::string("\n") + kKey));
    EXPECT_TRUE(service.Enabled());
    EXPECT_EQ(service.reason(), "");
    EXPECT_EQ(log.text(), "updater: version 0.1.0, feed https://u.example/virelant/stable.json\n");
    // Nothing installed yet: there is nothing to restart into.
    auto restart = service.Restart();
    // Being enabled is not enough for a restart. It fails here with an error of the updater
    // itself, not with the message for disabled builds.
    ASSERT_FALSE(restart.ok());
    EXPECT_TRUE(restart.error().message().starts_with("updater: ")) << restart.error().message();
}

TEST(UpdateServiceSettings, TestsMayRedirectTheUpdaterOnlyUnderAutomation) {
    // Replaces the process environment and, like getenv, returns a null pointer for an unknown
    // name.
    auto env = [](const char* name) -> const char* {
        // Copied into a string so that the comparisons look at the characters and not at the
        // pointers.
        const std::string n = name;
        if (n == "VIRELANT_UPDATE_FEED") {
            return "http://127.0.0.1:9/feed.json";
        }
        if (n == "VIRELANT_UPDATE_PUBLIC_KEY") {
            return kKey;
        }
        if (n == "VIRELANT_UPDATE_VERSION") {
            return "0.0.1";
        }
        return nullptr;
    };
    // The key is empty on purpose: if an override slipped through without automation, it would
    // show as a non-empty key.
    const auto built = settings("0.1.0", "https://u.example/virelant/stable.json", "");
    // The lookup offers all three values here too, so unchanged fields prove that the automation
    // argument decides.
    const auto plain = withAutomationOverrides(built, false, env);
    EXPECT_EQ(plain.feedUrl, built.feedUrl);
    EXPECT_EQ(plain.publicKey, "");
    EXPECT_EQ(plain.version, "0.1.0");
    EXPECT_FALSE(plain.allowLoopbackHttp);

    const auto automated = withAutomationOverrides(built, true, env);
    EXPECT_EQ(automated.feedUrl, "http://127.0.0.1:9/feed.json");
    EXPECT_EQ(automated.publicKey, kKey);
    EXPECT_EQ(automated.version, "0.0.1");
    EXPECT_TRUE(automated.allowLoopbackHttp);
}

}  // namespace
}  // namespace virelant
