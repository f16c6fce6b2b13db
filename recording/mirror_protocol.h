// The mirror driver's control protocol as the capture code speaks it: control codes, the event
// name, the change-list layout, and MirrorClient, which sends the exact buffers through the
// driver seam and checks every answer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mirror_driver.h"

// Device type 0x23, buffered transfer.
enum : uint32_t {
  IOCTL_MIRROR_SET_EVENT = 0x238000,
  IOCTL_MIRROR_ENABLE = 0x238008,
  IOCTL_MIRROR_STOP = 0x23800C,
  IOCTL_MIRROR_QUERY = 0x234010,
  IOCTL_MIRROR_GET_CHANGE_COUNT = 0x234014,
  IOCTL_MIRROR_GET_CHANGES = 0x234018,
};

enum : uint32_t {
  MIRROR_ERROR_MORE_DATA = 234,
  MIRROR_ERROR_INSUFFICIENT_BUFFER = 122,
  MIRROR_ERROR_INVALID_FUNCTION = 1,
  MIRROR_ERROR_NOT_READY = 21,
};

extern const char kMirrorDevicePath[];      // "\\.\YorvaneVideoMirror"
extern const char kMirrorEventName[];       // sent without its NUL
extern const char kMirrorGlobalEventFormat[];  // "Global\%s"
extern const char kMirrorDeviceString[];    // the display device's string
extern const char kMirrorModeDeviceName[];  // "ygdimirror"
extern const char kMirrorAttachKey[];
extern const char kMirrorAttachSubkey[];
extern const char kMirrorAttachValue[];

const uint32_t kMirrorMaxRecords = 256;
const size_t kMirrorRecordSize = 30;
const size_t kMirrorChangeBufferSize = 2 + kMirrorMaxRecords * kMirrorRecordSize;  // 7682

// Display-mode field bits: bits per pixel, width, height.
const uint32_t kMirrorModeFields = 0x1C0000;
const uint32_t kMirrorCdsUpdateRegistry = 1;
const int32_t kMirrorDispChangeSuccessful = 0;

enum : uint8_t {
  MIRROR_KIND_SCREEN = 3,
  MIRROR_OP_NEW_FRAME = 1,
};

// One 30-byte change record: kind, operation, rectangle, frame number, second number, 4 unread
// bytes; little-endian, no padding.
struct MirrorChangeRecord {
  uint8_t kind;
  uint8_t operation;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t frameNumber;
  uint32_t secondNumber;
};

// Parses a change list of `bytes` bytes (u16 count, then records) into out (room for
// kMirrorMaxRecords). The count comes from the driver: at most min(count, 256, (bytes - 2) / 30)
// records are read.
size_t ParseChangeList(const unsigned char* list, size_t bytes, MirrorChangeRecord* out);

// Writes one record's 30 bytes (the last 4 as 0); the driver side of the layout, for stand-ins.
void EncodeChangeRecord(const MirrorChangeRecord& record, unsigned char* out);

// Builds a change list of n records into out (room for 2 + n * 30 bytes); answers its size.
size_t EncodeChangeList(const MirrorChangeRecord* records, size_t n, unsigned char* out);

// The protocol above the seam. Does not own the driver.
class MirrorClient {
public:
  explicit MirrorClient(MirrorDriver* driver);
  ~MirrorClient();
  MirrorClient(const MirrorClient&) = delete;
  MirrorClient& operator=(const MirrorClient&) = delete;

  bool OpenDevice();
  bool IsOpen() const;
  void CloseDevice();

  // SET_EVENT with the event name, ENABLE, QUERY; each must answer as the protocol says.
  bool Connect();
  // STOP: true when the driver answered a non-zero byte.
  bool Stop();
  // One fetch of up to 256 records into records (room for kMirrorMaxRecords); 0 when the count
  // query fails, answers 0 or the fetch fails with anything but ERROR_MORE_DATA.
  size_t FetchChanges(MirrorChangeRecord* records);

  // Writes the attach value (1 or 0), then applies the mirror display mode.
  bool Attach(bool attach);

  bool HasBuffer() const { return m_buffer != nullptr; }

private:
  bool ByteAnswer(uint32_t code, const void* in, uint32_t inSize, bool exactOne);
  bool ApplyMirror();

  MirrorDriver* m_driver;
  unsigned char* m_buffer;  // the change buffer, allocated once
};
