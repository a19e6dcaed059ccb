// The sockets the network receiver lines read from: a TCP connection made within a second,
// a UDP socket bound to a port, and reads that wait at most 250 ms.
#pragma once

#include <string>

namespace nimbra {

// A connected TCP socket to host:port, or -1 when none could be made within about a second.
int connectStream(const std::string& host, int port);
// A UDP socket bound to address:port (every address when empty), or -1.
int bindDatagram(const std::string& address, int port);
// Up to capacity bytes from the socket, waiting at most 250 ms: the count, 0 when none came,
// -1 when the peer closed or the socket failed. A datagram longer than capacity is cut.
int readSocket(int socket, void* buffer, int capacity);
// Writes all of text; false when the socket refused it.
bool writeSocket(int socket, const std::string& text);
// Closes the socket; -1 is ignored.
void closeSocket(int socket);

} // namespace nimbra
