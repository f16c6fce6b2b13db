// One grab as the capture makes it: the plan's source rectangle of a device context copied and,
// when the plan scales, averaged down to its part of the picture (ScalePart), as a bottom-up
// 24-bit picture, made grey on request. The capture grabs from the screen; tests and benchmarks
// grab from a picture of their own through the same steps. Win32 build only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "capture_math.h"

// A payload from AllocateCapturePayload of DibImageSize(plan.width, plan.height) bytes, or null
// when a step failed.
unsigned char* GrabPicture(HDC source, const GrabPlan& plan, bool grey, uint32_t* length);
