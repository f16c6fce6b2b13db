#include "software_mirror.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "mirror_protocol.h"
#include "ythread.h"

namespace {

// The longest event name accepted from SET_EVENT; the protocol's own is 35 characters.
const uint32_t kMaxEventName = 200;

const char kSoftwareMirrorDeviceName[] = "\\\\.\\DISPLAYV1";

void PutLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

// Runs Tick once per interval, counted from the start so that frames keep their rate.
class SoftwareMirror::Ticker : public YThreadClass {
public:
  Ticker(SoftwareMirror* owner, unsigned intervalMs) : m_owner(owner), m_intervalMs(intervalMs) {}
  void Action() override {
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    for (;;) {
      next += std::chrono::milliseconds(m_intervalMs);
      const long long wait =
          std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      if (wait < 0) next = Clock::now();  // fell behind: do not catch up with a burst
      if (m_stop.Wait(wait > 0 ? static_cast<unsigned>(wait) : 0) != SEM_TIMEOUT) return;
      m_owner->Tick();
    }
  }
  int Stop() override {
    m_stop.Post();
    return Join(sys::kInfinite) ? 1 : 0;
  }

private:
  SoftwareMirror* m_owner;
  unsigned m_intervalMs;
  YEventC m_stop;
};

SoftwareMirror::SoftwareMirror(ScreenSource* source, unsigned intervalMs)
    : m_source(source), m_intervalMs(intervalMs) {}

SoftwareMirror::~SoftwareMirror() { StopTicker(); }

void SoftwareMirror::StartTicker() {
  if (m_intervalMs == 0 || m_ticker) return;
  m_ticker.reset(new (std::nothrow) Ticker(this, m_intervalMs));
  if (m_ticker && !m_ticker->Start()) m_ticker.reset();
}

void SoftwareMirror::StopTicker() {
  // Never under m_lock: the ticker takes it.
  std::unique_ptr<Ticker> ticker;
  {
    YEnterC hold(m_lock);
    ticker.swap(m_ticker);
  }
  if (ticker) ticker->Stop();
}

void SoftwareMirror::Tick() {
  int width = 0, height = 0;
  m_rects.clear();
  const bool grabbed = m_source && m_source->Grab(&m_current, &width, &height);
  if (grabbed) {
    if (!m_previous.empty() && (width != m_prevWidth || height != m_prevHeight)) {
      m_rects.push_back(ScreenRect{0, 0, width, height});
    } else if (!m_previous.empty()) {
      DiffScreens(m_previous.data(), m_current.data(), width, height, width, &m_rects);
    }
    m_previous.swap(m_current);
    m_prevWidth = width;
    m_prevHeight = height;
  }
  YEnterC hold(m_lock);
  if (!m_enabled) return;
  m_pending.AddFrame(++m_frame, m_rects, m_prevWidth, m_prevHeight);
  // Posted under the lock, so that a fetch that empties the list always leaves it reset.
  if (m_event) m_event->Post();
}

size_t SoftwareMirror::PendingCount() {
  YEnterC hold(m_lock);
  return m_pending.Count();
}

bool SoftwareMirror::Open(const char*) {
  YEnterC hold(m_lock);
  m_open = true;
  return true;
}

bool SoftwareMirror::IsOpen() const { return m_open; }

void SoftwareMirror::Close() {
  StopTicker();
  YEnterC hold(m_lock);
  m_open = false;
  m_enabled = false;
}

bool SoftwareMirror::OneByte(void* out, uint32_t outSize, uint32_t* returned, uint32_t* error,
                             unsigned char value) {
  if (outSize < 1 || !out) {
    *error = MIRROR_ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  *static_cast<unsigned char*>(out) = value;
  *returned = 1;
  return true;
}

bool SoftwareMirror::Control(uint32_t code, const void* in, uint32_t inSize, void* out,
                             uint32_t outSize, uint32_t* returned, uint32_t* error) {
  *returned = 0;
  *error = 0;
  if (!m_open) {
    *error = MIRROR_ERROR_NOT_READY;
    return false;
  }
  switch (code) {
    case IOCTL_MIRROR_SET_EVENT: {
      if (!in || inSize == 0 || inSize > kMaxEventName) {
        *error = MIRROR_ERROR_INSUFFICIENT_BUFFER;
        return false;
      }
      char name[kMaxEventName + 16];
      const int n = snprintf(name, sizeof name, "Global\\%.*s", static_cast<int>(inSize),
                             static_cast<const char*>(in));
      if (n <= 0) return false;
      YEventC* event = new (std::nothrow) YEventC(name);
      if (!event) return false;
      YEnterC hold(m_lock);
      m_event.reset(event);
      if (m_pending.Count()) m_event->Post();
      return OneByte(out, outSize, returned, error, 1);
    }
    case IOCTL_MIRROR_ENABLE: {
      {
        YEnterC hold(m_lock);
        if (!m_enabled) {
          m_enabled = true;
          m_frame = 0;
          m_pending.Clear();
        }
      }
      StartTicker();
      return OneByte(out, outSize, returned, error, 1);
    }
    case IOCTL_MIRROR_STOP: {
      StopTicker();
      YEnterC hold(m_lock);
      m_enabled = false;
      m_pending.Clear();
      if (m_event) m_event->Clear();
      return OneByte(out, outSize, returned, error, 1);
    }
    case IOCTL_MIRROR_QUERY: {
      YEnterC hold(m_lock);
      return OneByte(out, outSize, returned, error, m_enabled && m_event ? 1 : 0);
    }
    case IOCTL_MIRROR_GET_CHANGE_COUNT: {
      if (outSize < 4 || !out) {
        *error = MIRROR_ERROR_INSUFFICIENT_BUFFER;
        return false;
      }
      YEnterC hold(m_lock);
      PutLE32(static_cast<unsigned char*>(out), static_cast<uint32_t>(m_pending.Count()));
      *returned = 4;
      return true;
    }
    case IOCTL_MIRROR_GET_CHANGES:
      return FetchLocked(in, inSize, out, outSize, returned, error);
    default:
      *error = MIRROR_ERROR_INVALID_FUNCTION;
      return false;
  }
}

bool SoftwareMirror::FetchLocked(const void* in, uint32_t inSize, void* out, uint32_t outSize,
                                 uint32_t* returned, uint32_t* error) {
  if (!in || inSize < 4 || !out || outSize < 2) {
    *error = MIRROR_ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  const unsigned char* max = static_cast<const unsigned char*>(in);
  size_t room = static_cast<uint32_t>(max[0]) | static_cast<uint32_t>(max[1]) << 8 |
                static_cast<uint32_t>(max[2]) << 16 | static_cast<uint32_t>(max[3]) << 24;
  if (room > (outSize - 2) / kMirrorRecordSize) room = (outSize - 2) / kMirrorRecordSize;
  if (room > kMirrorMaxRecords) room = kMirrorMaxRecords;
  MirrorChangeRecord records[kMirrorMaxRecords];
  YEnterC hold(m_lock);
  const size_t n = m_pending.Take(room, records);
  *returned = static_cast<uint32_t>(EncodeChangeList(records, n, static_cast<unsigned char*>(out)));
  if (m_pending.Count()) {
    *error = MIRROR_ERROR_MORE_DATA;
    return false;
  }
  if (m_event) m_event->Clear();
  return true;
}

bool SoftwareMirror::DisplayDevice(uint32_t index, MirrorDisplayDevice* out) {
  if (index != 0) return false;
  memset(out, 0, sizeof *out);
  strcpy(out->deviceName, kSoftwareMirrorDeviceName);
  strcpy(out->deviceString, kMirrorDeviceString);
  return true;
}

bool SoftwareMirror::CurrentMode(MirrorDisplayMode* mode) {
  int width = 0, height = 0;
  if (m_source) m_source->Size(&width, &height);
  memset(mode, 0, sizeof *mode);
  mode->fields = kMirrorModeFields;
  mode->bitsPerPel = 32;
  mode->pelsWidth = static_cast<uint32_t>(width);
  mode->pelsHeight = static_cast<uint32_t>(height);
  return true;
}

int32_t SoftwareMirror::ChangeMode(const char*, const MirrorDisplayMode&, uint32_t) {
  return kMirrorDispChangeSuccessful;
}

bool SoftwareMirror::WriteAttachValue(const char*, const char*, const char*, uint32_t) { return true; }
