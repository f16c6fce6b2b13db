/*
 * Copies sound blocks into wave headers, writes them to the wave-out device in batches and frees
 * them once played. A written block comes back through the callback into the done queue, and the
 * next Feed or Close frees it. The in-flight count drives the cycle: when it falls to 0 an event
 * wakes the thread, whose Feed writes the next batch. Where both locks are held, m_feedLock is
 * taken before m_lock.
 */
#include "sound_out.h"

#include <cstring>
#include <new>

#include "sound_out_format.h"
#include "sync.h"

namespace {

constexpr int kStopId = 0;
constexpr int kAllDoneId = 1;

}  // namespace

SGP_SoundOut::SGP_SoundOut(int id) : YEventC(id) {
  m_stop = new (std::nothrow) YEventC(kStopId);
  m_allDone = new (std::nothrow) YEventC(kAllDoneId);
  if (m_stop) m_waitSet.Add(m_stop);
  if (m_allDone) m_waitSet.Add(m_allDone);
  EnumDevices();
  // Comes last, once the events Action waits for are in the wait set. Qualified, because this
  // class's own Start opens the device instead.
  YThreadClass::Start();
}

SGP_SoundOut::~SGP_SoundOut() {
  Stop();
  // The thread must have ended before its events are removed and deleted. The pointers are nulled
  // before Close because the reset in there can still run the callback, which tests m_allDone.
  Join(sys::kInfinite);
  if (m_stop) m_waitSet.Remove(m_stop);
  if (m_allDone) m_waitSet.Remove(m_allDone);
  delete m_stop;
  delete m_allDone;
  m_stop = nullptr;
  m_allDone = nullptr;
  Close();
  // Whatever is still queued is no longer the device's: a header the device returned after the
  // last Close, or one that was never written. The queues free only their nodes.
  FreeQueue(m_done);
  FreeQueue(m_pending);
}

void SGP_SoundOut::Action() {
  PostNotification(kStarted);
  for (;;) {
    if (m_waitSet.Wait(sys::kInfinite) != SEM_EVENT) continue;
    const YSyncId id = m_waitSet.SignalledId();
    if (id == kStopId) return;
    if (id == kAllDoneId) {
      // Cleared before Feed, not after: a batch that finishes while Feed runs posts the event
      // again, and a later clear would lose that wake-up.
      m_allDone->Clear();
      Feed();
    }
  }
}

int SGP_SoundOut::Stop() {
  if (!m_stop) return 0;
  m_stop->Post();
  return 1;
}

void SGP_SoundOut::EnumDevices() {
  m_format.deviceCount = 0;
  const UINT count = waveOutGetNumDevs();
  for (UINT n = 0; n < count && n < 8; ++n) {
    if (waveOutGetDevCapsA(n, &m_format.devices[n], sizeof(WAVEOUTCAPSA)) == MMSYSERR_NOERROR) {
      ++m_format.deviceCount;
    }
  }
}

// Replaces the whole record, device list included; a caller that wants to keep the list starts
// from GetFormat. An open device keeps its format until the next Open.
void SGP_SoundOut::SetFormat(const SGP_SoundFormat* format) { m_format = *format; }

void SGP_SoundOut::GetFormat(SGP_SoundFormat* format) { *format = m_format; }

int SGP_SoundOut::State() {
  YEnterC g(m_lock);
  return m_state;
}

bool SGP_SoundOut::QueueBlock(const SGP_SoundBlock* block) {
  if (!block || !block->data || block->length == 0) return false;
  WAVEHDR* header = new (std::nothrow) WAVEHDR();
  if (!header) return false;
  char* bytes = new (std::nothrow) char[block->length];
  if (!bytes) {
    delete header;
    return false;
  }
  memcpy(bytes, block->data, block->length);
  header->lpData = bytes;
  header->dwBufferLength = block->length;
  // A refused header was not prepared, so it is freed by hand; after this point FreeHeader does
  // it, since it unprepares first.
  if (!m_device || waveOutPrepareHeader(m_device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
    delete[] bytes;
    delete header;
    return false;
  }
  if (!m_pending.Push(header)) {
    FreeHeader(header);
    return false;
  }
  return true;
}

bool SGP_SoundOut::Start() {
  YEnterC feed(m_feedLock);
  {
    YEnterC g(m_lock);
    if (m_state != kClosed) return false;
  }
  if (!Open()) return false;
  WAVEHDR* header = nullptr;
  {
    YEnterC g(m_lock);
    m_state = kPlaying;
    if (!m_pending.Pop(&header)) {
      PostNotification(kAllQueued);
      return true;
    }
    // Counted before the write, because the callback may uncount the block before waveOutWrite has
    // returned.
    ++m_inFlight;
  }
  return WriteHeader(header);
}

// The state changes under the lock; the device call follows outside it, since the driver may be
// delivering a finished block to the callback, which waits for that lock.
bool SGP_SoundOut::Pause() {
  if (!m_device) return false;
  {
    YEnterC g(m_lock);
    if (m_state != kPlaying) return false;
    m_state = kPaused;
  }
  waveOutPause(m_device);
  return true;
}

bool SGP_SoundOut::Restart() {
  if (!m_device) return false;
  {
    YEnterC g(m_lock);
    if (m_state != kPaused) return false;
    m_state = kPlaying;
  }
  waveOutRestart(m_device);
  // Feed writes nothing while paused, so a batch that ended during the pause was not followed by
  // another. Without this call nothing would be in flight to wake the thread.
  Feed();
  return true;
}

bool SGP_SoundOut::RestartIfPending() {
  if (m_pending.Count() == 0) return false;
  return Restart();
}

void SGP_SoundOut::Reset() {
  YEnterC feed(m_feedLock);
  if (!m_device) return;
  {
    YEnterC g(m_lock);
    // Set before the reset: the returning blocks wake the thread, whose Feed waits for m_feedLock
    // and then finds the state closed.
    m_state = kClosed;
  }
  // Without the lock: the reset hands the written blocks back through the callback.
  waveOutReset(m_device);
  Close();
}

bool SGP_SoundOut::BuildWaveFormat(WAVEFORMATEX* out) {
  SGP_PcmFormat pcm;
  if (!SGP_BuildPcmFormat(m_format.stereo, m_format.sixteenBit, m_format.rateCode, &pcm)) return false;
  memset(out, 0, sizeof *out);
  out->wFormatTag = WAVE_FORMAT_PCM;
  out->nChannels = static_cast<WORD>(pcm.channels);
  out->nSamplesPerSec = static_cast<DWORD>(pcm.samplesPerSec);
  out->wBitsPerSample = static_cast<WORD>(pcm.bitsPerSample);
  out->nBlockAlign = static_cast<WORD>(pcm.blockAlign);
  out->nAvgBytesPerSec = static_cast<DWORD>(pcm.avgBytesPerSec);
  return true;
}

bool SGP_SoundOut::Open() {
  WAVEFORMATEX format;
  if (!BuildWaveFormat(&format)) return false;
  HWAVEOUT device = nullptr;
  const UINT id = m_format.deviceId < 0 ? WAVE_MAPPER : static_cast<UINT>(m_format.deviceId);
  if (waveOutOpen(&device, id, &format, reinterpret_cast<DWORD_PTR>(&SGP_SoundOut::WaveOutProc),
                  reinterpret_cast<DWORD_PTR>(this),
                  CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT) != MMSYSERR_NOERROR) {
    return false;
  }
  m_device = device;
  DWORD volume = 0;
  waveOutGetVolume(m_device, &volume);
  return true;
}

bool SGP_SoundOut::Close() {
  YEnterC feed(m_feedLock);
  if (!m_device || waveOutReset(m_device) != MMSYSERR_NOERROR) return false;
  // Freed between reset and close: the reset has moved the written blocks to m_done, and
  // unpreparing them needs the open handle.
  FreeQueue(m_done);
  FreeQueue(m_pending);
  waveOutClose(m_device);
  // Forgotten, so that no later call reaches a handle the system may have given to another device.
  m_device = nullptr;
  return true;
}

bool SGP_SoundOut::PopNotification(int* code) {
  YEnterC g(m_lock);
  int32_t value = 0;
  if (m_notifications.Pop(&value)) {
    *code = value;
    // The event stays set while codes remain. Clearing under the lock keeps a new code from being
    // posted between the count and the clear.
    if (m_notifications.Count() == 0) YEventC::Clear();
    return true;
  }
  YEventC::Clear();
  return false;
}

void SGP_SoundOut::PostNotification(int code) {
  // Start and Feed arrive here already holding m_lock, so the lock must admit the same thread
  // twice.
  YEnterC g(m_lock);
  m_notifications.Push(code);
  Post();
}

// With 45 blocks pending and no Restart in between, successive calls write 20, 20 and 5, and the
// next one posts kAllQueued. The whole batch is counted before its first write, so an early
// finisher cannot bring the count to 0 while others still wait to be written.
bool SGP_SoundOut::Feed() {
  YEnterC feed(m_feedLock);
  for (int n = 0; n < kBatch; ++n) {
    WAVEHDR* header = nullptr;
    if (!m_done.Pop(&header)) break;
    FreeHeader(header);
  }
  WAVEHDR* batch[kBatch];
  int count = 0;
  {
    YEnterC g(m_lock);
    if (m_state != kPlaying) return false;
    if (m_pending.Count() == 0) {
      PostNotification(kAllQueued);
      return true;
    }
    while (count < kBatch && m_pending.Pop(&batch[count])) {
      ++count;
      ++m_inFlight;
    }
  }
  bool wrote = false;
  // WriteHeader stands left of the || so that it runs for each header; the other way round, the
  // first success would skip the rest, which are already counted in flight.
  for (int n = 0; n < count; ++n) wrote = WriteHeader(batch[n]) || wrote;
  return wrote;
}

// The header was counted in flight before; a write the device refuses is uncounted and freed, so
// the count still comes back to 0 and the next batch follows.
bool SGP_SoundOut::WriteHeader(WAVEHDR* header) {
  if (m_device && waveOutWrite(m_device, header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) return true;
  FreeHeader(header);
  Uncount();
  return false;
}

void SGP_SoundOut::Uncount() {
  YEnterC g(m_lock);
  if (--m_inFlight == 0 && m_allDone) m_allDone->Post();
}

void SGP_SoundOut::FreeHeader(WAVEHDR* header) {
  if (!header) return;
  if (m_device) waveOutUnprepareHeader(m_device, header, sizeof(WAVEHDR));
  delete[] header->lpData;
  delete header;
}

void SGP_SoundOut::FreeQueue(YQueueC<WAVEHDR*>& queue) {
  WAVEHDR* header = nullptr;
  while (queue.Pop(&header)) FreeHeader(header);
}

void CALLBACK SGP_SoundOut::WaveOutProc(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                        DWORD_PTR) {
  SGP_SoundOut* self = reinterpret_cast<SGP_SoundOut*>(instance);
  if (!self || message != WOM_DONE || !param1) return;
  // Only records the block and leaves the freeing to Feed or Close, as wave-out functions must not
  // be called from this callback.
  YEnterC g(self->m_lock);
  --self->m_inFlight;
  self->m_done.Push(reinterpret_cast<WAVEHDR*>(param1));
  if (self->m_inFlight == 0 && self->m_allDone) self->m_allDone->Post();
}
