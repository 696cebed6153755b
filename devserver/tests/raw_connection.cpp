/*
 * Sends hand-written bytes over one blocking TCP socket to the loopback address and picks the
 * status code out of the reply. The constructor connects, and a failure there leaves the
 * descriptor at -1. Both send and status_within check for that value, so a connection that never
 * opened shows up as false or 0, not as an exception.
 */
#include "raw_connection.h"

#include <cstdint>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace devserver::testing {

RawConnection::RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A send the stand-in never reads must fail rather than hang the suite.
    const timeval limit{10, 0};
    if (fd_ >= 0 && (setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0 ||
                     connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // A stream socket may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL makes a
        // write to a closed peer return an error instead of raising SIGPIPE, which would end the
        // test process.
        const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

int RawConnection::status_within(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string head;
    while (fd_ >= 0 && head.find("\r\n") == std::string::npos) {
        // Recomputed on every round, so a reply that trickles in byte by byte cannot stretch the
        // wait past the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) {
            return 0;
        }
        char buffer[512];
        const auto n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return 0;
        }
        head.append(buffer, static_cast<std::size_t>(n));
    }
    // "HTTP/1.1 413 Payload Too Large"
    const auto space = head.find(' ');
    // atoi stops at the first non-digit, so the example line gives 413; a line without a space
    // gives 0.
    return space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
}

}  // namespace devserver::testing
