// Recordings with sound in every format the settings can ask for (mono or stereo at the four
// rates, 8 bits, with and without compression), against a known signal in capture.raw: the
// header names the format, the film's sound records are the signal in order with nothing lost,
// doubled or reordered, and there is as much sound as the film has frames. The software mirror
// paces the frames, as in a real recording.
#include "recorder_engine.h"
#include "sound_files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "film_readback.h"
#include "message_pump_win32.h"
#include "mirror_select.h"
#include "screen_capture.h"
#include "signal_placement.h"
#include "software_mirror.h"
#include "sound_format.h"

namespace {

using namespace enginetest;

class SoftwareRecorder : public SGR_Recorder {
protected:
  SGR_ScreenCapture* CreateScreenCapture(int waitId) override {
    return new SGR_ScreenCapture(waitId, new SoftwareMirror(CreateDesktopScreenSource()));
  }
};

using soundtest::SoundFile;

uint32_t LastMarker(const Film& film) {
  uint32_t last = 0;
  for (const FilmItem& it : film.items) {
    if (it.type == kItemFrame && it.kind == kMarker) last = it.number;
  }
  return last;
}

TEST(RecorderSound, EveryFormatRecordsTheSignalInStepWithTheFrames) {
  struct Case {
    int stereo, frequency, compression;
    uint8_t kHz;
    uint32_t channelsCode;
  };
  const Case cases[] = {{0, 1, 1, 8, 0},  {1, 1, 0, 8, 1},  {0, 2, 0, 11, 0}, {1, 2, 1, 11, 1},
                        {0, 3, 1, 22, 0}, {1, 3, 0, 22, 1}, {0, 4, 0, 44, 0}, {1, 4, 1, 44, 1}};
  const std::string dir = testing::TempDir() + "recorder_sound_test";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string path = dir + "\\film.sgm";
  SoftwareRecorder recorder;
  ASSERT_TRUE(recorder.Settings().Open((dir + "\\rozideva.ini").c_str()));
  const uint32_t frames = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stereo " << c.stereo << ", frequency " << c.frequency
                                    << ", compression " << c.compression);
    SoundFormat f;
    ASSERT_TRUE(BuildSoundFormat(c.channelsCode, 0, c.kHz, 5, &f));
    const std::vector<uint8_t> signal = soundtest::MakeSignal(f.avgBytesPerSec * 30, 77 + c.frequency);
    FILE* file = fopen(SoundFile("capture.raw").c_str(), "wb");
    ASSERT_TRUE(file);
    fwrite(signal.data(), 1, signal.size(), file);
    fclose(file);
    DeleteFileA(path.c_str());

    FileSettings fs;
    fs.autocreatefile = 0;
    fs.filename = path.c_str();
    fs.dirname = dir.c_str();
    fs.enablecompression = c.compression;
    ASSERT_TRUE(recorder.Settings().SetFile(fs, 0));
    SoundSettings ss;
    ss.usesound = 1;
    ss.usestereo = c.stereo;
    ss.frequency = c.frequency;
    ASSERT_TRUE(recorder.Settings().SetSound(ss, 0));

    ASSERT_TRUE(recorder.StartRecording());
    const bool reached = PumpUntil([&] { return LastMarker(ReadFilm(path)) >= frames; });
    EXPECT_TRUE(recorder.RequestStopRecording());
    ASSERT_TRUE(reached);

    const Film film = ReadFilm(path);
    ASSERT_TRUE(film.headerOk);
    EXPECT_TRUE(film.endedCleanly);
    EXPECT_EQ(2, film.header.version);
    EXPECT_EQ(2u, film.header.soundKind);
    EXPECT_EQ(c.stereo ? 2u : 0u, film.header.soundMode);
    EXPECT_EQ(c.kHz, film.header.soundKHz);
    EXPECT_EQ(LastMarker(film), film.header.lastFrame);

    std::vector<std::vector<uint8_t>> sound;
    for (const FilmItem& it : film.items) {
      if (it.type != kItemSound) continue;
      EXPECT_EQ(sound.size(), it.number) << "sound numbered from 0 without a gap";
      EXPECT_EQ(f.bufferSize, it.payload.size()) << "packet " << it.number;
      sound.push_back(it.payload);
    }
    const soundtest::Placement placed = soundtest::PlaceInSignal(signal, sound, f.bufferSize / 2);
    EXPECT_TRUE(placed.ok) << placed.problem;
    EXPECT_LT(placed.firstAt, f.bufferSize) << "the film's sound starts with the recording";
    // A buffer lasts as long as a frame. Markers 1..N are written when marker N + 1 comes, after
    // the sound numbered below N + 1: N + 1 packets, or fewer when the sound runs behind.
    const uint32_t n = film.header.lastFrame;
    printf("stereo %d, %d kHz, compression %d: %u frames, %zu sound packets, %zu of %zu signal "
           "bytes skipped by the test device (largest %zu), %zu too short to place\n",
           c.stereo, int(c.kHz), c.compression, n, sound.size(), placed.skipped,
           placed.skipped + sound.size() * f.bufferSize, placed.largestSkip, placed.unplaced);
    EXPECT_LE(sound.size(), size_t(n) + 1);
    EXPECT_GE(sound.size() + 1, size_t(n));
  }
  DeleteFileA(path.c_str());
}

}  // namespace
