// The sound output against the test ALSA configuration: what wave-out plays lands in
// $BRIVO_SOUND_DIR/played.raw, which each opening of the device starts afresh.
#include "sound_out.h"

#include "played_sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using playedsound::PlayedPath;

std::vector<int16_t> ReadSamples(const std::string& path) {
  const std::vector<uint8_t> bytes = playedsound::ReadAll(path);
  std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
  if (!samples.empty()) memcpy(samples.data(), bytes.data(), samples.size() * sizeof(int16_t));
  return samples;
}

// Blocks of 16-bit samples that are never 0, so the silence a driver may insert between batches
// can be told apart from what was queued.
std::vector<std::vector<int16_t>> MakeBlocks(int count, int samplesPerBlock, int seed) {
  std::vector<std::vector<int16_t>> blocks(count);
  int value = seed;
  for (auto& block : blocks) {
    block.resize(samplesPerBlock);
    for (auto& s : block) {
      value = value % 30000 + 1;
      s = static_cast<int16_t>(value);
      value += 7;
    }
  }
  return blocks;
}

std::vector<int16_t> NonSilent(const std::vector<int16_t>& samples) {
  std::vector<int16_t> out;
  for (int16_t s : samples) {
    if (s != 0) out.push_back(s);
  }
  return out;
}

// Waits for the next notification as the engine does: on the object's event, then a pop.
bool NextNotification(SGP_SoundOut& out, int* code, unsigned timeoutMs) {
  if (out.Wait(timeoutMs) != SEM_EVENT) return false;
  return out.PopNotification(code);
}

std::unique_ptr<SGP_SoundOut> MakeStarted(int deviceId, int rateCode) {
  std::unique_ptr<SGP_SoundOut> out(new SGP_SoundOut(3));
  int code = -1;
  EXPECT_TRUE(NextNotification(*out, &code, 5000));
  EXPECT_EQ(SGP_SoundOut::kStarted, code);
  SGP_SoundFormat format;
  out->GetFormat(&format);
  format.stereo = 0;
  format.sixteenBit = 1;
  format.rateCode = static_cast<uint8_t>(rateCode);
  format.deviceId = deviceId;
  out->SetFormat(&format);
  return out;
}

bool Queue(SGP_SoundOut& out, const std::vector<int16_t>& block) {
  const SGP_SoundBlock b = {block.data(), static_cast<unsigned>(block.size() * sizeof(int16_t))};
  return out.QueueBlock(&b);
}

// Serves notifications as the engine does (pause, then restart when blocks wait) until the
// output reports everything handed over with nothing pending.
bool PlayOut(SGP_SoundOut& out) {
  for (int turns = 0; turns < 200; ++turns) {
    int code = -1;
    if (!NextNotification(out, &code, 20000)) return false;
    out.Pause();
    if (code == SGP_SoundOut::kAllQueued && out.PendingCount() == 0) return true;
    out.RestartIfPending();
  }
  return false;
}

TEST(SGP_SoundOut, DevicesAreListed) {
  if (getenv("BRIVO_NO_SOUND")) GTEST_SKIP();
  SGP_SoundOut out(3);
  SGP_SoundFormat format;
  out.GetFormat(&format);
  EXPECT_GE(format.deviceCount, 1);
  EXPECT_LE(format.deviceCount, 8);
  EXPECT_EQ(-1, format.deviceId);
  EXPECT_EQ(8, format.rateCode);
}

// 25 blocks: a batch of 20 and then the other 5, all of them, in order, the last one included.
TEST(SGP_SoundOut, EveryQueuedSampleIsPlayedInOrder) {
  const std::string played = PlayedPath();
  ASSERT_FALSE(played.empty()) << "BRIVO_SOUND_DIR is not set";

  auto out = MakeStarted(0, 22);
  ASSERT_TRUE(out->Start());
  int code = -1;
  ASSERT_TRUE(NextNotification(*out, &code, 5000));
  EXPECT_EQ(SGP_SoundOut::kAllQueued, code);  // nothing was pending
  ASSERT_TRUE(out->Pause());
  EXPECT_FALSE(out->Pause());

  const auto blocks = MakeBlocks(25, 2205, 1);
  std::vector<int16_t> want;
  for (const auto& b : blocks) {
    ASSERT_TRUE(Queue(*out, b));
    want.insert(want.end(), b.begin(), b.end());
  }
  EXPECT_EQ(25, out->PendingCount());
  ASSERT_TRUE(out->Restart());
  EXPECT_EQ(5, out->PendingCount());
  EXPECT_FALSE(out->Restart());  // already playing: nothing more is written
  EXPECT_EQ(5, out->PendingCount());
  ASSERT_TRUE(PlayOut(*out));
  out->Reset();
  out.reset();

  EXPECT_EQ(want, NonSilent(ReadSamples(played)));
}

// A block queued after the output reported everything handed over, but before the owner paused,
// must still play once the owner has paused.
TEST(SGP_SoundOut, BlockQueuedBeforeThePauseStillPlays) {
  const std::string played = PlayedPath();
  auto out = MakeStarted(0, 22);
  ASSERT_TRUE(out->Start());  // nothing pending: the notification is on its way
  const auto blocks = MakeBlocks(1, 2205, 500);
  ASSERT_TRUE(Queue(*out, blocks[0]));
  EXPECT_FALSE(out->Restart());  // playing: the block waits
  ASSERT_TRUE(PlayOut(*out));
  out->Reset();
  out.reset();
  EXPECT_EQ(blocks[0], NonSilent(ReadSamples(played)));
}

TEST(SGP_SoundOut, WithoutADeviceNothingPlaysAndNothingFails) {
  const struct { int deviceId; int rateCode; } cases[] = {{7, 22}, {0, 16}};
  for (const auto& c : cases) {
    auto out = MakeStarted(c.deviceId, c.rateCode);
    EXPECT_FALSE(out->Start()) << c.deviceId << " " << c.rateCode;
    EXPECT_EQ(0, out->State());
    const auto blocks = MakeBlocks(1, 100, 3);
    EXPECT_FALSE(Queue(*out, blocks[0]));
    EXPECT_EQ(0, out->PendingCount());
    EXPECT_FALSE(out->Pause());
    EXPECT_FALSE(out->Restart());
    out->Reset();
  }
}

TEST(SGP_SoundOut, EmptyBlocksAreRefused) {
  auto out = MakeStarted(0, 22);
  ASSERT_TRUE(out->Start());
  const int16_t sample = 5;
  const SGP_SoundBlock noLength = {&sample, 0};
  const SGP_SoundBlock noData = {nullptr, 2};
  EXPECT_FALSE(out->QueueBlock(&noLength));
  EXPECT_FALSE(out->QueueBlock(&noData));
  EXPECT_FALSE(out->QueueBlock(nullptr));
  EXPECT_EQ(0, out->PendingCount());
  out->Reset();
}

}  // namespace

// Run by the test registration whose ALSA configuration has no PCM at all (BRIVO_NO_SOUND set):
// no wave-out device, and the output stays quiet without failing.
TEST(SGP_SoundOutNoDevice, NoPcmMeansNoDevice) {
  if (!getenv("BRIVO_NO_SOUND")) GTEST_SKIP() << "runs under the no-device configuration";
  EXPECT_EQ(0u, waveOutGetNumDevs());
  auto out = MakeStarted(0, 22);
  SGP_SoundFormat format;
  out->GetFormat(&format);
  EXPECT_EQ(0, format.deviceCount);
  EXPECT_FALSE(out->Start());
  const auto blocks = MakeBlocks(1, 100, 3);
  EXPECT_FALSE(Queue(*out, blocks[0]));
  EXPECT_FALSE(out->Restart());
  out->Reset();
}
