// The main of every Win32 test program. Under Wine, ending a process while one of its threads is
// still starting crashes it (the new thread takes the termination signal before it is set up).
// The audio stack starts and ends such threads for a few milliseconds after a device is closed,
// so a program that closed a device in its last case now and then died after every case had
// passed. The results are written and flushed, the program waits until its set of threads has
// stayed the same for a while, and then ends without the libraries' shutdown (which has the same
// race, and more of them).
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::vector<DWORD> OwnThreads() {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ids.push_back(entry.th32ThreadID);
  }
  CloseHandle(snapshot);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Generous bounds: a quiet spell of 300 ms, given up after 10 s (a pool that keeps cycling).
void WaitForThreadsToSettle() {
  const DWORD kPollMs = 50;
  const int kQuietPolls = 6;
  const int kMaxPolls = 200;
  std::vector<DWORD> last = OwnThreads();
  int quiet = 0;
  for (int poll = 0; poll < kMaxPolls && quiet < kQuietPolls; ++poll) {
    Sleep(kPollMs);
    std::vector<DWORD> now = OwnThreads();
    quiet = (now == last) ? quiet + 1 : 0;
    last.swap(now);
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  fflush(stdout);
  fflush(stderr);
  WaitForThreadsToSettle();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  return result;
}
