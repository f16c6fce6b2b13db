/*
 * Checks the recorder's layout arithmetic and label texts with fixed numbers, without opening a
 * window.
 */
#include "recorder_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(RecorderLayoutTest, AboutBoxKeepsItsCentreAndPlacesTheCloseButton) {
  // A 600 x 500 template at (100, 100) with a 598 x 498 client area, for a 500 x 400 picture.
  const LayoutPoint p = AboutBoxOrigin(100, 100, 600, 500, 598, 498, 500, 400);
  // Centring 500 in the template gives 100 + (600 - 500) / 2 = 150; the result is 2 less, as much
  // as the window exceeds its client area.
  EXPECT_EQ(148, p.x);
  EXPECT_EQ(148, p.y);
  EXPECT_EQ(466, AboutCloseButtonX(500, 24));
}

TEST(RecorderLayoutTest, MainDialogCentresRecordStopAndLamp) {
  // The odd width 371 halves to 185, rounded down, and the three x values are measured from there.
  const MainDialogLayout odd = LayOutMainDialog(371, 70);
  EXPECT_EQ(185 - 56, odd.recordX);
  EXPECT_EQ(185, odd.stopX);
  EXPECT_EQ(185 - 14, odd.lampX);
  EXPECT_EQ(84, odd.infoY);
  EXPECT_EQ(1000 - 12 + 300, HeightWithPanel(1000, 300));
}

TEST(RecorderLayoutTest, FilePageCentresEditsAndButtons) {
  // Options at 8 and 76, an edit of 20: the gap runs from 36 to 76.
  EXPECT_EQ(46, CentredEditTop(8, 76, 20));
  // The edit's middle is 46 + 20 / 2 = 56, so a button 36 high starts 18 above it.
  EXPECT_EQ(46 - 8, CentredButtonTop(46, 20, 36));
}

TEST(RecorderLayoutTest, VideoLabels) {
  EXPECT_STREQ("Current desktop resolution is 1280 x 1024.",
               CurrentResolutionText(1280, 1024).Text());
  EXPECT_STREQ("Recording desktop resolution is 640 x 512 (50 %).",
               RecordingResolutionText(1280, 1024, 50).Text());
  // Sizes are cut, not rounded: 1024 * 33 / 100 is 337.92 and shows as 337.
  EXPECT_STREQ("Recording desktop resolution is 422 x 337 (33 %).",
               RecordingResolutionText(1280, 1024, 33).Text());
}

TEST(RecorderLayoutTest, SoundRatesAndPageTitles) {
  // Indexes 0 and 5 lie just outside the valid range 1 to 4.
  const char* const rates[] = {"??", "8", "11", "22", "44", "??"};
  for (int i = 0; i <= 5; ++i) EXPECT_STREQ(rates[i], SoundFrequencyText(i)) << i;
  EXPECT_STREQ("??", SoundFrequencyText(-3));
  EXPECT_STREQ("Current sound recording frequency is 22 kHz.", SoundFrequencyLabel(3).Text());
  EXPECT_STREQ("General", SettingsPageTitle(2000));
  EXPECT_STREQ("File", SettingsPageTitle(2001));
  EXPECT_STREQ("Video Quality", SettingsPageTitle(2002));
  EXPECT_STREQ("Sound Quality", SettingsPageTitle(2003));
  EXPECT_STREQ("", SettingsPageTitle(2005));
  EXPECT_STREQ("", SettingsPageTitle(1999));
}

}  // namespace
