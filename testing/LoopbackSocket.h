#pragma once

namespace testing {

// A TCP socket connected to `port` on 127.0.0.1 from the loopback address `from`, with a
// receive buffer of `receiveBuffer` bytes (the system's own when 0). -1 when it could not
// connect; the caller closes it.
int connectToLoopback(int port, const char* from = "127.0.0.1", int receiveBuffer = 0);

// A TCP socket listening on a port of 127.0.0.1 the system chose, told in `port`, with room for
// `backlog` connections not yet accepted; the caller closes it.
int listenOnLoopback(int backlog, int& port);

}  // namespace testing
