// SGR_SoundIn: records sound from a wave-in device while a recording with sound runs, and turns
// every filled wave buffer into a SoundPacket numbered from 0 at each start. The object is a
// thread of its own and an event that is signalled while packets wait. Win32 build only.
//
// The device signals an event when a buffer is done; the object's own thread makes the packet and
// hands the same buffer back to the device. Wave-in functions are never called from a driver
// callback (the platform forbids it), and several buffers stay queued, so the recorded stream has
// no gaps between buffers.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "capture_records.h"
#include "sound_format.h"
#include "ycriticalsection.h"
#include "yqueue.h"
#include "ysync.h"
#include "ythread.h"
#include "ytimer.h"
#include "ywaitset.h"

const int kSoundInMaxDevices = 8;
// Buffers kept in the device; at least two, so that it always has one to fill.
const int kSoundInBuffers = 3;

struct SoundInSettings {
  uint32_t channelsCode;   // 0 mono, 1 stereo
  uint32_t bitsCode;       // 0 = 8 bits, 1 = 16 bits
  uint8_t rateCode;        // 8, 11, 22 or 44
  uint8_t bufferDivisor;   // a buffer holds 1/divisor second
  WAVEINCAPSA devices[kSoundInMaxDevices];
  uint32_t deviceId;       // WAVE_MAPPER lets the platform choose
  uint32_t deviceCount;
};

class SGR_SoundIn : public YThreadClass, public YEventC {
public:
  explicit SGR_SoundIn(int waitId);
  ~SGR_SoundIn() override;

  void Action() override;
  int Stop() override;

  void SetSettings(const SoundInSettings& settings);
  void GetSettings(SoundInSettings& settings) const;

  bool StartRecording();
  bool StopRecording();

  void PostPacket(const SoundPacket& packet);
  bool PopPacket(SoundPacket* out);

  uint32_t BufferSize() const { return m_bufferSize; }

private:
  struct Buffer {
    WAVEHDR header;
    bool prepared;
  };

  void EnumDevices();
  bool AddBuffers();
  // Makes packets of the buffers the device has filled, oldest first. Requeue hands them back;
  // without it only full buffers count and the first partial one ends the pass (the stop).
  void ServiceBuffers(bool requeue);
  // Reset, unprepare, close and free; true when the reset succeeded.
  bool CloseDevice();

  uint32_t m_sequence = 0;
  YWaitSetC m_waitSet;
  YEventC m_stop{0};
  YTimerEventC m_timer{1};
  YEventC m_waveDone{2};  // set by the device when a buffer is done
  SoundInSettings m_settings;
  int m_recording = 0;
  YCriticalSectionC m_lock;
  HWAVEIN m_device = nullptr;
  YQueueC<SoundPacket> m_packets;
  Buffer m_buffers[kSoundInBuffers];
  int m_oldest = 0;  // the buffer the device fills first
  uint32_t m_bufferSize = 0;
};
