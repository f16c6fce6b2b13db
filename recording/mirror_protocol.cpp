/*
 * Turns the capture code's requests into control calls to the mirror driver and decodes the change
 * lists that come back. A caller opens the device, runs Connect, then calls FetchChanges as
 * changes arrive and Stop before closing; without an open device these calls fail at once. Attach
 * stands apart: it needs a driver object but no open device, since it works through the registry
 * and the display settings. Numbers in the buffers are put together byte by byte, so neither
 * structure padding nor the machine's byte order matters.
 */
#include "mirror_protocol.h"

#include <cstring>
#include <new>

const char kMirrorDevicePath[] = "\\\\.\\YorvaneVideoMirror";
const char kMirrorEventName[] = "7411__TZOR_YFBDZDGIMEZQ_FSACP__0795";
const char kMirrorGlobalEventFormat[] = "Global\\%s";
const char kMirrorDeviceString[] = "Yorvane GDI Mirror Driver";
const char kMirrorModeDeviceName[] = "ygdimirror";
const char kMirrorAttachKey[] =
    "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current\\System\\CurrentControlSet\\Services\\ygdimirror";
const char kMirrorAttachSubkey[] = "DEVICE0";
const char kMirrorAttachValue[] = "Attach.ToDesktop";

namespace {

// Bytes 2C 01 00 00 give 300. Each byte is widened before its shift, since a top byte of 80 hex or
// more would not fit a signed int when shifted by 24.
uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

size_t ParseChangeList(const unsigned char* list, size_t bytes, MirrorChangeRecord* out) {
  // Shorter input has no whole count, and bytes - 2 below would wrap round to a huge value.
  if (bytes < 2) return 0;
  if (bytes > kMirrorChangeBufferSize) bytes = kMirrorChangeBufferSize;
  size_t n = static_cast<size_t>(list[0]) | static_cast<size_t>(list[1]) << 8;
  if (n > kMirrorMaxRecords) n = kMirrorMaxRecords;
  // Only whole records count: 100 bytes with a count of 5 give (100 - 2) / 30 = 3 records.
  const size_t fits = (bytes - 2) / kMirrorRecordSize;
  if (n > fits) n = fits;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* r = list + 2 + i * kMirrorRecordSize;
    out[i].kind = r[0];
    out[i].operation = r[1];
    // Coordinates may be negative: FF FF FF FF reads as -1.
    out[i].left = static_cast<int32_t>(ReadU32(r + 2));
    out[i].top = static_cast<int32_t>(ReadU32(r + 6));
    out[i].right = static_cast<int32_t>(ReadU32(r + 10));
    out[i].bottom = static_cast<int32_t>(ReadU32(r + 14));
    out[i].frameNumber = ReadU32(r + 18);
    out[i].secondNumber = ReadU32(r + 22);
  }
  return n;
}

void EncodeChangeRecord(const MirrorChangeRecord& record, unsigned char* out) {
  out[0] = record.kind;
  out[1] = record.operation;
  WriteU32(out + 2, static_cast<uint32_t>(record.left));
  WriteU32(out + 6, static_cast<uint32_t>(record.top));
  WriteU32(out + 10, static_cast<uint32_t>(record.right));
  WriteU32(out + 14, static_cast<uint32_t>(record.bottom));
  WriteU32(out + 18, record.frameNumber);
  WriteU32(out + 22, record.secondNumber);
  WriteU32(out + 26, 0);
}

// n is not clamped here. 256 records give 2 + 256 * 30 = 7682 bytes, exactly a full change buffer.
size_t EncodeChangeList(const MirrorChangeRecord* records, size_t n, unsigned char* out) {
  out[0] = static_cast<unsigned char>(n);
  out[1] = static_cast<unsigned char>(n >> 8);
  for (size_t i = 0; i < n; ++i) EncodeChangeRecord(records[i], out + 2 + i * kMirrorRecordSize);
  return 2 + n * kMirrorRecordSize;
}

// A failed allocation leaves m_buffer null; HasBuffer reports it and FetchChanges then answers 0.
MirrorClient::MirrorClient(MirrorDriver* driver)
    : m_driver(driver), m_buffer(new (std::nothrow) unsigned char[kMirrorChangeBufferSize]) {}

MirrorClient::~MirrorClient() { delete[] m_buffer; }

bool MirrorClient::OpenDevice() { return m_driver && m_driver->Open(kMirrorDevicePath); }

bool MirrorClient::IsOpen() const { return m_driver && m_driver->IsOpen(); }

void MirrorClient::CloseDevice() {
  if (m_driver) m_driver->Close();
}

// The one-byte answers: SET_EVENT, ENABLE and QUERY need exactly one byte of value 1; STOP only
// a non-zero byte.
bool MirrorClient::ByteAnswer(uint32_t code, const void* in, uint32_t inSize, bool exactOne) {
  // Starting at 0 means that a call which succeeds without writing a byte is not taken for a yes.
  // An answer of 5 passes for STOP but not for ENABLE. m_driver is used unchecked, so callers test
  // IsOpen first.
  unsigned char answer = 0;
  uint32_t returned = 0, error = 0;
  if (!m_driver->Control(code, in, inSize, &answer, 1, &returned, &error)) return false;
  if (exactOne) return returned == 1 && answer == 1;
  return returned >= 1 && answer != 0;
}

bool MirrorClient::Connect() {
  if (!IsOpen()) return false;
  const uint32_t nameLength = static_cast<uint32_t>(strlen(kMirrorEventName));
  // The order matters and the chain stops at the first refusal: ENABLE is not sent unless the
  // driver took the event name.
  return ByteAnswer(IOCTL_MIRROR_SET_EVENT, kMirrorEventName, nameLength, true) &&
         ByteAnswer(IOCTL_MIRROR_ENABLE, nullptr, 0, true) &&
         ByteAnswer(IOCTL_MIRROR_QUERY, nullptr, 0, true);
}

bool MirrorClient::Stop() {
  if (!IsOpen()) return false;
  return ByteAnswer(IOCTL_MIRROR_STOP, nullptr, 0, false);
}

size_t MirrorClient::FetchChanges(MirrorChangeRecord* records) {
  if (!IsOpen() || !m_buffer) return 0;
  unsigned char count[4] = {0, 0, 0, 0};
  uint32_t returned = 0, error = 0;
  // The count serves just to skip the fetch when nothing waits; how many records are read comes
  // from the list itself.
  if (!m_driver->Control(IOCTL_MIRROR_GET_CHANGE_COUNT, nullptr, 0, count, 4, &returned, &error) ||
      returned != 4 || ReadU32(count) == 0) {
    return 0;
  }
  unsigned char maxRecords[4];
  WriteU32(maxRecords, kMirrorMaxRecords);
  returned = 0;
  error = 0;
  if (!m_driver->Control(IOCTL_MIRROR_GET_CHANGES, maxRecords, 4, m_buffer,
                         static_cast<uint32_t>(kMirrorChangeBufferSize), &returned, &error)) {
    // With this error the buffer still holds the records that fitted, so they are parsed like a
    // full answer.
    if (error != MIRROR_ERROR_MORE_DATA) return 0;
    // The rest stays with the driver for the next notification; the count is asked again and
    // its answer not used.
    uint32_t again = 0, againError = 0;
    // The separate variables keep returned at the size of the list in m_buffer, which the parse
    // below uses as its limit.
    m_driver->Control(IOCTL_MIRROR_GET_CHANGE_COUNT, nullptr, 0, count, 4, &again, &againError);
  }
  return ParseChangeList(m_buffer, returned, records);
}

// Attaching and detaching differ only in the value written; both then apply the same mode. If that
// step fails, the written value stays.
bool MirrorClient::Attach(bool attach) {
  if (!m_driver) return false;
  if (!m_driver->WriteAttachValue(kMirrorAttachKey, kMirrorAttachSubkey, kMirrorAttachValue,
                                  attach ? 1 : 0)) {
    return false;
  }
  return ApplyMirror();
}

bool MirrorClient::ApplyMirror() {
  MirrorDisplayMode mode;
  memset(&mode, 0, sizeof mode);
  if (!m_driver->CurrentMode(&mode)) return false;
  mode.fields = kMirrorModeFields;

  MirrorDisplayDevice device;
  bool found = false;
  // The loop ends at the first match, so device still holds the matching entry afterwards, or at
  // the end of the list.
  for (uint32_t i = 0; !found; ++i) {
    memset(&device, 0, sizeof device);
    if (!m_driver->DisplayDevice(i, &device)) break;
    // The backend copies raw arrays, so both strings are ended here before strcmp and ChangeMode
    // read them.
    device.deviceString[sizeof device.deviceString - 1] = '\0';
    device.deviceName[sizeof device.deviceName - 1] = '\0';
    found = strcmp(device.deviceString, kMirrorDeviceString) == 0;
  }
  if (!found) return false;

  memset(mode.deviceName, 0, sizeof mode.deviceName);
  strcpy(mode.deviceName, kMirrorModeDeviceName);
  // The first call also stores the mode in the registry, the second applies it with no flags. Any
  // answer but 0 counts as failure, even one that asks for a restart.
  if (m_driver->ChangeMode(device.deviceName, mode, kMirrorCdsUpdateRegistry) !=
      kMirrorDispChangeSuccessful) {
    return false;
  }
  return m_driver->ChangeMode(device.deviceName, mode, 0) == kMirrorDispChangeSuccessful;
}
