/*
 * Exercises the mirror driver's client against ScriptedMirror, which answers from a script and
 * records the calls it receives, so each test can compare exact codes, buffers and call counts.
 * The list tests first pin the wire format with EncodeChangeList and ParseChangeList. The client
 * tests then follow the order a session needs: open the device, connect, fetch changes, stop.
 * Attaching is tested without opening the device, as it works on a stored value and on display
 * modes. Answers to be refused are scripted before the client makes its calls.
 */
#include "mirror_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scripted_mirror.h"

namespace {

std::vector<unsigned char> Bytes(const std::string& s) { return std::vector<unsigned char>(s.begin(), s.end()); }

// A list is a two-byte count followed by packed records of 30 bytes, so two records fill 62 bytes.
// Encoding and parsing are checked against fixed byte offsets as well as each other, because a
// matching error in both would survive a plain round trip.
TEST(ChangeList, ParsesLittleEndianRecordsInOrder) {
  // The values show up sign and byte order mistakes: -5 must come back negative, and 0xA1B2C3D4
  // has four different bytes with its top bit set.
  const MirrorChangeRecord in[2] = {Change(2, -5, 6, 300, 0x7FFFFFF0, 9, 0xA1B2C3D4),
                                    Change(1, 0, 0, 0, 0, 10, 0, 7)};
  unsigned char list[2 + 60];
  ASSERT_EQ(sizeof list, EncodeChangeList(in, 2, list));
  EXPECT_EQ(0x02, list[0]);
  EXPECT_EQ(0x00, list[1]);
  EXPECT_EQ(3, list[2]);                             // kind
  EXPECT_EQ(0xFB, list[4]);                          // left -5, low byte first
  // The second number begins 22 bytes into its record, after the two-byte count, and 0xD4 is the
  // low byte of 0xA1B2C3D4.
  EXPECT_EQ(0xD4, list[2 + 22]);                     // second number
  MirrorChangeRecord out[kMirrorMaxRecords];
  ASSERT_EQ(2u, ParseChangeList(list, sizeof list, out));
  EXPECT_EQ(-5, out[0].left);
  EXPECT_EQ(0x7FFFFFF0, out[0].bottom);
  EXPECT_EQ(9u, out[0].frameNumber);
  EXPECT_EQ(0xA1B2C3D4u, out[0].secondNumber);
  EXPECT_EQ(7, out[1].kind);
  EXPECT_EQ(10u, out[1].frameNumber);
}

// The parser returns the smallest of three numbers: the claimed count, the whole records that fit
// in the bytes after the count, and 256. With 2 + 30 * 3 + 29 = 121 bytes, (121 - 2) / 30 gives 3
// although 5 are claimed. Fewer than two bytes hold no count, so the result is 0.
TEST(ChangeList, CountIsBoundedByBytesAndMaximum) {
  std::vector<unsigned char> list(kMirrorChangeBufferSize, 0);
  MirrorChangeRecord out[kMirrorMaxRecords];
  struct Case {
    unsigned count;
    size_t bytes;
    size_t want;
  } cases[] = {
      {0, 2, 0},
      {5, 0, 0},
      {5, 1, 0},
      {5, 2 + 30 * 5, 5},
      {5, 2 + 30 * 3 + 29, 3},                      // a cut record is not read
      {0xFFFF, kMirrorChangeBufferSize, 256},       // the driver's count is not trusted
      {300, kMirrorChangeBufferSize + 1000, 256},   // nor its byte count
  };
  for (const Case& c : cases) {
    // The count is stored low byte first, so 300 becomes 0x2C, 0x01. In the last row the stated
    // size runs 1000 bytes past the end of this vector, and only the limit of 256 records keeps
    // the parser inside both it and the output array.
    list[0] = c.count & 0xFF;
    list[1] = c.count >> 8;
    EXPECT_EQ(c.want, ParseChangeList(list.data(), c.bytes, out)) << c.count << "/" << c.bytes;
  }
}

// Connecting takes three control calls in a fixed order: set event, enable, query. The event name
// travels as input, while enable sends none, and the driver's verdict comes back in a single byte.
TEST(MirrorClient, ConnectSendsExactBuffers) {
  ScriptedMirror driver;
  MirrorClient client(&driver);
  ASSERT_TRUE(client.OpenDevice());
  ASSERT_TRUE(client.Connect());
  const std::vector<ScriptedCall> calls = driver.Calls();
  ASSERT_EQ(4u, calls.size());
  EXPECT_EQ("open", calls[0].what);
  EXPECT_EQ(Bytes("\\\\.\\YorvaneVideoMirror"), calls[0].in);
  EXPECT_EQ(IOCTL_MIRROR_SET_EVENT, calls[1].code);
  EXPECT_EQ(Bytes("7411__TZOR_YFBDZDGIMEZQ_FSACP__0795"), calls[1].in);  // no NUL
  EXPECT_EQ(1u, calls[1].outSize);
  EXPECT_EQ(IOCTL_MIRROR_ENABLE, calls[2].code);
  EXPECT_TRUE(calls[2].in.empty());
  EXPECT_EQ(IOCTL_MIRROR_QUERY, calls[3].code);
  EXPECT_EQ(1u, calls[3].outSize);
}

// Connecting stops at the first bad answer, which callsMade proves: a bad enable leaves two calls
// and the query is not sent. The rows that fail still carry the byte 1, so a client that looked
// only at the byte and not at the call's result would be caught.
TEST(MirrorClient, ConnectRejectsEveryWrongAnswer) {
  struct Case {
    const char* what;
    uint32_t code;
    ScriptedAnswer answer;
    size_t callsMade;  // control calls sent before giving up
  } cases[] = {
      {"set event fails", IOCTL_MIRROR_SET_EVENT, {false, {1}, 1, 5}, 1},
      {"set event answers 0", IOCTL_MIRROR_SET_EVENT, {true, {0}, 1, 0}, 1},
      {"set event returns no byte", IOCTL_MIRROR_SET_EVENT, {true, {1}, 0, 0}, 1},
      {"set event returns 2 bytes", IOCTL_MIRROR_SET_EVENT, {true, {1, 1}, 2, 0}, 1},
      {"enable fails", IOCTL_MIRROR_ENABLE, {false, {1}, 1, 5}, 2},
      {"enable answers 2", IOCTL_MIRROR_ENABLE, {true, {2}, 1, 0}, 2},
      {"query fails", IOCTL_MIRROR_QUERY, {false, {1}, 1, 5}, 3},
      {"query answers 0", IOCTL_MIRROR_QUERY, {true, {0}, 1, 0}, 3},
      {"query returns no byte", IOCTL_MIRROR_QUERY, {true, {}, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    ScriptedMirror driver;
    driver.SetAnswer(c.code, c.answer);
    MirrorClient client(&driver);
    ASSERT_TRUE(client.OpenDevice());
    EXPECT_FALSE(client.Connect()) << c.what;
    EXPECT_EQ(c.callsMade, driver.ControlCalls().size()) << c.what;
  }
  // With no open device, connecting and stopping both return false before any control call is
  // sent.
  ScriptedMirror closed;
  closed.openSucceeds = false;
  MirrorClient client(&closed);
  EXPECT_FALSE(client.OpenDevice());
  EXPECT_FALSE(client.Connect());
  EXPECT_FALSE(client.Stop());
  EXPECT_TRUE(closed.ControlCalls().empty());
}

// Stopping accepts 7 as well as 1, unlike enabling, where an answer of 2 is refused. A failed call
// counts as failure even when its byte is 1.
TEST(MirrorClient, StopNeedsANonZeroByte) {
  for (unsigned char byte : {0, 1, 7}) {
    ScriptedMirror driver;
    driver.SetAnswer(IOCTL_MIRROR_STOP, ScriptedAnswer{true, {byte}, 1, 0});
    MirrorClient client(&driver);
    client.OpenDevice();
    EXPECT_EQ(byte != 0, client.Stop()) << int(byte);
  }
  ScriptedMirror failing;
  failing.SetAnswer(IOCTL_MIRROR_STOP, ScriptedAnswer{false, {1}, 1, 31});
  MirrorClient client(&failing);
  client.OpenDevice();
  EXPECT_FALSE(client.Stop());
}

// Two changes are waiting, yet the request asks for the maximum of 256 and offers room for all of
// them: 2 + 256 * 30 = 7682 bytes. The count call only decides whether there is anything to fetch.
TEST(MirrorClient, FetchSendsMaximumAndFullBuffer) {
  ScriptedMirror driver;
  driver.AddChanges({Change(1, 0, 0, 0, 0, 1), Change(2, 1, 2, 3, 4, 1)});
  MirrorClient client(&driver);
  client.OpenDevice();
  MirrorChangeRecord out[kMirrorMaxRecords];
  ASSERT_EQ(2u, client.FetchChanges(out));
  EXPECT_EQ(2, out[1].operation);
  EXPECT_EQ(4, out[1].bottom);
  const std::vector<ScriptedCall> calls = driver.ControlCalls();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(IOCTL_MIRROR_GET_CHANGE_COUNT, calls[0].code);
  EXPECT_EQ(4u, calls[0].outSize);
  EXPECT_EQ(IOCTL_MIRROR_GET_CHANGES, calls[1].code);
  EXPECT_EQ((std::vector<unsigned char>{0, 1, 0, 0}), calls[1].in);  // 256, little-endian
  EXPECT_EQ(7682u, calls[1].outSize);
}

TEST(MirrorClient, FetchFailures) {
  MirrorChangeRecord out[kMirrorMaxRecords];
  {  // an empty list fetches nothing
    // Nothing was added to the script, so the count is 0 and the second control call is never
    // made.
    ScriptedMirror driver;
    MirrorClient client(&driver);
    client.OpenDevice();
    EXPECT_EQ(0u, client.FetchChanges(out));
    EXPECT_EQ(1u, driver.ControlCalls().size());
  }
  {  // a count that is not 4 bytes
    ScriptedMirror driver;
    driver.AddChanges({Change(1, 0, 0, 0, 0, 1)});
    // The four bytes spell a valid 1, but the driver reports only 3 returned, so the size alone
    // must make the client refuse the count.
    driver.SetAnswer(IOCTL_MIRROR_GET_CHANGE_COUNT, ScriptedAnswer{true, {1, 0, 0, 0}, 3, 0});
    MirrorClient client(&driver);
    client.OpenDevice();
    EXPECT_EQ(0u, client.FetchChanges(out));
  }
  {  // GET_CHANGES failing otherwise than with ERROR_MORE_DATA
    ScriptedMirror driver;
    driver.AddChanges({Change(1, 0, 0, 0, 0, 1)}, 31);
    MirrorClient client(&driver);
    client.OpenDevice();
    EXPECT_EQ(0u, client.FetchChanges(out));
  }
}

// With this one error the buffer still holds good records, so both are returned instead of being
// thrown away as after other failures. The third call is the repeated count.
TEST(MirrorClient, MoreDataProcessesTheBufferAndAsksTheCountAgain) {
  ScriptedMirror driver;
  driver.AddChanges({Change(1, 0, 0, 0, 0, 4), Change(3, 0, 0, 8, 8, 4)}, MIRROR_ERROR_MORE_DATA);
  MirrorClient client(&driver);
  client.OpenDevice();
  MirrorChangeRecord out[kMirrorMaxRecords];
  EXPECT_EQ(2u, client.FetchChanges(out));
  const std::vector<ScriptedCall> calls = driver.ControlCalls();
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ(IOCTL_MIRROR_GET_CHANGE_COUNT, calls[2].code);
}

// The buffer holds 62 bytes, room for (62 - 2) / 30 = 2 records, and that wins over the claimed
// 65535. Records past those two would be read from bytes the driver never filled in.
TEST(MirrorClient, LyingCountReadsOnlyWhatCame) {
  ScriptedMirror driver;
  std::vector<unsigned char> list(2 + 30 * 2);
  const MirrorChangeRecord recs[2] = {Change(1, 0, 0, 0, 0, 1), Change(2, 0, 0, 1, 1, 1)};
  EncodeChangeList(recs, 2, list.data());
  list[0] = 0xFF;
  list[1] = 0xFF;  // claims 65535 records
  driver.AddRawList(list, 65535);
  MirrorClient client(&driver);
  client.OpenDevice();
  MirrorChangeRecord out[kMirrorMaxRecords];
  EXPECT_EQ(2u, client.FetchChanges(out));
}

// Both texts are copied without a length check, so they must fit the record's arrays together with
// their terminating NUL.
MirrorDisplayDevice Device(const char* name, const char* text) {
  MirrorDisplayDevice d = {};
  strcpy(d.deviceName, name);
  strcpy(d.deviceString, text);
  return d;
}

// Attaching writes the value 1, finds the mirror by its description rather than its position, and
// changes that device's mode twice: first into the registry, then with no flags. The mode read
// from the driver is reused, but its fields are replaced: 0x1C0000 is Win32's DM_BITSPERPEL,
// DM_PELSWIDTH and DM_PELSHEIGHT together, not the scripted 0xFFFF.
TEST(MirrorClient, AttachWritesValueAndChangesTheMirrorsMode) {
  ScriptedMirror driver;
  driver.devices = {Device("\\\\.\\DISPLAY1", "Some Display"), Device("\\\\.\\DISPLAYV1", "Yorvane GDI Mirror Driver")};
  driver.mode.bitsPerPel = 32;
  driver.mode.pelsWidth = 1280;
  driver.mode.pelsHeight = 1024;
  driver.mode.fields = 0xFFFF;
  MirrorClient client(&driver);
  ASSERT_TRUE(client.Attach(true));
  EXPECT_EQ((std::vector<std::string>{kMirrorAttachKey, "DEVICE0", "Attach.ToDesktop"}), driver.attachPath);
  ASSERT_EQ(2u, driver.changedDevices.size());
  EXPECT_EQ("\\\\.\\DISPLAYV1", driver.changedDevices[0]);
  EXPECT_EQ(0x1C0000u, driver.changedModes[0].fields);
  EXPECT_STREQ("ygdimirror", driver.changedModes[0].deviceName);
  EXPECT_EQ(1280u, driver.changedModes[0].pelsWidth);
  std::vector<uint32_t> flags;
  for (const ScriptedCall& c : driver.Calls()) {
    if (c.what == "change") flags.push_back(c.code);
    if (c.what == "attach") {
      EXPECT_EQ(1u, c.code);
    }
  }
  EXPECT_EQ((std::vector<uint32_t>{1, 0}), flags);  // CDS_UPDATEREGISTRY, then none

  // Detaching carries 0 in its first recorded call, where attaching wrote 1.
  ScriptedMirror detach;
  detach.devices = driver.devices;
  MirrorClient second(&detach);
  EXPECT_TRUE(second.Attach(false));
  EXPECT_EQ(0u, detach.Calls()[0].code);
}

TEST(MirrorClient, AttachFailures) {
  {
    ScriptedMirror driver;  // no mirror among the display devices
    // The trailing space makes this description differ from the mirror's, so the match has to be
    // exact.
    driver.devices = {Device("\\\\.\\DISPLAY1", "Yorvane GDI Mirror Driver ")};
    MirrorClient client(&driver);
    EXPECT_FALSE(client.Attach(true));
    EXPECT_TRUE(driver.changedDevices.empty());
  }
  {
    ScriptedMirror driver;
    // When the value cannot be written, no display mode may be touched.
    driver.attachSucceeds = false;
    driver.devices = {Device("m", "Yorvane GDI Mirror Driver")};
    MirrorClient client(&driver);
    EXPECT_FALSE(client.Attach(true));
    EXPECT_TRUE(driver.changedDevices.empty());
  }
  // The first round fails the first mode change, so only one is made; the second round passes it
  // with 0 and fails the next with 1, making two. Positive answers are failures too, not just
  // negative ones.
  for (int failing = 0; failing < 2; ++failing) {
    ScriptedMirror driver;
    driver.devices = {Device("m", "Yorvane GDI Mirror Driver")};
    driver.changeAnswers = failing == 0 ? std::vector<int32_t>{-1} : std::vector<int32_t>{0, 1};
    MirrorClient client(&driver);
    EXPECT_FALSE(client.Attach(true)) << failing;
    EXPECT_EQ(size_t(failing + 1), driver.changedDevices.size());
  }
}

}  // namespace
