/*
 * Checks BuildSoundFormat with a table of accepted codes and the sizes derived from them, then
 * with codes it must refuse.
 */
#include "sound_format.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundFormat, Table) {
  struct Case {
    uint32_t channels, bits;
    uint8_t rate;
    // The last three columns depend on each other: 44100 Hz times 4 bytes gives 176400 per second,
    // and the divisor 5 makes that a buffer of 35280.
    uint32_t hz, align, perSecond, buffer;
  } cases[] = {
      {0, 0, 8, 7350, 1, 7350, 1470},
      {0, 0, 11, 11025, 1, 11025, 2205},
      {0, 0, 22, 22050, 1, 22050, 4410},
      {0, 0, 44, 44100, 1, 44100, 8820},
      {1, 0, 8, 7350, 2, 14700, 2940},
      {1, 1, 44, 44100, 4, 176400, 35280},
  };
  for (const Case& c : cases) {
    SoundFormat f = {};
    ASSERT_TRUE(BuildSoundFormat(c.channels, c.bits, c.rate, 5, &f)) << int(c.rate);
    EXPECT_EQ(kSoundFormatPcm, f.formatTag);
    EXPECT_EQ(c.channels + 1, f.channels);
    EXPECT_EQ(c.bits ? 16 : 8, f.bitsPerSample);
    EXPECT_EQ(c.hz, f.samplesPerSec);
    EXPECT_EQ(c.align, f.blockAlign);
    EXPECT_EQ(c.perSecond, f.avgBytesPerSec);
    EXPECT_EQ(c.buffer, f.bufferSize);
  }
}

TEST(SoundFormat, InvalidCodes) {
  // Zeroed first, so the last check shows that refused calls left the rate unset.
  SoundFormat f = {};
  EXPECT_FALSE(BuildSoundFormat(0, 0, 16, 5, &f));
  EXPECT_FALSE(BuildSoundFormat(2, 0, 8, 5, &f));
  EXPECT_FALSE(BuildSoundFormat(0, 2, 8, 5, &f));
  EXPECT_FALSE(BuildSoundFormat(0, 0, 8, 0, &f));  // no division by zero
  EXPECT_EQ(0u, f.samplesPerSec);
}

}  // namespace
