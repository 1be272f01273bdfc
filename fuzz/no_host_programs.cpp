// A fuzz input must never start a host program: the harnesses type only built-in commands
// with PATH empty and COMSPEC unset. Should one get through anyway, the program's start ends
// here, in this binary's own forkpty, as a finding instead of running it.
#include <cstdio>
#include <cstdlib>

struct termios;
struct winsize;

extern "C" int forkpty(int*, char*, const termios*, const winsize*) {
  std::fprintf(stderr, "==vdx fuzz finding== a host program was about to start\n");
  std::abort();
}
