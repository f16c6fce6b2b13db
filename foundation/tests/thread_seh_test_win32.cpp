// Win32 only: a registered thread exception handler is the first one asked about an exception
// raised inside Action.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "ysync.h"
#include "ythread.h"

namespace {

std::atomic<int> g_seen{0};
constexpr DWORD kCode = 0xE0B0CAFE;

extern "C" EXCEPTION_DISPOSITION __cdecl CountingHandler(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
  if (record->ExceptionCode != kCode) return ExceptionContinueSearch;
  g_seen++;
  return ExceptionContinueExecution;
}

TEST(ThreadSehTest, HandlerSeesExceptionsRaisedInAction) {
  struct Raiser : YThreadClass {
    void Action() override { RaiseException(kCode, 0, 0, nullptr); }
  } raiser;
  YThreadClass::SetThreadExceptionHandler(reinterpret_cast<void*>(&CountingHandler));
  ASSERT_TRUE(raiser.Start());
  EXPECT_TRUE(raiser.Join(10000));
  YThreadClass::SetThreadExceptionHandler(nullptr);
  EXPECT_EQ(g_seen.load(), 1);
}

}  // namespace
