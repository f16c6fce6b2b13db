// The test ALSA configuration must give Wine one wave-in and one wave-out device, and what
// wave-out plays must land in the playback file that tools/test names in BRIVO_SOUND_DIR.
#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string SoundDirFile(const char* name) {
  const char* dir = getenv("BRIVO_SOUND_DIR");
  if (!dir) return std::string();
  std::string path = dir;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // Wine's drive for the Unix root
  return path + "/" + name;
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  unsigned char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

TEST(SoundSmoke, WaveDevicesExist) {
  EXPECT_GE(waveOutGetNumDevs(), 1u);
  EXPECT_GE(waveInGetNumDevs(), 1u);
}

TEST(SoundSmoke, PlayedBlockReachesPlaybackFile) {
  const std::string played = SoundDirFile("played.raw");
  ASSERT_FALSE(played.empty()) << "BRIVO_SOUND_DIR is not set";

  WAVEFORMATEX fmt = {};
  fmt.wFormatTag = WAVE_FORMAT_PCM;
  fmt.nChannels = 1;
  fmt.nSamplesPerSec = 22050;
  fmt.wBitsPerSample = 16;
  fmt.nBlockAlign = 2;
  fmt.nAvgBytesPerSec = fmt.nSamplesPerSec * fmt.nBlockAlign;

  HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HWAVEOUT out = nullptr;
  ASSERT_EQ(MMSYSERR_NOERROR,
            waveOutOpen(&out, WAVE_MAPPER, &fmt, reinterpret_cast<DWORD_PTR>(done), 0,
                        CALLBACK_EVENT));
  std::vector<short> samples(22050 / 4);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<short>((i * 37) % 2000 - 1000);
  WAVEHDR hdr = {};
  hdr.lpData = reinterpret_cast<LPSTR>(samples.data());
  hdr.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(short));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(out, &hdr, sizeof hdr));
  ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(out, &hdr, sizeof hdr));
  for (int i = 0; i < 200 && !(hdr.dwFlags & WHDR_DONE); ++i) WaitForSingleObject(done, 50);
  EXPECT_TRUE(hdr.dwFlags & WHDR_DONE);
  waveOutUnprepareHeader(out, &hdr, sizeof hdr);
  waveOutClose(out);
  CloseHandle(done);

  // The file plugin starts the file afresh at every open, so it holds this block alone (and
  // whatever the device adds); its samples must appear in order as 16-bit little-endian values.
  const std::vector<unsigned char> bytes = ReadFileBytes(played);
  ASSERT_GE(bytes.size(), samples.size() * sizeof(short));
  const unsigned char* first = reinterpret_cast<const unsigned char*>(samples.data()) + 200;
  const size_t probe = 400;
  bool found = false;
  for (size_t at = 0; at + probe <= bytes.size() && !found; ++at) {
    found = memcmp(bytes.data() + at, first, probe) == 0;
  }
  EXPECT_TRUE(found) << "played " << bytes.size() << " bytes, block not found";
}

}  // namespace
