#pragma once

#include <optional>

namespace devserver {

// httplib 0.11 does not hand the connection's socket to a handler, and it notices a
// departed client only when a write fails. An event stream that writes nothing for a
// while would hold its thread until the next keep-alive comment; finding the socket by
// its two ports lets the stream notice a closed client at once.
std::optional<int> find_connection_socket(int local_port, int remote_port);

// Stops reading the connection between the two ports: httplib then ends it after the
// answer instead of reading what the client still sends as the next request.
void stop_reading(int local_port, int remote_port);

// True when the other side has closed (or reset) the connection.
bool peer_closed(int fd);

// Shuts down every accepted connection on `local_port`. At stop, httplib waits for idle
// keep-alive connections to time out before its threads can be joined; shutting them
// down ends those waits at once.
void shut_down_connections(int local_port);

}  // namespace devserver
