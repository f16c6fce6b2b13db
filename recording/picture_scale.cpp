#include "picture_scale.h"

#include <algorithm>
#include <vector>

#include "capture_math.h"

void SourceSpan(int64_t d0, int64_t d1, int64_t n, int64_t m, int64_t* s0, int64_t* s1) {
  *s0 = d0 * n / m;
  *s1 = (d1 * n + m - 1) / m;
}

void ScaledSpan(int64_t s0, int64_t s1, int64_t n, int64_t m, int64_t* d0, int64_t* d1) {
  *d0 = s0 * m / n;
  *d1 = (s1 * m + n - 1) / n;
}

namespace {

// The target pixels one picture pixel averages and how much of each it covers. In units where a
// picture pixel is n long and a target pixel m, the weights of one picture pixel add up to n.
struct Taps {
  std::vector<int32_t> first;   // per picture pixel: its first target pixel
  std::vector<int32_t> start;   // per picture pixel: its first weight in weights; one more at the end
  std::vector<uint32_t> weights;
};

Taps MakeTaps(int64_t d0, int64_t d1, int64_t n, int64_t m) {
  Taps taps;
  for (int64_t d = d0; d < d1; ++d) {
    int64_t s0, s1;
    SourceSpan(d, d + 1, n, m, &s0, &s1);
    taps.first.push_back(static_cast<int32_t>(s0));
    taps.start.push_back(static_cast<int32_t>(taps.weights.size()));
    for (int64_t s = s0; s < s1; ++s) {
      const int64_t overlap = std::min((s + 1) * m, (d + 1) * n) - std::max(s * m, d * n);
      taps.weights.push_back(static_cast<uint32_t>(overlap));
    }
  }
  taps.start.push_back(static_cast<int32_t>(taps.weights.size()));
  return taps;
}

}  // namespace

bool ScalePart(const ScaleMapping& mapping, const uint32_t* src, int32_t srcLeft, int32_t srcTop,
               int32_t srcWidth, int32_t srcHeight, size_t srcStride, int32_t left, int32_t top,
               int32_t right, int32_t bottom, unsigned char* out) {
  const int64_t nx = mapping.targetWidth, ny = mapping.targetHeight;
  const int64_t mx = mapping.scaledWidth, my = mapping.scaledHeight;
  // Past 65535 pixels a side the channel sums below would overflow; no screen comes near.
  if (nx <= 0 || ny <= 0 || mx <= 0 || my <= 0 || nx > 65535 || ny > 65535 || mx > 65535 ||
      my > 65535 || left < 0 || top < 0 || right > mx || bottom > my ||
      right <= left || bottom <= top || !src || !out) {
    return false;
  }
  int64_t sx0, sx1, sy0, sy1;
  SourceSpan(left, right, nx, mx, &sx0, &sx1);
  SourceSpan(top, bottom, ny, my, &sy0, &sy1);
  if (sx0 < srcLeft || sy0 < srcTop || sx1 > int64_t(srcLeft) + srcWidth ||
      sy1 > int64_t(srcTop) + srcHeight || srcStride < size_t(srcWidth)) {
    return false;
  }
  const Taps cols = MakeTaps(left, right, nx, mx);
  const Taps rows = MakeTaps(top, bottom, ny, my);
  const int32_t width = right - left, height = bottom - top;
  const uint32_t stride = DibStride(width);
  // Each channel's weights add up to nx across and ny down.
  const uint64_t divisor = uint64_t(nx) * uint64_t(ny);
  std::vector<uint32_t> across(size_t(width) * 3);  // one target row averaged across, per channel
  std::vector<uint64_t> sum(size_t(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0);
    for (int32_t r = rows.start[y]; r < rows.start[y + 1]; ++r) {
      const int64_t sy = rows.first[y] + (r - rows.start[y]);
      const uint32_t* line = src + size_t(sy - srcTop) * srcStride;
      for (int32_t x = 0; x < width; ++x) {
        uint32_t b = 0, g = 0, red = 0;
        const uint32_t* p = line + (cols.first[x] - srcLeft);
        for (int32_t k = cols.start[x]; k < cols.start[x + 1]; ++k, ++p) {
          const uint32_t w = cols.weights[k];
          b += w * (*p & 0xFF);
          g += w * (*p >> 8 & 0xFF);
          red += w * (*p >> 16 & 0xFF);
        }
        across[size_t(x) * 3] = b;
        across[size_t(x) * 3 + 1] = g;
        across[size_t(x) * 3 + 2] = red;
      }
      const uint64_t w = rows.weights[r];
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += w * across[i];
    }
    unsigned char* o = out + size_t(height - 1 - y) * stride;  // bottom row first
    for (size_t i = 0; i < sum.size(); ++i) o[i] = static_cast<unsigned char>((sum[i] + divisor / 2) / divisor);
  }
  return true;
}
