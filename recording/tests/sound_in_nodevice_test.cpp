// SGR_SoundIn with a sound configuration that has no PCM: no wave-in device at all.
#include "sound_in.h"

#include <gtest/gtest.h>

namespace {

TEST(SoundInWithoutDevice, TableEmptyAndOpeningFails) {
  SGR_SoundIn in(3);
  ASSERT_EQ(SEM_EVENT, in.Wait(10000));
  SoundPacket status;
  ASSERT_TRUE(in.PopPacket(&status));
  SoundInSettings s;
  in.GetSettings(s);
  EXPECT_EQ(0u, s.deviceCount);
  EXPECT_EQ(0, s.devices[0].szPname[0]);
  s.deviceId = 0;
  in.SetSettings(s);
  EXPECT_FALSE(in.StartRecording());
  s.deviceId = WAVE_MAPPER;
  in.SetSettings(s);
  EXPECT_FALSE(in.StartRecording());
  EXPECT_FALSE(in.StopRecording());
}

}  // namespace
