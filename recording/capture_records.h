// The records that the capture threads hand to the recording engine: CaptureMessage from screen
// capture, SoundPacket from sound capture. Both are copied by value through YQueueC; a payload is a
// separate heap block that the record owns until whoever takes the record for good releases it.
#pragma once

#include <cstddef>
#include <cstdint>

// Word 2 of a change record.
enum CaptureMessageType : uint32_t {
  CMT_FRAME_MARKER = 0,
  CMT_RECT_OP2 = 1,
  CMT_RECT_OP3 = 2,
  CMT_RECT_OP4 = 3,
  CMT_RECT_OP5 = 4,
  CMT_KEY_FRAME = 5,
  CMT_CURSOR = 6,
};

enum : uint32_t {
  CAPTURE_KIND_STATUS = 0,
  CAPTURE_KIND_CHANGE = 1,
  SOUND_KIND_STATUS = 0,
  SOUND_KIND_DATA = 2,
};

// Device state of a status record.
enum : uint32_t {
  CAPTURE_DEVICE_OPEN = 0,
  CAPTURE_DEVICE_MISSING = 3,
};

// Sixteen words; see the field comments for the meaning per record type.
struct CaptureMessage {
  uint32_t kind;         // 0 status, 1 change record
  uint32_t deviceState;  // status record: 0 device opened, 3 opening failed
  uint32_t type;         // CaptureMessageType
  int32_t left;          // picture rectangle (types 1..5)
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t driverWord;   // the driver record's second number, carried along
  uint32_t frameNumber;
  unsigned char* payload;
  uint32_t length;       // payload bytes, 0 without payload
  uint32_t spare;
  int32_t cursorX;       // type 6: hot-spot position
  int32_t cursorY;
  uint32_t cursorVisible;
  uint32_t shapeChanged;  // type 6: 1 when the payload holds the new CursorShape id

  // Frees the payload of a change record that owns one (types 1..5, and 6 with shapeChanged 1)
  // and forgets it. Anything else is left alone; calling it twice is harmless.
  void Release();
};

// Five words.
struct SoundPacket {
  uint32_t kind;      // 0 status, 2 data
  unsigned char* data;
  uint32_t length;    // bytes recorded
  uint32_t sequence;  // wave-in buffer number, from 0 at each device open
  uint32_t time;      // calendar seconds when the buffer was handed over

  // Frees the data of a data packet with length above 0; otherwise does nothing.
  void Release();
};

// Payload blocks of both records come from here and go back through Release; null on failure.
unsigned char* AllocateCapturePayload(size_t bytes);
