/*
 * Stands in for the mirror driver: tests queue change lists, and the capture fetches them through
 * control codes. The reader names an event with IOCTL_MIRROR_SET_EVENT, asks for the size of the
 * front list and then fetches that list, which removes it. The event is posted while lists wait
 * and cleared when none do, so whatever alters the queue must signal afterwards. One mutex guards
 * the queue, the log and the scripted answers, because test and capture use the object from
 * different threads.
 */
#include "scripted_mirror.h"

#include <cstring>

#include "ysync.h"

MirrorChangeRecord Change(uint8_t op, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t frame,
                          uint32_t second, uint8_t kind) {
  MirrorChangeRecord c;
  c.kind = kind;
  c.operation = op;
  c.left = l;
  c.top = t;
  c.right = r;
  c.bottom = b;
  c.frameNumber = frame;
  c.secondNumber = second;
  return c;
}

ScriptedMirror::ScriptedMirror() {}

ScriptedMirror::~ScriptedMirror() {}

// The caller must already hold m_lock. Input bytes are copied, so the log stays valid after the
// caller's buffer is gone.
void ScriptedMirror::Log(const std::string& what, uint32_t code, const void* in, size_t inSize,
                         uint32_t outSize) {
  ScriptedCall call;
  call.what = what;
  call.code = code;
  if (in && inSize) {
    const unsigned char* p = static_cast<const unsigned char*>(in);
    call.in.assign(p, p + inSize);
  }
  call.outSize = outSize;
  m_calls.push_back(call);
}

// Expects m_lock to be held; taking the mutex again here would deadlock. Before an event has been
// named there is nothing to signal, and lists queued by then are announced when the name arrives.
void ScriptedMirror::SignalLocked() {
  if (!m_event) return;
  if (m_lists.empty()) {
    m_event->Clear();
  } else {
    m_event->Post();
  }
}

// A scripted answer takes the place of the built-in behaviour for its code, side effects included:
// with IOCTL_MIRROR_GET_CHANGES scripted, queued lists stay where they are.
void ScriptedMirror::SetAnswer(uint32_t code, const ScriptedAnswer& answer) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_answers[code] = answer;
}

void ScriptedMirror::AddChanges(const std::vector<MirrorChangeRecord>& records, uint32_t error) {
  // Two bytes precede the records, so an empty list is still two bytes long.
  std::vector<unsigned char> bytes(2 + records.size() * kMirrorRecordSize);
  EncodeChangeList(records.data(), records.size(), bytes.data());
  AddRawList(bytes, static_cast<uint32_t>(records.size()), error);
}

// The count is kept apart from the bytes, which lets a test announce a number that the data does
// not bear out.
void ScriptedMirror::AddRawList(const std::vector<unsigned char>& bytes, uint32_t count,
                                uint32_t error) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_lists.push_back(List{bytes, count, error});
  SignalLocked();
}

std::vector<ScriptedCall> ScriptedMirror::Calls() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_calls;
}

std::vector<ScriptedCall> ScriptedMirror::ControlCalls() {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<ScriptedCall> out;
  for (const ScriptedCall& c : m_calls) {
    if (c.what == "control") out.push_back(c);
  }
  return out;
}

size_t ScriptedMirror::PendingLists() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_lists.size();
}

bool ScriptedMirror::Open(const char* path) {
  std::lock_guard<std::mutex> hold(m_lock);
  Log("open", 0, path, strlen(path), 0);
  m_open = openSucceeds;
  return m_open;
}

bool ScriptedMirror::IsOpen() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_open;
}

void ScriptedMirror::Close() {
  std::lock_guard<std::mutex> hold(m_lock);
  Log("close", 0, nullptr, 0, 0);
  m_open = false;
}

bool ScriptedMirror::Control(uint32_t code, const void* in, uint32_t inSize, void* out,
                             uint32_t outSize, uint32_t* returned, uint32_t* error) {
  std::lock_guard<std::mutex> hold(m_lock);
  Log("control", code, in, inSize, outSize);
  *returned = 0;
  *error = 0;
  auto scripted = m_answers.find(code);
  if (scripted != m_answers.end()) {
    const ScriptedAnswer& a = scripted->second;
    // The copy is cut to the caller's buffer. A negative a.returned reports the bytes really
    // copied, and any other value is reported as it is, even if it differs from that number.
    const size_t n = a.out.size() < outSize ? a.out.size() : outSize;
    if (n) memcpy(out, a.out.data(), n);
    *returned = a.returned < 0 ? static_cast<uint32_t>(n) : static_cast<uint32_t>(a.returned);
    *error = a.error;
    return a.ok;
  }
  unsigned char* bytes = static_cast<unsigned char*>(out);
  switch (code) {
    case IOCTL_MIRROR_SET_EVENT: {
      // The length comes from inSize, so the name needs no terminator.
      std::string name(static_cast<const char*>(in), inSize);
      char global[128];
      snprintf(global, sizeof global, kMirrorGlobalEventFormat, name.c_str());
      m_event.reset(new YEventC(global));
      // Lists added before the event existed would otherwise go unannounced.
      SignalLocked();
      bytes[0] = 1;
      *returned = 1;
      return true;
    }
    case IOCTL_MIRROR_ENABLE:
    case IOCTL_MIRROR_STOP:
    case IOCTL_MIRROR_QUERY:
      bytes[0] = 1;
      *returned = 1;
      return true;
    case IOCTL_MIRROR_GET_CHANGE_COUNT: {
      // Only looks at the front list. A list with records stays queued until
      // IOCTL_MIRROR_GET_CHANGES takes it.
      const uint32_t n = m_lists.empty() ? 0 : m_lists.front().count;
      if (!m_lists.empty() && n == 0) {
        // An empty list is used up by the count that says so: nothing more will be fetched.
        m_lists.pop_front();
        SignalLocked();
      }
      memcpy(bytes, &n, 4);  // the tests run on little-endian machines only
      *returned = 4;
      return true;
    }
    case IOCTL_MIRROR_GET_CHANGES: {
      if (m_lists.empty()) {
        // With nothing queued the fetch still succeeds and returns an empty list, two zero bytes.
        bytes[0] = bytes[1] = 0;
        *returned = 2;
        return true;
      }
      List list = m_lists.front();
      // The list is gone whatever the outcome, so an error is reported once and the next fetch
      // gets the following list. Bytes beyond outSize are lost with it.
      m_lists.pop_front();
      const size_t n = list.bytes.size() < outSize ? list.bytes.size() : outSize;
      memcpy(bytes, list.bytes.data(), n);
      *returned = static_cast<uint32_t>(n);
      *error = list.error;
      SignalLocked();
      return list.error == 0;
    }
    default:
      *error = MIRROR_ERROR_INVALID_FUNCTION;
      return false;
  }
}

bool ScriptedMirror::DisplayDevice(uint32_t index, MirrorDisplayDevice* out) {
  std::lock_guard<std::mutex> hold(m_lock);
  Log("device", index, nullptr, 0, 0);
  // An index past the end is logged too, then refused, which tells an enumerating caller to stop.
  if (index >= devices.size()) return false;
  *out = devices[index];
  return true;
}

bool ScriptedMirror::CurrentMode(MirrorDisplayMode* out) {
  std::lock_guard<std::mutex> hold(m_lock);
  Log("mode", 0, nullptr, 0, 0);
  if (!modeSucceeds) return false;
  *out = mode;
  return true;
}

int32_t ScriptedMirror::ChangeMode(const char* deviceName, const MirrorDisplayMode& m,
                                   uint32_t flags) {
  std::lock_guard<std::mutex> hold(m_lock);
  Log("change", flags, deviceName, strlen(deviceName), 0);
  changedDevices.push_back(deviceName);
  changedModes.push_back(m);
  // Answers are used up in call order, and calls beyond the script get 0, the Windows code for
  // success. With one scripted answer of -1, the first call returns -1 and the second 0.
  const size_t i = m_changeCalls++;
  return i < changeAnswers.size() ? changeAnswers[i] : 0;
}

bool ScriptedMirror::WriteAttachValue(const char* key, const char* subkey, const char* valueName,
                                      uint32_t value) {
  std::lock_guard<std::mutex> hold(m_lock);
  Log("attach", value, valueName, strlen(valueName), 0);
  // Holds the latest write only; the log keeps the value and its name for each call.
  attachPath = {key, subkey, valueName};
  return attachSucceeds;
}
