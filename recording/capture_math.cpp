#include "capture_math.h"

// The interval is read just when a key frame comes, so a new value takes effect after the current
// countdown. With 0 or less, the next marker brings a key frame again.
bool KeyFrameCounter::OnFrameMarker(int interval) {
  if (m_counter <= 0) {
    m_counter = interval;
    return true;
  }
  --m_counter;
  return false;
}

int64_t ScaleByPercent(int64_t v, int percent) { return v * percent * 10 / 1000; }

int32_t ScaleCursorCoordinate(int32_t v, int32_t extent, int percent) {
  const int64_t plain = ScaleByPercent(v, percent);
  const int64_t scaled = ScaleByPercent(extent, percent);
  // Points outside the target and pictures without pixels are dealt with before ScaledSpan is
  // asked.
  if (v < 0 || v >= extent || scaled <= 0) return static_cast<int32_t>(plain);
  int64_t first, end;
  ScaledSpan(v, int64_t(v) + 1, extent, scaled, &first, &end);
  // With an extent of 3 at 50 % the picture is 1 pixel wide, yet v = 2 gives a plain product of 1,
  // one past its edge; end - 1 brings it back.
  return static_cast<int32_t>(plain < end - 1 ? plain : end - 1);
}

namespace {

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Checks everything before it writes, so a plan that fails here keeps ok == false. The callers
// ignore the answer and return the plan.
bool Fill(GrabPlan* plan, int64_t left, int64_t top, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || !FitsInt32(width) || !FitsInt32(height)) return false;
  if (!FitsInt32(left) || !FitsInt32(top) || !FitsInt32(left + width) || !FitsInt32(top + height)) return false;
  if (DibImageSize(static_cast<int32_t>(width), static_cast<int32_t>(height)) == 0) return false;
  plan->width = static_cast<int32_t>(width);
  plan->height = static_cast<int32_t>(height);
  plan->left = static_cast<int32_t>(left);
  plan->top = static_cast<int32_t>(top);
  plan->right = static_cast<int32_t>(left + width);
  plan->bottom = static_cast<int32_t>(top + height);
  plan->ok = true;
  return true;
}

}  // namespace

GrabPlan PlanGrab(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t targetWidth,
                  int32_t targetHeight, bool scaling, int percent) {
  GrabPlan plan = {};
  const int64_t tw = targetWidth, th = targetHeight;
  int64_t l = left, t = top, r = right, b = bottom;
  if (r - l == 0) {
    l = 0;
    t = 0;
    r = tw;
    b = th;
  }
  const int64_t w = r - l, h = b - t;
  if (w < 0 || h <= 0 || !FitsInt32(w) || !FitsInt32(h)) return plan;
  if (tw <= 0 || th <= 0) return plan;
  const int64_t sw = ScaleByPercent(tw, percent), sh = ScaleByPercent(th, percent);
  if (scaling && (sw <= 0 || sh <= 0 || !FitsInt32(sw) || !FitsInt32(sh))) return plan;
  l = l < 0 ? 0 : l;
  t = t < 0 ? 0 : t;
  r = r > tw ? tw : r;
  b = b > th ? th : b;
  if (r <= l || b <= t) {
    plan.outside = true;
    return plan;
  }
  if (!scaling) {
    plan.srcLeft = static_cast<int32_t>(l);
    plan.srcTop = static_cast<int32_t>(t);
    plan.srcWidth = static_cast<int32_t>(r - l);
    plan.srcHeight = static_cast<int32_t>(b - t);
    Fill(&plan, l, t, r - l, b - t);
    return plan;
  }
  // A rectangle scaled by itself rounds its edges apart from its neighbours' and averages other
  // pixels than the key frame does: its part of the picture comes from the whole-target mapping.
  int64_t dl, dr, dt, db, sl, sr, st, sb;
  ScaledSpan(l, r, tw, sw, &dl, &dr);
  ScaledSpan(t, b, th, sh, &dt, &db);
  SourceSpan(dl, dr, tw, sw, &sl, &sr);
  SourceSpan(dt, db, th, sh, &st, &sb);
  plan.scaled = true;
  plan.srcLeft = static_cast<int32_t>(sl);
  plan.srcTop = static_cast<int32_t>(st);
  plan.srcWidth = static_cast<int32_t>(sr - sl);
  plan.srcHeight = static_cast<int32_t>(sb - st);
  plan.mapping = ScaleMapping{static_cast<int32_t>(tw), static_cast<int32_t>(th), static_cast<int32_t>(sw),
                              static_cast<int32_t>(sh)};
  Fill(&plan, dl, dt, dr - dl, db - dt);
  return plan;
}

uint32_t DibStride(int32_t width) {
  if (width <= 0 || width > (INT32_MAX - 3) / 3) return 0;
  // Rounds up to a multiple of 4: width 5 gives 18 & ~3 = 16 for its 15 bytes. The limit above
  // keeps width * 3 + 3 within 32 bits.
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

// The position is the shape id that CursorShapeFor returns, so reordering entries changes the
// meaning of the ids.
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
  // An unknown cursor gets the same answer as a match on entry 0; the caller cannot tell them
  // apart.
  return 0;
}
