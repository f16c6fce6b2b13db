// The replaced global operators: every new and delete of a program goes through MEMLIB, and a
// failed allocation answers null without constructing anything.
#include "memlib.h"
#include "memlib_new.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// The failure test needs the native heap to answer null as the Windows one does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// The output goes to a fixed buffer: the catcher must not allocate, since in TRACE mode that
// would print again.
char g_out[1024];
void Capture(const char* text) { strncat(g_out, text, sizeof g_out - strlen(g_out) - 1); }

class MemlibNewTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_out[0] = '\0';
    MemlibSetOutput(Capture);
  }
  void TearDown() override {
    MemlibSetMode(MEMLIB_BASIC);
    MemlibSetOutput(nullptr);
  }
};

std::string Decimal(const void* p) {
  return std::to_string(static_cast<long>(reinterpret_cast<intptr_t>(p)));
}

TEST_F(MemlibNewTest, EveryNewAndDeleteIsCounted) {
  MemlibInitFrom("COUNT");
  const int before = MemlibBlocksInUse();
  int* one = new int(5);
  char* many = new char[40];
  std::string* text = new (std::nothrow) std::string("a string long enough for its own block");
  EXPECT_EQ(before + 4, MemlibBlocksInUse());
  delete text;
  delete[] many;
  delete one;
  EXPECT_EQ(before, MemlibBlocksInUse());
}

TEST_F(MemlibNewTest, PlacementFormNamesTheCaller) {
  MemlibInitFrom("TRACE");
  int* p = new ("here.cpp", 12) int(3);
  delete p;
  MemlibSetMode(MEMLIB_BASIC);
  EXPECT_EQ("Alloc " + Decimal(p) + " size " + std::to_string(sizeof(int)) + " 'here.cpp' 12\n" +
                "Free " + Decimal(p) + " 'memlib_cpp' 63\n",
            std::string(g_out));
}

// More than a 32-bit process can map, and beyond what the native sanitizer heap hands out.
const size_t kHuge = sizeof(void*) == 4 ? 0x7FFFFFF0u : size_t(1) << 44;
int g_constructed = 0;
struct Huge {
  Huge() { ++g_constructed; }
  char bytes[kHuge];
};

TEST_F(MemlibNewTest, FailedNewAnswersNullAndConstructsNothing) {
  MemlibInitFrom(nullptr);
  Huge* huge = new Huge;
  EXPECT_EQ(nullptr, huge);
  EXPECT_EQ(0, g_constructed);
  EXPECT_STREQ(
      "MEMLIB: Memory allocation error: Out of virtual memory in file 'memlib_cpp' line no 57.\n",
      g_out);
  delete huge;  // null: silent
}

}  // namespace
