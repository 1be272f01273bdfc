// Handlers in a chain: each runs, then hands the signal on to what was there before it.
#include "platform/signal_chain.h"

#include <gtest/gtest.h>

#include <string>

namespace vdx {
namespace {

SignalChain g_lower, g_upper;
char g_seen[8];
volatile sig_atomic_t g_count = 0;

void Note(char c) {
  const sig_atomic_t at = g_count;
  if (at >= static_cast<sig_atomic_t>(sizeof g_seen)) return;
  g_seen[at] = c;
  g_count = at + 1;
}
void Base(int) {
  Note('b');
}
void Lower(int sig) {
  Note('l');
  g_lower.HandOn(sig);
}
void Upper(int sig) {
  Note('u');
  g_upper.HandOn(sig);
}

void (*HandlerOf(int sig))(int) {
  struct sigaction now {};
  sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

// Puts a signal's action back as it was at the start of the test.
class KeepAction {
 public:
  explicit KeepAction(int sig) : sig_(sig) { sigaction(sig, nullptr, &old_); }
  ~KeepAction() { sigaction(sig_, &old_, nullptr); }

 private:
  int sig_;
  struct sigaction old_ {};
};

TEST(SignalChain, EachHandlerRunsThenWhatWasThereBefore) {
  KeepAction keep(SIGUSR1);
  signal(SIGUSR1, Base);
  g_lower.Install(SIGUSR1, Lower);
  g_upper.Install(SIGUSR1, Upper);
  g_count = 0;
  raise(SIGUSR1);
  EXPECT_EQ(std::string(g_seen, g_count), "ulb");
  EXPECT_EQ(HandlerOf(SIGUSR1), Base);  // both handed on: nothing of theirs is left
  g_upper.RemoveAll();                  // handed on already: changes nothing
  g_lower.RemoveAll();
  EXPECT_EQ(HandlerOf(SIGUSR1), Base);
}

TEST(SignalChain, RemoveAllPutsBackWhatWasThere) {
  KeepAction keep(SIGUSR1);
  signal(SIGUSR1, Base);
  g_lower.Install(SIGUSR1, Lower);
  g_lower.Install(SIGUSR1, Lower);  // twice: what was there before is still Base
  EXPECT_EQ(HandlerOf(SIGUSR1), Lower);
  g_lower.RemoveAll();
  EXPECT_EQ(HandlerOf(SIGUSR1), Base);
}

TEST(SignalChain, AnIgnoredSignalStaysIgnoredUnlessAskedOtherwise) {
  KeepAction keep(SIGUSR2);
  signal(SIGUSR2, SIG_IGN);
  g_lower.Install(SIGUSR2, Lower);
  EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
  g_lower.Install(SIGUSR2, Lower, /*even_if_ignored=*/true);
  EXPECT_EQ(HandlerOf(SIGUSR2), Lower);
  g_lower.RemoveAll();
  EXPECT_EQ(HandlerOf(SIGUSR2), SIG_IGN);
}

}  // namespace
}  // namespace vdx
