#pragma once
// Whether an SMB server takes a connection at all, asked before the server's
// share host is. The host serves one call at a time, so a server that is
// off or unreachable would otherwise hold every other caller of it up for
// the library's whole time-out.

#include <cstdint>
#include <string>

// 0 when the server (a host name or address) takes a TCP connection at the
// port (0: 445 or 139) within timeoutMs; ETIMEDOUT or the connection's
// error otherwise. A name the resolver does not know is left to the
// library, which also asks NetBIOS: 0.
int ProbeSmbServer(const std::string& server, uint16_t port, int timeoutMs);
