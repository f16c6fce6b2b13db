// The software mirror: a user-mode stand-in for the mirror display driver that speaks the same
// control protocol. Once enabled, a thread grabs the screen every frame interval, compares the
// grab with the previous one in tiles and queues one "new frame" record and a few merged change
// rectangles; the named notification event is set while records wait and reset when a fetch
// empties the list. It lists itself as the mirror's display device and accepts attach, detach
// and mode changes without touching the real display or the registry.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "mirror_driver.h"
#include "screen_diff.h"
#include "ycriticalsection.h"
#include "ysync.h"

// Where the software mirror's pictures come from.
class ScreenSource {
public:
  virtual ~ScreenSource() {}
  virtual void Size(int* width, int* height) = 0;
  // The whole screen as 32-bit pixels, top row first, rows of width pixels; false on failure.
  virtual bool Grab(std::vector<uint32_t>* pixels, int* width, int* height) = 0;
};

const unsigned kSoftwareMirrorIntervalMs = 200;  // 5 frames per second

class SoftwareMirror : public MirrorDriver {
public:
  // Owns source. intervalMs 0 starts no thread: the owner calls Tick itself (tests).
  explicit SoftwareMirror(ScreenSource* source, unsigned intervalMs = kSoftwareMirrorIntervalMs);
  ~SoftwareMirror() override;

  // One frame interval's work: grab, compare, queue, signal.
  void Tick();
  size_t PendingCount();

  bool Open(const char* path) override;
  bool IsOpen() const override;
  void Close() override;
  bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
               uint32_t* returned, uint32_t* error) override;
  bool DisplayDevice(uint32_t index, MirrorDisplayDevice* out) override;
  bool CurrentMode(MirrorDisplayMode* mode) override;
  int32_t ChangeMode(const char* deviceName, const MirrorDisplayMode& mode, uint32_t flags) override;
  bool WriteAttachValue(const char* key, const char* subkey, const char* valueName,
                        uint32_t value) override;

private:
  class Ticker;
  bool OneByte(void* out, uint32_t outSize, uint32_t* returned, uint32_t* error, unsigned char value);
  void StartTicker();
  void StopTicker();
  bool FetchLocked(const void* in, uint32_t inSize, void* out, uint32_t outSize,
                   uint32_t* returned, uint32_t* error);

  std::unique_ptr<ScreenSource> m_source;
  const unsigned m_intervalMs;
  YCriticalSectionC m_lock;  // guards everything below but the pictures
  std::atomic<bool> m_open{false};
  bool m_enabled = false;
  uint32_t m_frame = 0;
  PendingChanges m_pending;
  std::unique_ptr<YEventC> m_event;
  std::unique_ptr<Ticker> m_ticker;
  // Used by Tick only.
  std::vector<uint32_t> m_previous, m_current;
  int m_prevWidth = 0, m_prevHeight = 0;
  std::vector<ScreenRect> m_rects;
};
