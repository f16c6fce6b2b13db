// The device backend: the mirror display driver's real calls.
#include <windows.h>

#include <cstring>
#include <new>

#include "mirror_protocol.h"
#include "mirror_select.h"
#include "win32_handles.h"

namespace {

// Both layouts cross into Windows as raw memory, so a packing setting that changed them stops the
// build here instead of shifting fields at run time.
static_assert(sizeof(DEVMODEA) == 156, "the mode structure the driver's attach step uses");
static_assert(sizeof(DISPLAY_DEVICEA) == 424, "the display device structure");

// Carries each call to Windows and keeps two things between calls: the device handle for Control,
// and the full mode that CurrentMode read, which ChangeMode builds on. CurrentMode therefore has
// to succeed before ChangeMode; the display and registry calls need no open device.
class DeviceMirror : public MirrorDriver {
public:
  bool Open(const char* path) override {
    m_device.Reset(CreateFileA(path, GENERIC_ALL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr));
    return m_device.Valid();
  }
  bool IsOpen() const override { return m_device.Valid(); }
  void Close() override { m_device.Reset(); }

  bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
               uint32_t* returned, uint32_t* error) override {
    DWORD got = 0;
    // The device is opened without overlapped mode, so this waits for the driver's answer. The
    // byte count is passed on after a failure too, because FetchChanges still parses the buffer
    // when the error is ERROR_MORE_DATA.
    const BOOL ok = DeviceIoControl(m_device.Get(), code, const_cast<void*>(in), inSize, out,
                                    outSize, &got, nullptr);
    *returned = got;
    *error = ok ? 0 : GetLastError();
    return ok != FALSE;
  }

  bool DisplayDevice(uint32_t index, MirrorDisplayDevice* out) override {
    DISPLAY_DEVICEA dd;
    memset(&dd, 0, sizeof dd);
    // Windows checks the structure by its size field, so it is set before the call.
    dd.cb = sizeof dd;
    if (!EnumDisplayDevicesA(nullptr, index, &dd, 0)) return false;
    memcpy(out->deviceName, dd.DeviceName, sizeof out->deviceName);
    memcpy(out->deviceString, dd.DeviceString, sizeof out->deviceString);
    return true;
  }

  bool CurrentMode(MirrorDisplayMode* mode) override {
    memset(&m_mode, 0, sizeof m_mode);
    m_mode.dmSize = sizeof m_mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &m_mode)) return false;
    memcpy(mode->deviceName, m_mode.dmDeviceName, sizeof mode->deviceName);
    mode->fields = m_mode.dmFields;
    mode->bitsPerPel = m_mode.dmBitsPerPel;
    mode->pelsWidth = m_mode.dmPelsWidth;
    mode->pelsHeight = m_mode.dmPelsHeight;
    mode->displayFrequency = m_mode.dmDisplayFrequency;
    return true;
  }

  // The mode read last, with the fields the caller changed.
  int32_t ChangeMode(const char* deviceName, const MirrorDisplayMode& mode, uint32_t flags) override {
    // Starting from the whole saved mode keeps the members that MirrorDisplayMode does not carry.
    // dmFields decides which members count: with kMirrorModeFields those are depth, width and
    // height, so the frequency is copied but not marked as set.
    DEVMODEA dm = m_mode;
    dm.dmSize = sizeof dm;
    memcpy(dm.dmDeviceName, mode.deviceName, sizeof dm.dmDeviceName);
    dm.dmFields = mode.fields;
    dm.dmBitsPerPel = mode.bitsPerPel;
    dm.dmPelsWidth = mode.pelsWidth;
    dm.dmPelsHeight = mode.pelsHeight;
    dm.dmDisplayFrequency = mode.displayFrequency;
    return ChangeDisplaySettingsExA(deviceName, &dm, nullptr, flags, nullptr);
  }

  bool WriteAttachValue(const char* key, const char* subkey, const char* valueName,
                        uint32_t value) override {
    HKEY driverKey = nullptr, deviceKey = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, key, &driverKey) != ERROR_SUCCESS) return false;
    // deviceKey is open only when this succeeds, so it is closed inside the branch below, while
    // driverKey is closed on both paths.
    bool ok = RegCreateKeyA(driverKey, subkey, &deviceKey) == ERROR_SUCCESS;
    if (ok) {
      const DWORD v = value;
      ok = RegSetValueExA(deviceKey, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v),
                          sizeof v) == ERROR_SUCCESS;
      RegCloseKey(deviceKey);
    }
    RegCloseKey(driverKey);
    return ok;
  }

private:
  brivo::ScopedHandle m_device;
  DEVMODEA m_mode = {};
};

// A machine without the driver: nothing opens, nothing attaches.
class NoMirror : public MirrorDriver {
public:
  bool Open(const char*) override { return false; }
  bool IsOpen() const override { return false; }
  void Close() override {}
  bool Control(uint32_t, const void*, uint32_t, void*, uint32_t, uint32_t* returned,
               uint32_t* error) override {
    *returned = 0;
    *error = ERROR_INVALID_HANDLE;
    return false;
  }
  bool DisplayDevice(uint32_t, MirrorDisplayDevice*) override { return false; }
  bool CurrentMode(MirrorDisplayMode*) override { return false; }
  int32_t ChangeMode(const char*, const MirrorDisplayMode&, uint32_t) override {
    return DISP_CHANGE_FAILED;
  }
  bool WriteAttachValue(const char*, const char*, const char*, uint32_t) override { return false; }
};

}  // namespace

MirrorDriver* CreateDeviceMirror() { return new (std::nothrow) DeviceMirror; }

// The caller gets a backend that is not open yet, whichever branch chose it, and calls Open
// itself.
MirrorDriver* CreateMirrorDriver() {
  char choice[16] = "";
  const DWORD n = GetEnvironmentVariableA("BRIVO_MIRROR", choice, sizeof choice);
  // When the value does not fit, the call answers the size it needs and the buffer's content is
  // not defined. Clearing it makes a value of 16 or more characters count as unset.
  if (n >= sizeof choice) choice[0] = '\0';
  // A forced device is returned without a trial, so a machine lacking the driver shows it later,
  // when Open fails.
  if (strcmp(choice, "device") == 0) return CreateDeviceMirror();
  if (strcmp(choice, "none") == 0) return new (std::nothrow) NoMirror;
  // Unset and unknown values both come here and try the device first.
  if (strcmp(choice, "software") != 0) {
    MirrorDriver* device = CreateDeviceMirror();
    // The open is just a trial; closing again leaves the device free for the caller's own Open.
    if (device && device->Open(kMirrorDevicePath)) {
      device->Close();
      return device;
    }
    delete device;
  }
  ScreenSource* source = CreateDesktopScreenSource();
  if (!source) return nullptr;
  MirrorDriver* mirror = new (std::nothrow) SoftwareMirror(source);
  // The mirror was given the source, so the source is freed here only when there is no mirror to
  // hold it.
  if (!mirror) delete source;
  return mirror;
}
