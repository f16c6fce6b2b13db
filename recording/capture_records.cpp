/*
 * Hands out payload blocks with new[] and takes them back with delete[], deciding from the
 * record's own fields whether it owns one.
 */
#include "capture_records.h"

#include <new>

unsigned char* AllocateCapturePayload(size_t bytes) {
  // A request for 0 bytes still gets a block, so null means failure alone.
  return new (std::nothrow) unsigned char[bytes ? bytes : 1];
}

void CaptureMessage::Release() {
  if (kind != CAPTURE_KIND_CHANGE) return;
  const bool picture = type >= CMT_RECT_OP2 && type <= CMT_KEY_FRAME;
  const bool shape = type == CMT_CURSOR && shapeChanged == 1;
  if (!picture && !shape) return;
  delete[] payload;
  payload = nullptr;
}

void SoundPacket::Release() {
  if (kind != SOUND_KIND_DATA || length == 0) return;
  delete[] data;
  data = nullptr;
  length = 0;
}
