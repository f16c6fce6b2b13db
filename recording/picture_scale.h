// Scaling the screen for films at a reduced resolution. The whole target of targetWidth ×
// targetHeight maps onto the picture of scaledWidth × scaledHeight, and each picture pixel is the
// average of the target pixels under its share, weighted by how much of each it covers. A part
// of the picture is computed from that same mapping wherever it lies, so a changed rectangle
// scaled on its own equals, pixel for pixel, the same part of a key frame of the same screen.
#pragma once

#include <cstddef>
#include <cstdint>

struct ScaleMapping {
  int32_t targetWidth, targetHeight;
  int32_t scaledWidth, scaledHeight;
};

// Picture pixels [d0, d1) on an axis of n target pixels scaled to m: the target pixels [*s0, *s1)
// that they average. And the other way: the picture pixels [*d0, *d1) whose share overlaps
// target pixels [s0, s1).
void SourceSpan(int64_t d0, int64_t d1, int64_t n, int64_t m, int64_t* s0, int64_t* s1);
void ScaledSpan(int64_t s0, int64_t s1, int64_t n, int64_t m, int64_t* d0, int64_t* d1);

// Writes picture pixels [left, right) × [top, bottom) as a bottom-up 24-bit picture (rows of
// DibStride(right - left) bytes, padding left alone) into out. src holds target pixels from
// (srcLeft, srcTop) on, 0x00RRGGBB, top row first, rows of srcStride pixels, srcWidth × srcHeight
// of them; they must include the SourceSpan of the part. False when they do not, or when the
// mapping or the part is empty.
bool ScalePart(const ScaleMapping& mapping, const uint32_t* src, int32_t srcLeft, int32_t srcTop,
               int32_t srcWidth, int32_t srcHeight, size_t srcStride, int32_t left, int32_t top,
               int32_t right, int32_t bottom, unsigned char* out);
