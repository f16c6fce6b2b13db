/*
 * Table-driven checks of two conversions used by the sound output: stereo flag, sample-size flag
 * and rate code into a PCM format, and a mode number into the two flags.
 */
#include "sound_out_format.h"

#include <gtest/gtest.h>

namespace {

TEST(SGP_BuildPcmFormat, FormatsFromTheRecord) {
  // Rate code 22 in 16-bit stereo means 4-byte blocks at 22050 a second, so 88200 bytes a second.
  // Code 16 and flags other than 0 or 1 are refused.
  const struct { int stereo, sixteen, code; bool ok; SGP_PcmFormat want; } cases[] = {
      {1, 1, 22, true, {2, 22050, 16, 4, 22050 * 4}},
      {0, 0, 8, true, {1, 7350, 8, 1, 7350}},
      {0, 1, 11, true, {1, 11025, 16, 2, 22050}},
      {1, 0, 44, true, {2, 44100, 8, 2, 88200}},
      {0, 0, 16, false, {}},
      {0, 0, 0, false, {}},
      {2, 0, 8, false, {}},
      {0, -1, 8, false, {}},
  };
  for (const auto& c : cases) {
    SGP_PcmFormat f = {};
    ASSERT_EQ(c.ok, SGP_BuildPcmFormat(c.stereo, c.sixteen, c.code, &f)) << c.code;
    if (!c.ok) continue;
    EXPECT_EQ(c.want.channels, f.channels);
    EXPECT_EQ(c.want.samplesPerSec, f.samplesPerSec);
    EXPECT_EQ(c.want.bitsPerSample, f.bitsPerSample);
    EXPECT_EQ(c.want.blockAlign, f.blockAlign);
    EXPECT_EQ(c.want.avgBytesPerSec, f.avgBytesPerSec);
  }
}

TEST(SGP_SoundModeFlags, ModesAndOutOfRange) {
  // Bit 1 of the mode is stereo and bit 0 is sixteen-bit, so mode 2 gives 1, 0.
  const struct { int mode, stereo, sixteen; } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}};
  for (const auto& c : cases) {
    int stereo = -1, sixteen = -1;
    ASSERT_TRUE(SGP_SoundModeFlags(c.mode, &stereo, &sixteen));
    EXPECT_EQ(c.stereo, stereo);
    EXPECT_EQ(c.sixteen, sixteen);
  }
  // Marker values, to show that a refused mode leaves both outputs untouched.
  int stereo = 7, sixteen = 9;
  EXPECT_FALSE(SGP_SoundModeFlags(4, &stereo, &sixteen));
  EXPECT_FALSE(SGP_SoundModeFlags(-1, &stereo, &sixteen));
  EXPECT_EQ(7, stereo);
  EXPECT_EQ(9, sixteen);
}

}  // namespace
