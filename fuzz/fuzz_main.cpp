// The libFuzzer entry of one target: VDX_FUZZ_RUN names its harness (see harness.h). A
// finding of the oracle is printed and ends the run as a crash, so libFuzzer keeps the input;
// with VDX_FUZZ_CRASHES_ONLY=1 it is printed only, so that a run (or -minimize_crash) looks
// for crashes and hangs alone.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness.h"

// The harnesses run with PATH empty and COMSPEC unset (see QuietEnvironment): set so once here,
// they find the environment as they want it and change nothing in it per input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PATH", "", 1);
  unsetenv("COMSPEC");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool crashes_only = [] {
    const char* v = std::getenv("VDX_FUZZ_CRASHES_ONLY");
    return v != nullptr && std::string(v) == "1";
  }();
  const std::string failure = vdx::fuzz::VDX_FUZZ_RUN(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "==vdx fuzz finding== %s\n", failure.c_str());
    if (!crashes_only) std::abort();
  }
  return 0;
}
