/*
 * Two queues feed one sink: AddSound only queues, while an arriving frame marker in AddVideo
 * drains both. A record belongs to its queue until popped, then to the sink, unless Discard or a
 * failed push releases it here.
 */
#include "sound_interleave.h"

#include "ylog.h"

namespace {

bool IsFrameMarker(const CaptureMessage& m) {
  return m.kind == CAPTURE_KIND_CHANGE && m.type == CMT_FRAME_MARKER;
}

}  // namespace

void SoundInterleaveC::AddSound(const SoundPacket& packet) {
  if (packet.kind != SOUND_KIND_DATA) return;
  if (!m_sound.Push(packet)) {
    // No memory for the node: the packet cannot wait, so it is lost rather than leaked.
    SoundPacket lost = packet;
    lost.Release();
  }
}

void SoundInterleaveC::AddVideo(const CaptureMessage& message) {
  if (!m_video.Push(message)) {
    CaptureMessage lost = message;
    lost.Release();
  }
  // The marker is queued before this call, so the video loop finds it and stops there.
  if (IsFrameMarker(message) && message.frameNumber >= 2) WriteSoundUpTo(message.frameNumber);
}

void SoundInterleaveC::WriteSoundUpTo(uint32_t n) {
  LogPrintf(0, "WETF:%d\n", int(n));
  if (m_sound.Count() == 0) return;
  int written = 0;
  SoundPacket packet;
  // Peeking first keeps the packet that ends the loop: with n = 3, packets 1 and 2 go and 3 stays
  // queued.
  while (m_sound.Peek(&packet) && packet.sequence < n) {
    m_sound.Pop(&packet);
    m_sink->WriteSoundPacket(packet);
    ++written;
  }
  // With no sound below n, the video keeps waiting, past this marker too, until a later one finds
  // some.
  if (written == 0) return;
  CaptureMessage message;
  while (m_video.Peek(&message)) {
    if (IsFrameMarker(message) && message.frameNumber >= n) break;
    m_video.Pop(&message);
    m_sink->WriteVideoMessage(message);
  }
}

void SoundInterleaveC::Discard() {
  CaptureMessage message;
  while (m_video.Pop(&message)) message.Release();
  SoundPacket packet;
  while (m_sound.Pop(&packet)) packet.Release();
}
