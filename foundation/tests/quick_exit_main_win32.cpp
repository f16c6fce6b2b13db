// The main of the Win32 test programs that open sound devices. Under Wine, the shutdown of the
// sound libraries at process exit now and then crashes after every case has passed (a thread
// the audio stack starts or ends while the process is torn down), which fails a program that
// has reported nothing wrong. The results are written and flushed when the cases have run, so
// the process ends there without the libraries' shutdown.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  fflush(stdout);
  fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
