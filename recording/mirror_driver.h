// The seam between the capture code and the mirror display driver. Everything the capture code
// sends or expects is built and checked above this interface (mirror_protocol.h); a backend only
// carries the calls: the real device, a software stand-in that speaks the same protocol, or a
// scripted one in the tests.
#pragma once

#include <cstdint>

// One entry of the display-device list (the fields of the platform's structure that are used).
struct MirrorDisplayDevice {
  char deviceName[32];
  char deviceString[128];
};

// The display mode as the attach step reads and changes it.
struct MirrorDisplayMode {
  char deviceName[32];
  uint32_t fields;
  uint32_t bitsPerPel;
  uint32_t pelsWidth;
  uint32_t pelsHeight;
  uint32_t displayFrequency;
};

class MirrorDriver {
public:
  virtual ~MirrorDriver() {}

  // Opens the device by path (read and write sharing, existing only); false when it does not open.
  virtual bool Open(const char* path) = 0;
  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;

  // One control call: true when it succeeded. *returned gets the bytes written to out, *error the
  // platform's last error (0 on success).
  virtual bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t* returned, uint32_t* error) = 0;

  // The display device with this index; false past the end of the list.
  virtual bool DisplayDevice(uint32_t index, MirrorDisplayDevice* out) = 0;
  // The current mode of the current display.
  virtual bool CurrentMode(MirrorDisplayMode* mode) = 0;
  // Changes the settings of the named display device; answers the platform's DISP_CHANGE_* code.
  virtual int32_t ChangeMode(const char* deviceName, const MirrorDisplayMode& mode, uint32_t flags) = 0;
  // Writes a REG_DWORD value under key\subkey of the local machine's hive (keys created when absent).
  virtual bool WriteAttachValue(const char* key, const char* subkey, const char* valueName,
                                uint32_t value) = 0;
};
