/*
 * Checks the log's filtering, record limits, outputs and small helpers by reading back what was
 * written. The log's settings are global, so the fixture sets them before each test and puts them
 * back afterwards. Records go to a scratch stream, and Taken returns only what was added since its
 * last call, which lets one test check several records in turn. The log starts switched off, so a
 * test that expects output has to enable it first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sync.h"
#include "ycriticalsection.h"
#include "ylog.h"

namespace {

// Each test starts from the log's start-up settings and captures records through a stream.
class LogTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Opened for reading and writing, and in binary so that line ends are not translated and file
    // offsets match byte counts.
    m_stream = fopen("log_test_stream.txt", "w+b");
    ASSERT_NE(m_stream, nullptr);
    YLogEnable(0);
    YLogSetLevelMask(0, 1);
    YLogSetPidPrefix(1);
    YLogSetFile(nullptr);
    YLogSetStream(m_stream);
  }
  void TearDown() override {
    YLogEnable(0);
    YLogSetLevelMask(0, 1);
    // The log must let go of the stream before it is closed. The null check below covers a failed
    // fopen, since TearDown runs even then.
    YLogSetStream(nullptr);
    YLogSetFile(nullptr);
    if (m_stream) fclose(m_stream);
    remove("log_test_stream.txt");
  }
  // Everything written to the stream since the last call.
  std::string Taken() {
    fflush(m_stream);
    long end = ftell(m_stream);
    std::string text(size_t(end - m_read), '\0');
    // C requires a reposition between writing and reading on one stream. The seek back to the end
    // afterwards does the same for the next record.
    fseek(m_stream, m_read, SEEK_SET);
    size_t got = fread(&text[0], 1, text.size(), m_stream);
    text.resize(got);
    fseek(m_stream, 0, SEEK_END);
    m_read = end;
    return text;
  }
  FILE* m_stream = nullptr;
  long m_read = 0;
};

TEST_F(LogTest, OffWritesNothing) {
  LogPrintf(0, "hello %d\n", 1);
  LogPrintf("plain\n");
  EXPECT_EQ(Taken(), "");
}

TEST_F(LogTest, LevelAndModuleMaskDecide) {
  YLogEnable(1);
  YLogSetLevelMask(3, 1);
  // With level limit 3 and mask 1, a record passes if its level is at most 3 and its mask is 0 or
  // shares a bit with 1. So 2 with mask 3 is written, while 0 with mask 0x800000 is not.
  struct Case {
    int level;
    unsigned mask;
    bool written;
  } cases[] = {{3, 0, true}, {4, 0, false}, {0, 0x800000, false}, {0, 1, true}, {2, 3, true}};
  for (const Case& c : cases) {
    LogPrintf(c.level, c.mask, "r%d\n", c.level);
    EXPECT_EQ(Taken(), c.written ? "r" + std::to_string(c.level) + "\n" : "")
        << "level " << c.level << " mask " << c.mask;
  }
  YLogSetLevelMask(3, 0x800000 | 1);
  LogPrintf(0, 0x800000, "ymsg\n");
  EXPECT_EQ(Taken(), "ymsg\n");
  int level;
  unsigned mask;
  YLogGetLevelMask(&level, &mask);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(mask, 0x800001u);
}

TEST_F(LogTest, LongTextIsCutWithEllipsis) {
  YLogEnable(1);
  std::string big(2000, 'x');
  LogPrintf(0, "%s", big.c_str());
  std::string got = Taken();
  // 1020 characters of the text plus the three dots make 1023.
  ASSERT_EQ(got.size(), 1023u);
  EXPECT_EQ(got.substr(1020), "...");
  EXPECT_EQ(got.substr(0, 1020), std::string(1020, 'x'));
}

TEST_F(LogTest, LineAppendsStayWithinTheRecord) {
  YLogEnable(1);
  YLogLineC line(0, 0);
  line.Append(std::string(1000, 'a').c_str());
  line.AppendInt(-12);
  line.AppendUInt(34);
  line.AppendChar('c');
  line.AppendBool(7);
  line.AppendBool(0);
  // The small appends add 16 characters, which brings the line to 1016; the next 100 would make
  // 1116 and are cut at 1023.
  EXPECT_EQ(std::string(line.Text() + 1000), "-1234cTRUE FALSE");
  line.Append(std::string(100, 'b').c_str());  // does not fit whole: cut with "..."
  EXPECT_EQ(strlen(line.Text()), 1023u);
  EXPECT_EQ(std::string(line.Text() + 1020), "...");
  line.Append("more");  // no room left: unchanged
  line.AppendInt(5);
  EXPECT_EQ(strlen(line.Text()), 1023u);
  EXPECT_EQ(std::string(line.Text() + 1020), "...");

  YLogLineC off(5, 0);  // above the level: appends do nothing
  off.Append("x");
  EXPECT_STREQ(off.Text(), "");
}

TEST_F(LogTest, FileRecordsCarryThePid) {
  const char* name = "log_test_file.txt";
  remove(name);
  YLogEnable(1);
  YLogSetFile(name);
  LogPrintf(0, "one\n");
  // The prefix setting applies from the next record on, even with the file already open.
  YLogSetPidPrefix(0);
  LogPrintf(0, "two\n");
  YLogSetFile(nullptr);
  LogPrintf(0, "three\n");
  FILE* f = fopen(name, "r");  // text mode, as the log writes it
  ASSERT_NE(f, nullptr);
  char buf[256] = {0};
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  remove(name);
  EXPECT_EQ(std::string(buf, n), std::to_string(sys::ProcessId()) + ": one\ntwo\n");
}

TEST_F(LogTest, ModuleNamesAndMasks) {
  EXPECT_STREQ(YLogModuleName(0x800000), "ymsg");
  EXPECT_STREQ(YLogModuleName(0x6), "tcp");
  EXPECT_STREQ(YLogModuleName(0x1), "error");
  EXPECT_STREQ(YLogModuleName(0x4000000), "mgmt");
  EXPECT_EQ(YLogModuleName(0), nullptr);
  EXPECT_EQ(YLogModuleName(0x80000000u), nullptr);
  // Bit 27 is the first without a name; 0x4000000 above is bit 26, the last that has one.
  EXPECT_EQ(YLogModuleName(0x8000000u), nullptr);
  EXPECT_EQ(YLogModuleMask("film"), 0x2000u);
  EXPECT_EQ(YLogModuleMask("Film"), 0u);
  EXPECT_EQ(YLogModuleMask(""), 0u);
  // Every bit's name is distinct and maps back to its bit.
  for (int bit = 0; bit < 27; bit++) {
    const char* name = YLogModuleName(1u << bit);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(name[0], 0);
    EXPECT_EQ(YLogModuleMask(name), 1u << bit) << name;
  }
  EXPECT_STREQ(YLogModules[27], "");
}

TEST_F(LogTest, HexDumpTitleIsNeverAFormat) {
  YLogEnable(1);
  const unsigned char bytes[] = {0x01, 0xAB};
  YLogHexDump(bytes, 2, "T%s%n:", 1, 0, 0);
  // One byte per row here, so each ends in a line break. With two per row, the unfilled last row
  // of three bytes gets none.
  EXPECT_EQ(Taken(), "T%s%n:01 \r\nAB \r\n");
  const unsigned char three[] = {0, 1, 2};
  YLogHexDump(three, 3, "", 2, 0, 0);
  EXPECT_EQ(Taken(), "00 01 \r\n02 ");
}

TEST_F(LogTest, SmallHelpers) {
  EXPECT_STREQ(ByteHex(0xAB), "ab");
  EXPECT_STREQ(ByteHex(0x05), "05");
  std::string stamp = LogTimestamp();
  // Six characters, the point, three more and the closing colon and space make 12.
  ASSERT_EQ(stamp.size(), 12u);
  EXPECT_EQ(stamp[6], '.');
  EXPECT_EQ(stamp.substr(10), ": ");
}

TEST_F(LogTest, NamedCriticalSectionTracesAtLevelThree) {
  YLogEnable(1);
  YLogSetLevelMask(3, 1);
  std::string name31(31, 'n');
  std::string name32(32, 'm');
  YCriticalSectionC named(name31.c_str());
  YCriticalSectionC tooLong(name32.c_str());
  YCriticalSectionC unnamed;
  named.Enter();
  named.Enter();  // recursive
  named.Leave();
  named.Leave();
  tooLong.Enter();
  tooLong.Leave();
  unnamed.Enter();
  unnamed.Leave();
  // A name of 31 characters is kept and one of 32 is dropped whole, so that section is as silent
  // as the unnamed one. The recursive Enter and each Leave are traced too.
  EXPECT_EQ(Taken(), name31 + ":E\n" + name31 + ":E\n" + name31 + ":L\n" + name31 + ":L\n");
  EXPECT_STREQ(tooLong.Name(), "");
}

}  // namespace
