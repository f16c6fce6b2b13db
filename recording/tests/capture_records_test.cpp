// Release frees exactly the payloads a record owns: MEMLIB counts the blocks, so a payload that
// is only forgotten, freed twice or freed when it is not the record's own shows in the count.
#include "capture_records.h"
#include "memlib.h"

#include <gtest/gtest.h>

namespace {

class CaptureRecords : public ::testing::Test {
protected:
  void SetUp() override {
    mode_ = MemlibGetMode();
    MemlibSetMode(MEMLIB_COUNT);
    MemlibReset();
  }
  void TearDown() override { MemlibSetMode(mode_); }

  int mode_ = MEMLIB_BASIC;
};

CaptureMessage Change(uint32_t type, uint32_t shapeChanged = 0) {
  CaptureMessage m = {};
  m.kind = CAPTURE_KIND_CHANGE;
  m.type = type;
  m.shapeChanged = shapeChanged;
  m.payload = AllocateCapturePayload(8);
  m.length = 8;
  return m;
}

TEST_F(CaptureRecords, ReleaseFreesPicturesAndNewShapesOnce) {
  for (uint32_t type = CMT_RECT_OP2; type <= CMT_KEY_FRAME; ++type) {
    CaptureMessage m = Change(type);
    ASSERT_NE(nullptr, m.payload);
    EXPECT_EQ(1, MemlibBlocksInUse()) << type;
    m.Release();
    EXPECT_EQ(nullptr, m.payload) << type;
    EXPECT_EQ(0, MemlibBlocksInUse()) << type;
    m.Release();  // twice frees nothing more
    EXPECT_EQ(0, MemlibBlocksInUse()) << type;
  }
  CaptureMessage cursor = Change(CMT_CURSOR, 1);
  cursor.Release();
  EXPECT_EQ(nullptr, cursor.payload);
  EXPECT_EQ(0, MemlibBlocksInUse());
}

TEST_F(CaptureRecords, ReleaseLeavesRecordsWithoutOwnedPayloadAlone) {
  struct Case {
    uint32_t kind, type, shapeChanged;
  } cases[] = {
      {CAPTURE_KIND_CHANGE, CMT_CURSOR, 0},        // shape unchanged: payload not its own
      {CAPTURE_KIND_CHANGE, CMT_FRAME_MARKER, 0},  // markers carry nothing
      {CAPTURE_KIND_STATUS, CMT_RECT_OP2, 0},      // a status record is never released
      {CAPTURE_KIND_CHANGE, 7, 0},                 // unknown type
  };
  for (const Case& c : cases) {
    CaptureMessage m = Change(c.type, c.shapeChanged);
    m.kind = c.kind;
    unsigned char* const block = m.payload;
    m.Release();
    EXPECT_EQ(block, m.payload) << c.kind << "/" << c.type;
    EXPECT_EQ(1, MemlibBlocksInUse()) << c.kind << "/" << c.type;  // still allocated
    delete[] block;
    MemlibReset();
  }
  // A changed rectangle whose grab failed owns nothing: releasing it frees nothing.
  CaptureMessage failedGrab = {};
  failedGrab.kind = CAPTURE_KIND_CHANGE;
  failedGrab.type = CMT_RECT_OP3;
  failedGrab.Release();
  EXPECT_EQ(nullptr, failedGrab.payload);
  EXPECT_EQ(0u, failedGrab.length);
  EXPECT_EQ(0, MemlibBlocksInUse());
}

TEST_F(CaptureRecords, SoundReleaseOnlyForDataWithLength) {
  SoundPacket p = {SOUND_KIND_DATA, AllocateCapturePayload(16), 16, 0, 0};
  EXPECT_EQ(1, MemlibBlocksInUse());
  p.Release();
  EXPECT_EQ(nullptr, p.data);
  EXPECT_EQ(0u, p.length);
  EXPECT_EQ(0, MemlibBlocksInUse());
  p.Release();
  EXPECT_EQ(0, MemlibBlocksInUse());

  for (SoundPacket kept : {SoundPacket{SOUND_KIND_DATA, nullptr, 0, 1, 0},
                           SoundPacket{SOUND_KIND_STATUS, nullptr, 4, 0, 0}}) {
    kept.data = AllocateCapturePayload(4);
    unsigned char* const block = kept.data;
    kept.Release();
    EXPECT_EQ(block, kept.data) << kept.kind;
    EXPECT_EQ(1, MemlibBlocksInUse()) << kept.kind;
    delete[] block;
    MemlibReset();
  }
}

}  // namespace
