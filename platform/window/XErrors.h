#pragma once

namespace sys {

// SDL wakes a window that waits for events by sending it a message over a second connection
// to the X server. A wake-up sent just before the window is destroyed can reach the server after
// the destruction; the server then answers BadWindow on that connection, and Xlib's default
// handler, which SDL puts back at its end, ends the process with status 1 when SDL closes the
// connection. An event sent to a window that is gone meanwhile is harmless (nothing there waits
// any more), so those errors pass; every other error goes to the handler that was there before.
// Called before SDL's video starts (SDL keeps the handler it found and chains to it). Does
// nothing where libX11 cannot be loaded; a second call changes nothing.
void letEventsToGoneWindowsPass();

}  // namespace sys
