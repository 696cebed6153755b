#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// The program's settings, read from its flags (app/options.h) and fixed once it runs.
inline constexpr const char* kDefaultDemoPassword = "virelant-demo";

struct Options {
    std::string host = "127.0.0.1";
    int port = 3000;                      // 0: any free port
    std::optional<std::string> data_dir;  // none: the default folder, unless in_memory
    bool in_memory = false;
    bool test_controls = false;
    std::vector<std::string> extra_origins;
    std::string demo_password = kDefaultDemoPassword;
    std::optional<std::string> signing_key;  // none: the data folder's own random key
    long long token_lifetime_s = 900;
    long long refresh_lifetime_s = 30LL * 24 * 3600;
    std::chrono::milliseconds keepalive_interval{15000};
    int password_iterations = 100000;
    int threads = 64;
    int streams_per_user = 8;  // a new stream beyond this closes the user's oldest
    // What presigned URLs start with ("http://host:port"); none: the listening address.
    std::optional<std::string> public_url;
    std::chrono::milliseconds job_delay{800};  // between two states of a background job
    bool quiet = false;                        // warnings only on standard error
    // The demo tenant gets its sample sales workbook the first time it is met.
    bool sample = true;
};

}  // namespace devserver
