/*
 * Reads the command line into Options. parse_options walks the arguments once, checking each value
 * as it stores it, and leaves rules that involve two options until after the loop, because flags
 * may come in any order. The first problem ends the parse with a Failure holding the message to
 * print, and --help uses the same route with the usage text. parse_int and parse_seconds do the
 * strict number reading; default_data_dir works out the data folder from the environment.
 */
#include "devserver/app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace devserver {

// The defaults and limits quoted here are plain text: changing one in Options or parse_options
// means changing it here too.
std::string usage_text() {
    return R"(usage: virelant-devserver [options]

  --host ADDR               address to listen on (default 127.0.0.1)
  --port N                  port (default 3000; 0 picks a free one)
  --data DIR                data folder (default $XDG_DATA_HOME/virelant-devserver)
  --memory                  keep everything in memory (nothing written to disk)
  --allow-origin ORIGIN     also accept this browser origin (repeatable)
  --demo-password TEXT      password of the demo users (default virelant-demo)
  --signing-key TEXT        access-token signing key (default: random, kept in the data folder)
  --token-lifetime SECONDS  access-token lifetime (default 900)
  --refresh-lifetime SECONDS  refresh-token lifetime (default 2592000)
  --keepalive-interval SECONDS  event-stream comment interval, fractions allowed (default 15)
  --password-iterations N   PBKDF2 iterations for new password hashes (default 100000)
  --threads N               request threads, open event streams included (default 64);
                            a quarter (at least 2) is kept for requests other than streams
  --streams-per-user N      open event streams per user; a new one closes the oldest (default 8)
  --public-url URL          start of presigned URLs (default http://HOST:PORT as listening)
  --job-delay-ms N          pause between two states of a background job (default 800)
  --no-sample               leave the demo tenant without its sample sales workbook
  --test-controls           enable the /__control endpoints used by tests (loopback --host only)
  --quiet                   log warnings only
  --help                    show this text
)";
}

std::string default_data_dir() {
    // Read once at start-up, before any other thread exists.
    const char* xdg = std::getenv("XDG_DATA_HOME");  // NOLINT(concurrency-mt-unsafe)
    // An empty XDG_DATA_HOME counts as unset; otherwise the folder would land in the root
    // directory.
    if (xdg != nullptr && *xdg != '\0') {
        return std::string(xdg) + "/virelant-devserver";
    }
    const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
    // With HOME unset or empty, the folder goes under the current directory.
    return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.local/share/virelant-devserver";
}

namespace {

template <class T>
bool parse_int(std::string_view text, T& out) {
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The whole text must be the number: "80x" stops short of the end and fails, as do an empty
    // text, a leading space or "+", and a value too large for T.
    return ec == std::errc{} && ptr == end;
}

bool parse_seconds(std::string_view text, std::chrono::milliseconds& out) {
    char* end = nullptr;
    // strtod needs a terminating NUL, which a string_view does not promise.
    const std::string copy(text);
    const double seconds = std::strtod(copy.c_str(), &end);
    // The first test catches text with no number in it, the second anything left after one. strtod
    // also reads "inf" and "nan", hence the isfinite test. The upper limit is one day.
    if (end == copy.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400) {
        return false;
    }
    out = std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000.0)));
    // Rounding can bring a small positive value to nothing: 0.0004 seconds becomes 0 ms and is
    // refused, while 0.25 gives 250 ms.
    return out.count() > 0;
}

}  // namespace

bool is_loopback(const std::string& host) {
    // Compares the host as typed, without resolving it: another name for this machine is not
    // recognised. Both spellings of the IPv6 address are accepted.
    return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

Result<Options> parse_options(int argc, const char* const* argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        // Takes the next argument and moves `i` past it, so the loop does not read the value as a
        // flag. Whatever follows is taken, even if it starts with dashes: "--host --quiet" sets
        // the host to "--quiet".
        auto value = [&](std::string_view& out) -> bool {
            if (i + 1 >= argc) {
                return false;
            }
            out = argv[++i];
            return true;
        };
        auto missing = [&] { return Failure{std::string(flag) + " needs a value"}; };
        auto invalid = [&](std::string_view v) {
            return Failure{"invalid value for " + std::string(flag) + ": " + std::string(v)};
        };

        std::string_view v;
        if (flag == "--help" || flag == "-h") {
            // Returned at once, so arguments after --help are not looked at, while a mistake
            // before it is reported instead.
            return Failure{usage_text()};
        }
        if (flag == "--memory") {
            options.in_memory = true;
        } else if (flag == "--test-controls") {
            options.test_controls = true;
        } else if (flag == "--quiet") {
            options.quiet = true;
        } else if (flag == "--no-sample") {
            options.sample = false;
        } else if (flag == "--host") {
            if (!value(v)) {
                return missing();
            }
            options.host = v;
        } else if (flag == "--port") {
            if (!value(v)) {
                return missing();
            }
            // The number is stored before its range is checked, which does no harm because a
            // refused value discards the whole `options`. Port 0 is allowed and asks for a free
            // one.
            if (!parse_int(v, options.port) || options.port < 0 || options.port > 65535) {
                return invalid(v);
            }
        } else if (flag == "--data") {
            if (!value(v)) {
                return missing();
            }
            if (v.empty()) {
                return invalid(v);
            }
            options.data_dir = std::string(v);
        } else if (flag == "--allow-origin") {
            if (!value(v)) {
                return missing();
            }
            if (v.empty()) {
                return invalid(v);
            }
            // Adds to a list, so repeated flags accumulate; for the other options that take a
            // value, the last one wins.
            options.extra_origins.emplace_back(v);
        } else if (flag == "--demo-password") {
            if (!value(v)) {
                return missing();
            }
            if (v.empty()) {
                return invalid(v);
            }
            options.demo_password = v;
        } else if (flag == "--signing-key") {
            if (!value(v)) {
                return missing();
            }
            if (v.size() < 16) {
                // Leaves the value out of the message, unlike invalid(), so a rejected key is not
                // printed.
                return Failure{"--signing-key needs at least 16 characters"};
            }
            options.signing_key = std::string(v);
        } else if (flag == "--token-lifetime") {
            if (!value(v)) {
                return missing();
            }
            if (!parse_int(v, options.token_lifetime_s) || options.token_lifetime_s <= 0) {
                return invalid(v);
            }
        } else if (flag == "--refresh-lifetime") {
            if (!value(v)) {
                return missing();
            }
            if (!parse_int(v, options.refresh_lifetime_s) || options.refresh_lifetime_s <= 0) {
                return invalid(v);
            }
        } else if (flag == "--keepalive-interval") {
            if (!value(v)) {
                return missing();
            }
            if (!parse_seconds(v, options.keepalive_interval)) {
                return invalid(v);
            }
        } else if (flag == "--password-iterations") {
            if (!value(v)) {
                return missing();
            }
            if (!parse_int(v, options.password_iterations) || options.password_iterations < 1) {
                return invalid(v);
            }
        } else if (flag == "--threads") {
            if (!value(v)) {
                return missing();
            }
            // The usage text keeps at least 2 threads for requests other than streams; the minimum
            // of 4 leaves 2 for streams.
            if (!parse_int(v, options.threads) || options.threads < 4 || options.threads > 1024) {
                return invalid(v);
            }
        } else if (flag == "--streams-per-user") {
            if (!value(v)) {
                return missing();
            }
            if (!parse_int(v, options.streams_per_user) || options.streams_per_user < 1 ||
                options.streams_per_user > 1000) {
                return invalid(v);
            }
        } else if (flag == "--public-url") {
            if (!value(v)) {
                return missing();
            }
            // The value is the start of longer URLs, so a query, a fragment or a space in it would
            // spoil what comes after.
            if (!(v.starts_with("http://") || v.starts_with("https://")) ||
                v.find_first_of("?# ") != std::string_view::npos) {
                return invalid(v);
            }
            while (v.ends_with('/')) {
                v.remove_suffix(1);
            }
            options.public_url = std::string(v);
        } else if (flag == "--job-delay-ms") {
            if (!value(v)) {
                return missing();
            }
            // Read into a plain integer because parse_int cannot fill a duration. 0 means no
            // pause, and the limit of 600000 is ten minutes.
            long long ms = 0;
            if (!parse_int(v, ms) || ms < 0 || ms > 600000) {
                return invalid(v);
            }
            options.job_delay = std::chrono::milliseconds(ms);
        } else {
            // The message in front keeps this text different from plain usage, which is how main
            // tells an error from --help.
            return Failure{"unknown option " + std::string(flag) + "\n\n" + usage_text()};
        }
    }
    if (options.in_memory && options.data_dir) {
        return Failure{"--memory and --data exclude each other"};
    }
    // The controls take no token: reachable from the network, anyone could mint one.
    if (options.test_controls && !is_loopback(options.host)) {
        return Failure{"--test-controls needs a loopback --host (127.0.0.1, ::1 or localhost)"};
    }
    return options;
}

}  // namespace devserver
