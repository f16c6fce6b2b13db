// The interleave of sound and video in a recording with sound. Capture records wait in a video
// queue until the sound recorded before their frame has been written: on the arrival of frame
// marker N, the sound packets numbered below N are written first, then everything queued ahead
// of marker N; marker N and what follows wait for the next marker. Sound buffers and frames
// both come five per second and count from a small number at each start, which keeps the two
// numbers in step.
#pragma once

#include <cstdint>

#include "capture_records.h"
#include "yqueue.h"

// Where the interleave writes; each call takes the record for good (writes and releases it).
class MovieSinkC {
public:
  virtual ~MovieSinkC() {}
  virtual void WriteVideoMessage(CaptureMessage& message) = 0;
  virtual void WriteSoundPacket(SoundPacket& packet) = 0;
};

class SoundInterleaveC {
public:
  explicit SoundInterleaveC(MovieSinkC* sink) : m_sink(sink) {}
  // Releases whatever is still queued.
  ~SoundInterleaveC() { Discard(); }
  SoundInterleaveC(const SoundInterleaveC&) = delete;
  SoundInterleaveC& operator=(const SoundInterleaveC&) = delete;

  // A data packet joins the sound queue; anything else is dropped.
  void AddSound(const SoundPacket& packet);
  // The record joins the video queue; a frame marker numbered 2 or above then writes what its
  // sound allows (WriteSoundUpTo).
  void AddVideo(const CaptureMessage& message);
  // Writes the sound packets numbered below n, and when there were any, the video queued ahead
  // of the first marker numbered n or above.
  void WriteSoundUpTo(uint32_t n);
  // Releases everything still queued, unwritten: nothing of one recording is left for the next.
  void Discard();

  int QueuedVideo() const { return m_video.Count(); }
  int QueuedSound() const { return m_sound.Count(); }

private:
  MovieSinkC* m_sink;
  YQueueC<CaptureMessage> m_video;
  YQueueC<SoundPacket> m_sound;
};
