#include "host/services/http/http_request.h"

#include <array>
#include <mutex>
#include <vector>

#include "host/services/http/easy_settings.h"
#include "host/services/http/http_url.h"
#include "host/services/http/response_headers.h"
#include "webshell/net/multi_transfer.h"

namespace virelant::services {
namespace {

using webshell::Error;
using webshell::net::appendHeader;
using webshell::net::EasyPtr;
using webshell::net::SlistPtr;

// Idle easy handles kept between requests. libcurl keeps a handle's open
// connections across curl_easy_reset, so a reused handle reuses its
// keep-alive connection to the backend. Each handle serves one request at a
// time, which keeps this safe with requests on many threads.
class EasyPool {
public:
    EasyPtr take(char* errorBuffer) {
        EasyPtr easy;
        {
            std::lock_guard lock(mu_);
            if (!idle_.empty()) {
                easy = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (!easy) {
            return newEasy(errorBuffer);
        }
        // Back to the shared defaults (reset clears every option).
        curl_easy_reset(easy.get());
        applySharedSettings(easy.get(), errorBuffer);
        return easy;
    }

    void give(EasyPtr easy) {
        // Nothing of this request may stay attached to the idle handle.
        curl_easy_reset(easy.get());
        std::lock_guard lock(mu_);
        if (idle_.size() < kMaxIdle) {
            idle_.push_back(std::move(easy));
        }
    }

private:
    static constexpr std::size_t kMaxIdle = 8;
    std::mutex mu_;
    std::vector<EasyPtr> idle_;
};

EasyPool& pool() {
    static EasyPool instance;
    return instance;
}

// Returns the handle to the pool on every way out.
struct Borrowed {
    explicit Borrowed(EasyPtr e) : easy(std::move(e)) {}
    EasyPtr easy;
    Borrowed(Borrowed&&) = delete;
    Borrowed& operator=(Borrowed&&) = delete;
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    ~Borrowed() {
        if (easy) {
            pool().give(std::move(easy));
        }
    }
};

std::size_t collectBody(char* data, std::size_t size, std::size_t count, void* out) noexcept {
    const std::size_t n = size * count;
    try {
        static_cast<std::string*>(out)->append(data, n);
    } catch (...) {
        return 0;
    }
    return n;
}

// libcurl picks the method from how the body is given: POSTFIELDS makes a
// POST that turns into a GET on a 301/302/303 redirect, as browsers do, and
// sends "Content-Length: 0" for an empty body, which servers expect on POST,
// PUT and PATCH.
void setMethodAndBody(CURL* h, const std::string& method, const std::string& body) {
    const bool hasBody = !body.empty();
    if (method.empty() || method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        if (hasBody) {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
        }
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method != "POST") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (hasBody || method == "POST" || method == "PUT" || method == "PATCH") {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
    }
}

}  // namespace

webshell::Result<dtos::HttpResponseData> HttpRequest(const webshell::Context& ctx, const std::string& method,
                                                     const std::string& url,
                                                     const std::map<std::string, std::string>& headers,
                                                     const std::string& body,
                                                     std::chrono::milliseconds timeout) {
    if (auto problem = checkHttpUrl(url)) {
        return problem->error;
    }
    if (auto ended = ctx.err()) {
        return *ended;
    }

    // One value per canonical name, the caller's replacing the default.
    std::map<std::string, std::string> fields{{"Content-Type", "application/json"}};
    for (const auto& [name, value] : headers) {
        // A line break would smuggle further header lines into the request.
        if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos) {
            return Error("invalid header field " + webshell::quote(name));
        }
        fields[canonicalHeaderName(name)] = value;
    }
    SlistPtr headerList;
    for (const auto& [name, value] : fields) {
        std::string line = name;
        line += value.empty() ? ";" : ": ";  // "Name;" is libcurl's way to send an empty value
        line += value;
        if (!appendHeader(headerList, line)) {
            return Error("out of memory");
        }
    }
    if (fields.find("Expect") == fields.end()) {
        // No "Expect: 100-continue" round trip before larger bodies.
        if (!appendHeader(headerList, "Expect:")) {
            return Error("out of memory");
        }
    }

    std::array<char, CURL_ERROR_SIZE> errorBuffer{};
    Borrowed borrowed{pool().take(errorBuffer.data())};
    if (!borrowed.easy) {
        return Error("out of memory");
    }
    CURL* h = borrowed.easy.get();

    ResponseHeaders responseHeaders(true);
    std::string responseBody;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    setMethodAndBody(h, method, body);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
    const auto limit = timeout.count() > 0 ? timeout : kHttpRequestTimeLimit;
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(limit).count()));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ResponseHeaders::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &responseHeaders);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &responseBody);

    // Driven through a multi handle so that the end of the context wakes the
    // wait at once, even on a connection where the server sends nothing.
    CURLcode rc = CURLE_OK;
    {
        webshell::net::MultiTransfer transfer(h);
        if (!transfer.run(ctx)) {
            return *ctx.err();
        }
        rc = transfer.result();
    }
    if (rc != CURLE_OK) {
        return Error(curlErrorText(rc, errorBuffer.data()));
    }

    dtos::HttpResponseData response;
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    response.Status = static_cast<int>(status);
    for (const auto& [name, value] : responseHeaders.fields()) {
        auto [it, inserted] = response.Headers.try_emplace(canonicalHeaderName(name), value);
        if (!inserted) {
            it->second += ", ";
            it->second += value;
        }
    }
    response.Body = std::move(responseBody);
    return response;
}

}  // namespace virelant::services
