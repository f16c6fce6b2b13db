#include "capture_math.h"

bool KeyFrameCounter::OnFrameMarker(int interval) {
  if (m_counter <= 0) {
    m_counter = interval;
    return true;
  }
  --m_counter;
  return false;
}

int64_t ScaleByPercent(int64_t v, int percent) { return v * percent * 10 / 1000; }

namespace {

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

GrabPlan PlanGrab(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t targetWidth,
                  int32_t targetHeight, bool scaling, int percent) {
  GrabPlan plan = {};
  int64_t l = left, t = top;
  int64_t w = static_cast<int64_t>(right) - left;
  int64_t h = static_cast<int64_t>(bottom) - top;
  if (w == 0) {
    l = 0;
    t = 0;
    w = targetWidth;
    h = targetHeight;
  }
  if (w < 0 || h <= 0 || !FitsInt32(w) || !FitsInt32(h)) return plan;
  plan.srcLeft = static_cast<int32_t>(l);
  plan.srcTop = static_cast<int32_t>(t);
  plan.srcWidth = static_cast<int32_t>(w);
  plan.srcHeight = static_cast<int32_t>(h);
  if (scaling) {
    w = ScaleByPercent(w, percent);
    h = ScaleByPercent(h, percent);
    l = ScaleByPercent(l, percent);
    t = ScaleByPercent(t, percent);
  }
  if (w <= 0 || h <= 0 || !FitsInt32(w) || !FitsInt32(h)) return plan;
  if (!FitsInt32(l + w) || !FitsInt32(t + h) || DibImageSize(static_cast<int32_t>(w), static_cast<int32_t>(h)) == 0) {
    return plan;
  }
  plan.width = static_cast<int32_t>(w);
  plan.height = static_cast<int32_t>(h);
  plan.left = static_cast<int32_t>(l);
  plan.top = static_cast<int32_t>(t);
  plan.right = static_cast<int32_t>(l + w);
  plan.bottom = static_cast<int32_t>(t + h);
  plan.ok = true;
  return plan;
}

uint32_t DibStride(int32_t width) {
  if (width <= 0 || width > (INT32_MAX - 3) / 3) return 0;
  return (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
}

uint32_t DibImageSize(int32_t width, int32_t height) {
  const uint64_t stride = DibStride(width);
  if (stride == 0 || height <= 0) return 0;
  const uint64_t size = stride * static_cast<uint64_t>(height);
  // Lengths travel in 32-bit words and GDI pictures stay far below this.
  if (size > 0x7FFFFFFF) return 0;
  return static_cast<uint32_t>(size);
}

void GreyPicture(unsigned char* bits, int32_t width, int32_t height) {
  const uint32_t stride = DibStride(width);
  if (stride == 0 || height <= 0) return;
  for (int32_t y = 0; y < height; ++y) {
    unsigned char* p = bits + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x, p += 3) {
      const unsigned char m = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
      p[0] = p[1] = p[2] = m;
    }
  }
}

const uint16_t kCursorShapeResource[kCursorShapeCount] = {
    32512,  // IDC_ARROW
    32650,  // IDC_APPSTARTING
    32515,  // IDC_CROSS
    32649,  // IDC_HAND
    32651,  // IDC_HELP
    32513,  // IDC_IBEAM
    32641,  // IDC_ICON
    32648,  // IDC_NO
    32640,  // IDC_SIZE
    32646,  // IDC_SIZEALL
    32643,  // IDC_SIZENESW
    32645,  // IDC_SIZENS
    32642,  // IDC_SIZENWSE
    32644,  // IDC_SIZEWE
    32516,  // IDC_UPARROW
    32514,  // IDC_WAIT
};

int CursorShapeFor(const uintptr_t table[kCursorShapeCount], uintptr_t cursor) {
  for (int i = 0; i < kCursorShapeCount; ++i) {
    if (table[i] != 0 && table[i] == cursor) return i;
  }
  return 0;
}
