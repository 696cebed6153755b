#pragma once

#include <chrono>
#include <string>

namespace devserver::testing {

// A plain TCP connection to the stand-in on 127.0.0.1, for requests no HTTP client
// library would send: bodies cut short, headers that promise more than comes.
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes);
    // The status of the answer's first line; 0 when none came within `limit` (or the
    // connection closed first).
    int status_within(std::chrono::milliseconds limit);

private:
    int fd_ = -1;
};

}  // namespace devserver::testing
