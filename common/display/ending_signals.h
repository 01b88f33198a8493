#pragma once
// The signals that end a program, by how the displays take them.
#include <csignal>
#include <vector>

namespace soltraza::display {

// The signals sent from outside whose default action ends the process
// (SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGALRM, the real-time ones, ...): a
// display takes them as SIGTERM, ending the program cleanly at its next key
// poll with the terminal given back, then by the signal itself.
inline const std::vector<int>& ending_signals() {
  static const std::vector<int> signals = [] {
    std::vector<int> s{SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO};
#ifdef SIGPWR
    s.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    s.push_back(SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) s.push_back(sig);
    return s;
  }();
  return signals;
}

// The signals of a fault of the program itself: the terminal is given back
// at once, then the signal takes its course.
inline const std::vector<int>& crash_signals() {
  static const std::vector<int> signals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
  return signals;
}

// Signals ignored for the whole run, so that the write they would end the
// program at fails instead and is reported: SIGXFSZ (a file beyond the
// limit of file sizes), SIGPIPE (a pipe closed at its other end). A child
// program gets them back.
inline constexpr int ignored_signals[] = {SIGXFSZ, SIGPIPE};

}  // namespace soltraza::display
