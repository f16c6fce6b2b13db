/*
 * Checks that ScalePart shrinks a screen by area averaging and that a rectangle scaled alone
 * matches the same place in the whole picture. Screens of random pixels are cut down by SourceSpan
 * to what a rectangle needs, scaled, and compared with a slow floating-point reference. Source
 * pixels are 32-bit values stored from the top row down, while the output has three bytes per
 * pixel, padded rows and the bottom row first. The last test covers the arguments that must be
 * refused.
 */
#include "picture_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "capture_math.h"

namespace {

struct Screen {
  int32_t w, h;
  std::vector<uint32_t> pixels;
};

// A fixed seed gives the same noise on every run, so a failure can be repeated.
Screen Noise(int32_t w, int32_t h, unsigned seed) {
  Screen s{w, h, std::vector<uint32_t>(size_t(w) * h)};
  std::mt19937 random(seed);
  for (uint32_t& p : s.pixels) p = random() & 0xFFFFFF;
  return s;
}

// Scales [left, right) × [top, bottom) from a copy of just the target pixels it needs, as a grab
// of that rectangle would hand them over.
std::vector<unsigned char> ScaleFromCopy(const ScaleMapping& m, const Screen& s, int32_t left,
                                         int32_t top, int32_t right, int32_t bottom) {
  int64_t sx0, sx1, sy0, sy1;
  // The spans are half open and rounded outward to whole target pixels, so neighbouring parts may
  // share a source column or row.
  SourceSpan(left, right, m.targetWidth, m.scaledWidth, &sx0, &sx1);
  SourceSpan(top, bottom, m.targetHeight, m.scaledHeight, &sy0, &sy1);
  std::vector<uint32_t> copy;
  for (int64_t y = sy0; y < sy1; ++y) {
    copy.insert(copy.end(), s.pixels.begin() + y * s.w + sx0, s.pixels.begin() + y * s.w + sx1);
  }
  std::vector<unsigned char> out(DibImageSize(right - left, bottom - top));
  EXPECT_TRUE(ScalePart(m, copy.data(), int32_t(sx0), int32_t(sy0), int32_t(sx1 - sx0),
                        int32_t(sy1 - sy0), size_t(sx1 - sx0), left, top, right, bottom, out.data()));
  return out;
}

// The average of the target pixels under picture pixel (x, y), in floating point: the share of
// picture pixel d is [d * n / m, (d + 1) * n / m) of the target.
double Reference(const ScaleMapping& m, const Screen& s, int x, int y, int channel) {
  // Edge pixels count only by the fraction covered. Scaling 640 to 499, picture column 12 covers
  // 15.39 to 16.67, so target column 15 weighs 0.61 and column 16 weighs 0.67.
  const double fx = double(m.targetWidth) / m.scaledWidth, fy = double(m.targetHeight) / m.scaledHeight;
  const double x0 = x * fx, x1 = (x + 1) * fx, y0 = y * fy, y1 = (y + 1) * fy;
  double sum = 0, area = 0;
  for (int sy = int(std::floor(y0)); sy < int(std::ceil(y1)); ++sy) {
    const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
    for (int sx = int(std::floor(x0)); sx < int(std::ceil(x1)); ++sx) {
      const double wx = std::min<double>(sx + 1, x1) - std::max<double>(sx, x0);
      sum += wx * wy * ((s.pixels[size_t(sy) * s.w + sx] >> (8 * channel)) & 0xFF);
      area += wx * wy;
    }
  }
  return sum / area;
}

const struct {
  int32_t w, h;
  int percent;
} kMappings[] = {{640, 480, 25}, {333, 111, 50}, {801, 601, 78}, {1023, 767, 99}, {97, 61, 100}};

// Each picture pixel is the area average of the target pixels under it, whatever part is asked
// for: a part equals, byte for byte, the same pixels of the whole picture.
TEST(ScalePart, APartEqualsTheWholePictureThereAndAveragesTheScreen) {
  for (const auto& c : kMappings) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.percent << "%");
    const Screen s = Noise(c.w, c.h, unsigned(c.w));
    const ScaleMapping m = {c.w, c.h, int32_t(ScaleByPercent(c.w, c.percent)),
                            int32_t(ScaleByPercent(c.h, c.percent))};
    const std::vector<unsigned char> whole = ScaleFromCopy(m, s, 0, 0, m.scaledWidth, m.scaledHeight);
    const uint32_t wholeStride = DibStride(m.scaledWidth);
    double worst = 0;
    for (int y = 0; y < m.scaledHeight; y += 7) {
      for (int x = 0; x < m.scaledWidth; x += 5) {
        for (int ch = 0; ch < 3; ++ch) {
          // Rows are stored bottom up, so picture row 0 is the last one in the buffer.
          const unsigned char got = whole[size_t(m.scaledHeight - 1 - y) * wholeStride + size_t(x) * 3 + ch];
          worst = std::max(worst, std::fabs(got - Reference(m, s, x, y, ch)));
        }
      }
    }
    // Rounding to the nearest level can be off by at most half a level; the small extra allows for
    // floating-point error in the reference.
    EXPECT_LE(worst, 0.5 + 1e-6) << "rounded to the nearest level";
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
      const int32_t l = int32_t(random() % m.scaledWidth), t = int32_t(random() % m.scaledHeight);
      // Adding 1 to a remainder below m.scaledWidth - l gives l + 1 up to the full width, so the
      // rectangle is never empty and never leaves the picture.
      const int32_t r = l + 1 + int32_t(random() % (m.scaledWidth - l));
      const int32_t b = t + 1 + int32_t(random() % (m.scaledHeight - t));
      const std::vector<unsigned char> part = ScaleFromCopy(m, s, l, t, r, b);
      const uint32_t stride = DibStride(r - l);
      size_t differing = 0;
      for (int y = t; y < b; ++y) {
        // Only the pixel bytes are compared, as the two buffers have different strides and row
        // padding.
        differing += memcmp(&part[size_t(b - 1 - y) * stride],
                            &whole[size_t(m.scaledHeight - 1 - y) * wholeStride + size_t(l) * 3],
                            size_t(r - l) * 3) != 0;
      }
      EXPECT_EQ(0u, differing) << l << "," << t << "," << r << "," << b;
    }
  }
}

// A flat colour comes out unchanged only if the weights of each pixel add up to exactly the whole.
// 0x00C08040 is written as 0x40, 0x80, 0xC0, lowest byte first.
TEST(ScalePart, OneColourStaysThatColourAndFullSizeIsACopy) {
  const ScaleMapping m = {801, 601, 624, 468};
  Screen flat{801, 601, std::vector<uint32_t>(801 * 601, 0x00C08040)};
  const std::vector<unsigned char> out = ScaleFromCopy(m, flat, 3, 5, 400, 300);
  // The part is 400 - 3 = 397 pixels wide, and this walks its first stored row.
  for (size_t i = 0; i + 2 < size_t(397) * 3; i += 3) {
    ASSERT_EQ(0x40, out[i]);
    ASSERT_EQ(0x80, out[i + 1]);
    ASSERT_EQ(0xC0, out[i + 2]);
  }
  const Screen s = Noise(97, 61, 3);
  const ScaleMapping same = {97, 61, 97, 61};
  // The part is one row high, so its bytes start at offset 0 without any flipping.
  const std::vector<unsigned char> copy = ScaleFromCopy(same, s, 10, 20, 30, 21);
  for (int x = 0; x < 20; ++x) {
    const uint32_t p = s.pixels[20 * 97 + 10 + x];
    EXPECT_EQ((std::vector<unsigned>{p & 0xFF, p >> 8 & 0xFF, p >> 16 & 0xFF}),
              (std::vector<unsigned>{copy[x * 3], copy[x * 3 + 1], copy[x * 3 + 2]}));
  }
}

TEST(ScalePart, RefusesSourcesThatMissPartOfTheShare) {
  const ScaleMapping m = {640, 480, 499, 374};
  std::vector<uint32_t> src(64 * 64);
  std::vector<unsigned char> out(DibImageSize(13, 13));
  // Picture pixels 12..24 average target pixels 15..32 on both axes.
  EXPECT_TRUE(ScalePart(m, src.data(), 15, 15, 18, 18, 18, 12, 12, 25, 25, out.data()));
  // The share is 18 columns by 18 rows. These three calls leave out column 15, then column 32,
  // then row 32, and each must be refused rather than averaged from pixels that are not there.
  EXPECT_FALSE(ScalePart(m, src.data(), 16, 15, 17, 18, 17, 12, 12, 25, 25, out.data()));
  EXPECT_FALSE(ScalePart(m, src.data(), 15, 15, 17, 18, 17, 12, 12, 25, 25, out.data()));
  EXPECT_FALSE(ScalePart(m, src.data(), 15, 15, 18, 17, 18, 12, 12, 25, 25, out.data()));
  EXPECT_FALSE(ScalePart(m, src.data(), 15, 15, 18, 18, 18, 12, 12, 12, 25, out.data())) << "empty";
  EXPECT_FALSE(ScalePart(m, src.data(), 0, 0, 64, 64, 64, 490, 0, 500, 10, out.data())) << "outside";
  // The scaled width is the divisor of the share, so a width of 0 has to be refused before any
  // division.
  const ScaleMapping none = {640, 480, 0, 374};
  EXPECT_FALSE(ScalePart(none, src.data(), 0, 0, 64, 64, 64, 0, 0, 1, 1, out.data()));
}

}  // namespace
