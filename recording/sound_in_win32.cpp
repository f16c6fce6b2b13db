#include "sound_in.h"

#include <cstring>
#include <ctime>
#include <new>

#include "ylog.h"

namespace {

const unsigned kServiceIntervalMs = 100;

}  // namespace

SGR_SoundIn::SGR_SoundIn(int waitId) : YEventC(waitId) {
  memset(&m_settings, 0, sizeof m_settings);
  m_settings.rateCode = 8;
  m_settings.bufferDivisor = 5;
  m_settings.deviceId = WAVE_MAPPER;
  memset(m_buffers, 0, sizeof m_buffers);
  EnumDevices();
  m_waitSet.Add(&m_stop);
  m_waitSet.Add(&m_timer);
  m_waitSet.Add(&m_waveDone);
  Start();
}

SGR_SoundIn::~SGR_SoundIn() {
  // The engine stops first; a device still open here is closed all the same.
  if (m_device) StopRecording();
  m_stop.Post();
  Join(sys::kInfinite);
  m_waitSet.Remove(&m_stop);
  m_waitSet.Remove(&m_timer);
  m_waitSet.Remove(&m_waveDone);
  SoundPacket packet;
  while (m_packets.Pop(&packet)) packet.Release();
}

int SGR_SoundIn::Stop() { return m_stop.Post(); }

void SGR_SoundIn::EnumDevices() {
  m_settings.deviceCount = 0;
  const UINT n = waveInGetNumDevs();
  for (UINT i = 0; i < n && i < kSoundInMaxDevices; ++i) {
    WAVEINCAPSA caps;
    memset(&caps, 0, sizeof caps);
    if (waveInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR) {
      m_settings.devices[i] = caps;
      ++m_settings.deviceCount;
    }
  }
}

void SGR_SoundIn::SetSettings(const SoundInSettings& settings) {
  YEnterC hold(m_lock);
  m_settings = settings;
}

void SGR_SoundIn::GetSettings(SoundInSettings& settings) const { settings = m_settings; }

void SGR_SoundIn::Action() {
  const SoundPacket status = {};
  PostPacket(status);
  for (;;) {
    if (m_waitSet.Wait(sys::kInfinite) != SEM_EVENT) return;
    switch (m_waitSet.SignalledId()) {
      case 0:
        if (m_stop.Wait(0) == SEM_EVENT) return;
        break;
      case 1: {
        YEnterC hold(m_lock);
        if (m_recording) {
          m_timer.SetTimer(kServiceIntervalMs);
          ServiceBuffers(true);
        } else {
          m_timer.KillTimer();  // left signalled, it would keep the loop spinning
        }
        break;
      }
      case 2: {
        m_waveDone.Clear();
        YEnterC hold(m_lock);
        if (m_recording) ServiceBuffers(true);
        break;
      }
      default:
        break;
    }
  }
}

bool SGR_SoundIn::StartRecording() {
  YEnterC hold(m_lock);
  if (m_recording || m_device) return false;
  SoundFormat f;
  if (!BuildSoundFormat(m_settings.channelsCode, m_settings.bitsCode, m_settings.rateCode,
                        m_settings.bufferDivisor, &f) ||
      f.bufferSize == 0) {
    return false;
  }
  WAVEFORMATEX format;
  memset(&format, 0, sizeof format);
  format.wFormatTag = f.formatTag;
  format.nChannels = f.channels;
  format.nSamplesPerSec = f.samplesPerSec;
  format.nAvgBytesPerSec = f.avgBytesPerSec;
  format.nBlockAlign = f.blockAlign;
  format.wBitsPerSample = f.bitsPerSample;
  m_bufferSize = f.bufferSize;
  m_sequence = 0;
  m_waveDone.Clear();
  HWAVEIN device = nullptr;
  if (waveInOpen(&device, m_settings.deviceId, &format,
                 reinterpret_cast<DWORD_PTR>(m_waveDone.GetHandle()), 0,
                 CALLBACK_EVENT | WAVE_FORMAT_DIRECT) != MMSYSERR_NOERROR) {
    return false;
  }
  m_device = device;
  if (!AddBuffers() || waveInStart(m_device) != MMSYSERR_NOERROR) {
    CloseDevice();
    return false;
  }
  m_timer.SetTimer(kServiceIntervalMs);
  m_recording = 1;
  return true;
}

bool SGR_SoundIn::AddBuffers() {
  m_oldest = 0;
  for (int i = 0; i < kSoundInBuffers; ++i) {
    Buffer& b = m_buffers[i];
    memset(&b, 0, sizeof b);
    b.header.lpData = reinterpret_cast<LPSTR>(new (std::nothrow) unsigned char[m_bufferSize]);
    if (!b.header.lpData) return false;
    b.header.dwBufferLength = m_bufferSize;
    if (waveInPrepareHeader(m_device, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
    b.prepared = true;
    if (waveInAddBuffer(m_device, &b.header, sizeof b.header) != MMSYSERR_NOERROR) return false;
  }
  return true;
}

void SGR_SoundIn::ServiceBuffers(bool requeue) {
  if (!m_device) return;
  for (int pass = 0; pass < kSoundInBuffers; ++pass) {
    Buffer& b = m_buffers[m_oldest];
    if (!b.prepared || !(b.header.dwFlags & WHDR_DONE)) break;
    const DWORD recorded = b.header.dwBytesRecorded;
    if (!requeue && recorded < b.header.dwBufferLength) break;  // the partial one at a stop
    if (recorded > 0 && recorded <= b.header.dwBufferLength) {
      SoundPacket p = {};
      p.kind = SOUND_KIND_DATA;
      p.data = AllocateCapturePayload(recorded);
      if (p.data) {
        memcpy(p.data, b.header.lpData, recorded);
        p.length = recorded;
        p.sequence = m_sequence;
        p.time = static_cast<uint32_t>(time(nullptr));
        PostPacket(p);
      }
      ++m_sequence;  // the number belongs to the buffer, also when its copy was lost
    }
    b.header.dwBytesRecorded = 0;
    b.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
    if (requeue && waveInAddBuffer(m_device, &b.header, sizeof b.header) != MMSYSERR_NOERROR) {
      // Looks done and empty, so the next pass offers it again.
      b.header.dwFlags |= WHDR_DONE;
      LogPrintf(0, 1, "waveInAddBuffer failed\n");
    }
    m_oldest = (m_oldest + 1) % kSoundInBuffers;
  }
}

bool SGR_SoundIn::CloseDevice() {
  if (!m_device) return false;
  const bool reset = waveInReset(m_device) == MMSYSERR_NOERROR;
  for (Buffer& b : m_buffers) {
    if (b.prepared) waveInUnprepareHeader(m_device, &b.header, sizeof b.header);
    delete[] reinterpret_cast<unsigned char*>(b.header.lpData);
    memset(&b, 0, sizeof b);
  }
  waveInClose(m_device);
  m_device = nullptr;
  return reset;
}

bool SGR_SoundIn::StopRecording() {
  YEnterC hold(m_lock);
  if (!m_device) return false;
  const bool wasRecording = m_recording != 0;
  m_recording = 0;
  m_timer.KillTimer();
  const bool stopped = waveInStop(m_device) == MMSYSERR_NOERROR;
  // Full buffers that the thread has not served yet still count; the partial one does not.
  if (wasRecording) ServiceBuffers(false);
  const bool reset = CloseDevice();
  return wasRecording && stopped && reset;
}

void SGR_SoundIn::PostPacket(const SoundPacket& packet) {
  YEnterC hold(m_lock);
  if (!m_packets.Push(packet)) {
    SoundPacket lost = packet;
    lost.Release();
  }
  Post();
}

bool SGR_SoundIn::PopPacket(SoundPacket* out) {
  YEnterC hold(m_lock);
  const bool popped = m_packets.Pop(out);
  if (m_packets.Count() == 0) Clear();
  return popped;
}
