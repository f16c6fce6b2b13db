// Which mirror backend the capture code talks to (Win32 build). BRIVO_MIRROR = device, software
// or none forces one; unset, the real device is tried first and the software mirror stands in
// when it does not open.
#pragma once

#include "mirror_driver.h"
#include "software_mirror.h"

// A new backend, owned by the caller; null only when memory is short.
MirrorDriver* CreateMirrorDriver();

// The real driver's device through DeviceIoControl, the display settings and the registry.
MirrorDriver* CreateDeviceMirror();

// The desktop through GDI, for the software mirror.
ScreenSource* CreateDesktopScreenSource();
