// The main of every Win32 test program. Under Wine, the shutdown of the system libraries at
// process exit now and then crashes after every case has passed (seen with the audio stack: a
// thread it starts or ends while the process is torn down), which fails a program that found
// nothing wrong. The results are written and flushed once the cases have run, so the process
// ends there, without the libraries' shutdown.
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
