#include "platform/signal_chain.h"

#include <cerrno>

namespace vdx {

void SignalChain::Install(int sig, void (*handler)(int), bool even_if_ignored) {
  if (sig <= 0 || sig >= NSIG) return;
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (!even_if_ignored && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_ONSTACK;
  // Installed twice, the second would keep the first as what was there before.
  if (!installed_[sig]) {
    sigaction(sig, &sa, &previous_[sig]);
  } else {
    sigaction(sig, &sa, nullptr);
  }
  installed_[sig] = 1;
}

void SignalChain::RemoveAll() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!installed_[sig]) continue;
    sigaction(sig, &previous_[sig], nullptr);
    installed_[sig] = 0;
  }
}

void SignalChain::HandOn(int sig) {
  int saved_errno = errno;
  sigaction(sig, &previous_[sig], nullptr);
  installed_[sig] = 0;
  // Blocked while the handler runs, so it arrives once the handler has returned.
  raise(sig);
  errno = saved_errno;
}

}  // namespace vdx
