// SGR_SoundIn under the test sound configuration: wave-in records the bytes of capture.raw in
// BRIVO_SOUND_DIR, so the packets can be compared with what was written there.
#include "memlib.h"
#include "sound_files.h"
#include "sound_in.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const unsigned kGenerousMs = 10000;

using soundtest::SoundFile;

std::vector<unsigned char> WriteCaptureFile(size_t n) {
  std::vector<unsigned char> bytes(n);
  // A pseudo-random sequence: a few bytes of it say where in the file they come from.
  uint32_t x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<unsigned char>(x >> 16);
  }
  FILE* f = fopen(SoundFile("capture.raw").c_str(), "wb");
  if (f) {
    fwrite(bytes.data(), 1, n, f);
    fclose(f);
  }
  return bytes;
}

// Waits for the status packet, then sets 8-bit mono at rate code 8 on device 0, as the engine does.
void Prepare(SGR_SoundIn* in) {
  ASSERT_EQ(SEM_EVENT, in->Wait(kGenerousMs));
  SoundPacket status = {1, nullptr, 1, 1, 1};
  ASSERT_TRUE(in->PopPacket(&status));
  EXPECT_EQ(0u, status.kind);
  EXPECT_EQ(nullptr, status.data);
  EXPECT_EQ(0u, status.length + status.sequence + status.time);
  SoundInSettings s;
  in->GetSettings(s);
  EXPECT_EQ(8, s.rateCode);
  EXPECT_EQ(5, s.bufferDivisor);
  EXPECT_EQ(static_cast<uint32_t>(WAVE_MAPPER), s.deviceId);
  s.channelsCode = 0;
  s.bitsCode = 0;
  s.rateCode = 8;
  s.deviceId = 0;
  in->SetSettings(s);
}

std::vector<SoundPacket> Record(SGR_SoundIn* in, size_t packets) {
  std::vector<SoundPacket> got;
  const DWORD start = GetTickCount();
  while (got.size() < packets && GetTickCount() - start < kGenerousMs) {
    in->Wait(200);
    SoundPacket p;
    while (in->PopPacket(&p)) got.push_back(p);
  }
  return got;
}

TEST(SoundIn, PacketsAreTheCaptureFileNumberedFromZeroAtEachStart) {
  const std::vector<unsigned char> samples = WriteCaptureFile(7350 * 60);
  SGR_SoundIn in(3);
  Prepare(&in);
  SoundInSettings s;
  in.GetSettings(s);
  ASSERT_GE(s.deviceCount, 1u);

  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(in.StartRecording()) << run;
    EXPECT_EQ(1470u, in.BufferSize());
    std::vector<SoundPacket> got = Record(&in, 6);
    EXPECT_TRUE(in.StopRecording());
    SoundPacket p;
    while (in.PopPacket(&p)) got.push_back(p);
    ASSERT_GE(got.size(), 6u) << run;

    // Every packet holds samples of the file, in the file's order, and each start reads the file
    // from its beginning. (The test sound device itself drops pieces between its reads, so the
    // packets are not one unbroken piece of the file.)
    size_t from = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(SOUND_KIND_DATA, got[i].kind);
      EXPECT_EQ(i, got[i].sequence) << run;
      EXPECT_EQ(1470u, got[i].length) << "only full buffers, also at the stop";
      EXPECT_GT(got[i].time, 0u);
      const unsigned char* head = got[i].data;
      const auto at = std::search(samples.begin() + from, samples.end(), head, head + 32);
      EXPECT_NE(samples.end(), at) << "packet " << i << " of run " << run << " is not from the file";
      if (at != samples.end()) {
        if (i == 0) {
          EXPECT_LT(at - samples.begin(), 4 * 1470) << run;
        }
        from = at - samples.begin() + 1;
      }
      got[i].Release();
    }
  }
}

TEST(SoundIn, InvalidFormatOpensNothing) {
  SGR_SoundIn in(3);
  Prepare(&in);
  SoundInSettings s;
  in.GetSettings(s);
  s.rateCode = 16;
  in.SetSettings(s);
  EXPECT_FALSE(in.StartRecording());
  EXPECT_FALSE(in.StopRecording());
  EXPECT_EQ(SEM_TIMEOUT, in.Wait(300));  // no packets, and the thread does not spin on a timer
}

// MEMLIB counts the blocks of the object's whole life: its wave buffers and the payloads of
// the packets still queued when it goes must all be freed.
class CountedBlocks {
public:
  CountedBlocks() : mode_(MemlibGetMode()) {
    MemlibSetMode(MEMLIB_COUNT);
    MemlibReset();
  }
  ~CountedBlocks() { MemlibSetMode(mode_); }

private:
  int mode_;
};

TEST(SoundIn, DeletedWhileRecordingClosesAndDrains) {
  WriteCaptureFile(7350 * 4);
  {
    CountedBlocks counted;
    SGR_SoundIn* in = new SGR_SoundIn(3);
    Prepare(in);
    ASSERT_TRUE(in->StartRecording());
    ASSERT_EQ(SEM_EVENT, in->Wait(kGenerousMs));  // a packet waits in the queue
    delete in;                                    // stops, closes and releases what waits
    EXPECT_EQ(0, MemlibBlocksInUse());
  }
  SGR_SoundIn again(3);  // the device is free again
  Prepare(&again);
  EXPECT_TRUE(again.StartRecording());
  EXPECT_TRUE(again.StopRecording());
}

}  // namespace
