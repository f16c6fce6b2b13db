#include "capture_records.h"

#include <gtest/gtest.h>

namespace {

CaptureMessage Change(uint32_t type, uint32_t shapeChanged = 0) {
  CaptureMessage m = {};
  m.kind = CAPTURE_KIND_CHANGE;
  m.type = type;
  m.shapeChanged = shapeChanged;
  m.payload = AllocateCapturePayload(8);
  m.length = 8;
  return m;
}

TEST(CaptureRecords, ReleaseFreesPicturesAndNewShapesOnce) {
  for (uint32_t type = CMT_RECT_OP2; type <= CMT_KEY_FRAME; ++type) {
    CaptureMessage m = Change(type);
    m.Release();
    EXPECT_EQ(nullptr, m.payload) << type;
    m.Release();  // twice is harmless (ASan would see a double free)
  }
  CaptureMessage cursor = Change(CMT_CURSOR, 1);
  cursor.Release();
  EXPECT_EQ(nullptr, cursor.payload);
}

TEST(CaptureRecords, ReleaseLeavesRecordsWithoutOwnedPayloadAlone) {
  unsigned char stack[4];
  struct Case {
    uint32_t kind, type, shapeChanged;
  } cases[] = {
      {CAPTURE_KIND_CHANGE, CMT_CURSOR, 0},        // shape unchanged: payload not its own
      {CAPTURE_KIND_CHANGE, CMT_FRAME_MARKER, 0},  // markers carry nothing
      {CAPTURE_KIND_STATUS, CMT_RECT_OP2, 0},      // a status record is never released
      {CAPTURE_KIND_CHANGE, 7, 0},                 // unknown type
  };
  for (const Case& c : cases) {
    CaptureMessage m = {};
    m.kind = c.kind;
    m.type = c.type;
    m.shapeChanged = c.shapeChanged;
    m.payload = stack;  // freeing this would be caught by ASan
    m.Release();
    EXPECT_EQ(stack, m.payload) << c.kind << "/" << c.type;
  }
  CaptureMessage failedGrab = {};
  failedGrab.kind = CAPTURE_KIND_CHANGE;
  failedGrab.type = CMT_RECT_OP3;
  failedGrab.Release();
  EXPECT_EQ(nullptr, failedGrab.payload);
}

TEST(CaptureRecords, SoundReleaseOnlyForDataWithLength) {
  SoundPacket p = {SOUND_KIND_DATA, AllocateCapturePayload(16), 16, 0, 0};
  p.Release();
  EXPECT_EQ(nullptr, p.data);
  EXPECT_EQ(0u, p.length);
  p.Release();

  unsigned char stack[4];
  SoundPacket empty = {SOUND_KIND_DATA, stack, 0, 1, 0};
  empty.Release();
  EXPECT_EQ(stack, empty.data);
  SoundPacket status = {SOUND_KIND_STATUS, stack, 4, 0, 0};
  status.Release();
  EXPECT_EQ(stack, status.data);
}

}  // namespace
