#pragma once
// Starting a child program from a display that has handed the screen over,
// and waiting for it.
#include <string>
#include <vector>

#include "common/console/display.h"

namespace soltraza::display {

// This process's environment with the entries named in `replaced` left out,
// then `added`, then what the command adds ("NAME=value" each).
std::vector<std::string> child_environment(const std::vector<std::string>& replaced,
                                           const std::vector<std::string>& added, const console::ChildCommand& command);

// Starts the command with that environment (directly, no shell string) and
// waits for it. in_child runs in the child before the program starts.
// Returns the child's status (128 + the signal when a signal ended it);
// throws Fault when it cannot start.
//
// - The child never outlives this program: it gets SIGHUP (a shell) or
//   SIGTERM (a program) when this process dies, however it dies.
// - With a terminal (terminal_fd, when this program is in front on it), the
//   child gets a process group of its own and the terminal while it runs;
//   this program takes the terminal back when the child has ended, also
//   when a shell that took it for itself was killed.
// - An ending signal this program receives meanwhile, as end_signal() tells
//   it, is passed on to the child (SIGHUP to a shell, which ignores SIGTERM
//   and SIGINT), so that both end now rather than when the user leaves the
//   child; a child still there after a few seconds is killed. The handlers
//   must be installed without restarting for the wait to see the signal.
int run_and_wait(const console::ChildCommand& command, const std::vector<std::string>& environment, int (*end_signal)(),
                 void (*in_child)() = nullptr, int terminal_fd = -1);

}  // namespace soltraza::display
