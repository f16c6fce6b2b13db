// SGP_SoundOut: plays a film's sound blocks through the wave-out device (Win32 only). The owner
// queues blocks and restarts the device; a thread of this object refills the device whenever every
// written block has come back, and the object tells its owner by notifications on its own event,
// which the owner keeps in its wait set.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "ycriticalsection.h"
#include "yqueue.h"
#include "ysync.h"
#include "ythread.h"
#include "ywaitset.h"

// The sound's description and the output devices found at construction.
struct SGP_SoundFormat {
  SGP_SoundFormat() : stereo(0), sixteenBit(0), rateCode(8), deviceId(-1), deviceCount(0) {}

  int stereo;      // 0 mono, 1 stereo
  int sixteenBit;  // 0 for 8-bit samples, 1 for 16-bit
  uint8_t rateCode;  // 8, 11, 22 or 44
  WAVEOUTCAPSA devices[8];
  int deviceId;  // -1 is the wave mapper
  int deviceCount;
};

// One block handed to QueueBlock; the bytes are copied.
struct SGP_SoundBlock {
  const void* data;
  unsigned length;
};

class SGP_SoundOut : public YThreadClass, public YEventC {
public:
  enum Notification : int32_t {
    kStarted = 0,   // the thread runs
    kAllQueued = 2, // everything queued has been handed to the device
  };
  static constexpr int kBatch = 20;

  // Starts the thread at once; the thread posts kStarted.
  explicit SGP_SoundOut(int id);
  ~SGP_SoundOut() override;

  void Action() override;
  // Posts the stop event; 1, or 0 when there is none.
  int Stop() override;
  // Opens the device (the thread itself was started by the constructor): playing, with the oldest
  // pending block written or kAllQueued posted. False when the device does not open.
  bool Start() override;

  void EnumDevices();
  void SetFormat(const SGP_SoundFormat* format);
  void GetFormat(SGP_SoundFormat* format);

  // Copies and prepares the block and puts it on the pending queue; writes nothing to the device.
  // False for no data, no length, or a device that refuses the block (none open, say).
  bool QueueBlock(const SGP_SoundBlock* block);
  bool Pause();
  // A paused device plays again and is fed at once.
  bool Restart();
  // After the owner has paused on kAllQueued, blocks queued meanwhile would wait with nothing in
  // flight: this restarts the device when any are pending.
  bool RestartIfPending();
  // Device reset and closed, every queued block freed.
  void Reset();
  bool Open();
  bool Close();

  bool PopNotification(int* code);
  void PostNotification(int code);

  bool Feed();

  int PendingCount() const { return m_pending.Count(); }
  int State();

  static void CALLBACK WaveOutProc(HWAVEOUT device, UINT message, DWORD_PTR instance,
                                   DWORD_PTR param1, DWORD_PTR param2);

private:
  enum DeviceState { kClosed = 0, kPlaying = 1, kPaused = 2 };

  bool BuildWaveFormat(WAVEFORMATEX* out);
  bool WriteHeader(WAVEHDR* header);
  void FreeHeader(WAVEHDR* header);
  void FreeQueue(YQueueC<WAVEHDR*>& queue);
  void Uncount();

  YWaitSetC m_waitSet;
  YEventC* m_stop = nullptr;
  YEventC* m_allDone = nullptr;
  YQueueC<WAVEHDR*> m_pending;
  YQueueC<WAVEHDR*> m_done;
  YQueueC<int32_t> m_notifications;
  int m_state = kClosed;
  SGP_SoundFormat m_format;
  YCriticalSectionC m_lock;  // device state, in-flight count, notifications
  // Serialises the writers (the owner through Restart, the thread after a batch), so blocks reach
  // the device in queue order; device calls are made outside m_lock, which the callback takes.
  YCriticalSectionC m_feedLock;
  int m_inFlight = 0;
  HWAVEOUT m_device = nullptr;
};
