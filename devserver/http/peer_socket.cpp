/*
 * Finds the process's own connections by their port numbers and acts on the raw sockets. It walks
 * the descriptors listed in /proc/self/fd, so it depends on Linux, and each search costs a pass
 * over the open descriptors. The sockets stay owned by whoever opened them: nothing here closes
 * one.
 */
#include "devserver/http/peer_socket.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace devserver {

namespace {

// Ports are stored in network byte order, hence ntohs. Other families, such as Unix sockets, give
// -1, which matches no real port.
int port_of(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        sockaddr_in v4{};
        std::memcpy(&v4, &address, sizeof v4);
        return ntohs(v4.sin_port);
    }
    if (address.ss_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, &address, sizeof v6);
        return ntohs(v6.sin6_port);
    }
    return -1;
}

struct CloseDir {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Calls `visit(fd, local_port, peer_port)` for every connected socket of the process
// until it answers true.
template <class Visit>
void for_each_connection(Visit visit) {
    std::unique_ptr<DIR, CloseDir> dir(opendir("/proc/self/fd"));
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir.get())) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips names that are not entirely a number, such as "." and "..".
        if (end == entry->d_name || *end != '\0') {
            continue;
        }
        const int sock = static_cast<int>(fd);
        struct stat info {};
        if (fstat(sock, &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t local_len = sizeof local;
        socklen_t peer_len = sizeof peer;
        // A listening socket has no peer, so getpeername fails and the listener is passed over.
        if (getsockname(sock, reinterpret_cast<sockaddr*>(&local), &local_len) != 0 ||
            getpeername(sock, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) {
            continue;
        }
        if (visit(sock, port_of(local), port_of(peer))) {
            return;
        }
    }
}

}  // namespace

std::optional<int> find_connection_socket(int local_port, int remote_port) {
    std::optional<int> found;
    for_each_connection([&](int fd, int local, int peer) {
        if (local == local_port && peer == remote_port) {
            found = fd;
        }
        return found.has_value();
    });
    return found;
}

void stop_reading(int local_port, int remote_port) {
    if (const auto fd = find_connection_socket(local_port, remote_port)) {
        // Only the receiving half is shut, so the answer can still be written.
        shutdown(*fd, SHUT_RD);
    }
}

void shut_down_connections(int local_port) {
    for_each_connection([&](int fd, int local, int) {
        if (local == local_port) {
            // Shutting down wakes a thread blocked on the socket but keeps the descriptor number
            // taken until its owner closes it.
            shutdown(fd, SHUT_RDWR);
        }
        // False keeps the walk going, since many connections can share the local port.
        return false;
    });
}

bool peer_closed(int fd) {
    pollfd p{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    // A zero timeout makes this a glance that never blocks; nothing to report, or a failed poll,
    // counts as still open.
    if (poll(&p, 1, 0) <= 0) {
        return false;
    }
    if ((p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0) {
        return true;
    }
    // Readable: either the end of the stream (closed) or bytes the client sent.
    char byte = 0;
    // Peeking leaves the byte for the connection's real reader. A result of 0 is the end of the
    // stream, 1 is waiting data, and -1 is treated as open.
    const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0;
}

}  // namespace devserver
