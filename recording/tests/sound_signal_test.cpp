// Sound capture against a known signal in capture.raw, in the formats the engine never asks for
// (16 bits): the packets, laid end to end, follow the signal with nothing lost, doubled or
// reordered. The engine's own formats are checked through whole recordings.
#include "sound_in.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "signal_placement.h"
#include "sound_files.h"

namespace {

const unsigned kGenerousMs = 10000;

using soundtest::SoundFile;

TEST(SoundSignal, SixteenBitPacketsFollowTheSignal) {
  struct Format {
    uint32_t channels;
    uint8_t rate;
  };
  // In order: mono at 7350 Hz, stereo at 22050 and stereo at 44100, with buffers of 2940, 17640
  // and 35280 bytes.
  const Format formats[] = {{0, 8}, {1, 22}, {1, 44}};
  for (const Format& fmt : formats) {
    SCOPED_TRACE(testing::Message() << "channels code " << fmt.channels << " rate " << int(fmt.rate));
    SoundFormat f;
    ASSERT_TRUE(BuildSoundFormat(fmt.channels, 1, fmt.rate, 5, &f));
    // Twenty seconds of sound, while six packets of a fifth of a second need only 1.2, so skips
    // cannot run past the end.
    const std::vector<uint8_t> signal = soundtest::MakeSignal(f.avgBytesPerSec * 20, 2718);
    FILE* file = fopen(SoundFile("capture.raw").c_str(), "wb");
    ASSERT_TRUE(file);
    fwrite(signal.data(), 1, signal.size(), file);
    fclose(file);

    SGR_SoundIn in(3);
    ASSERT_EQ(SEM_EVENT, in.Wait(kGenerousMs));
    SoundPacket status;
    ASSERT_TRUE(in.PopPacket(&status));
    SoundInSettings s;
    in.GetSettings(s);
    // The buffer divisor is left as it was; it has to equal the 5 given to BuildSoundFormat, since
    // packet lengths are compared with f.bufferSize.
    s.channelsCode = fmt.channels;
    s.bitsCode = 1;
    s.rateCode = fmt.rate;
    s.deviceId = 0;
    in.SetSettings(s);
    ASSERT_TRUE(in.StartRecording());
    std::vector<SoundPacket> packets;
    const DWORD start = GetTickCount();
    // The unsigned difference stays right even when the tick count wraps to 0.
    while (packets.size() < 6 && GetTickCount() - start < kGenerousMs) {
      in.Wait(200);
      SoundPacket p;
      while (in.PopPacket(&p)) packets.push_back(p);
    }
    EXPECT_TRUE(in.StopRecording());
    // Packets queued between the last pop and the stop are checked and released too.
    SoundPacket p;
    while (in.PopPacket(&p)) packets.push_back(p);
    ASSERT_GE(packets.size(), 6u);
    std::vector<std::vector<uint8_t>> bytes;
    for (size_t i = 0; i < packets.size(); ++i) {
      EXPECT_EQ(i, packets[i].sequence);
      EXPECT_EQ(f.bufferSize, packets[i].length);
      // Copied before Release, after which the packet's data must not be read.
      bytes.emplace_back(packets[i].data, packets[i].data + packets[i].length);
      packets[i].Release();
    }
    // Half a buffer is the largest skip allowed, so a lost buffer cannot pass as one: in the first
    // format the limit is 1470 bytes and a buffer is 2940.
    const soundtest::Placement placed = soundtest::PlaceInSignal(signal, bytes, f.bufferSize / 2);
    EXPECT_TRUE(placed.ok) << placed.problem;
    EXPECT_LT(placed.firstAt, f.bufferSize) << "each start reads the signal from its beginning";
  }
}

}  // namespace
