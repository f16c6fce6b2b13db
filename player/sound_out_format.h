// The PCM arithmetic of the sound output: rate codes, the wave format built from a sound record,
// and the header's sound mode. Platform-free, so it is checked on every target.
#pragma once

struct SGP_PcmFormat {
  int channels;
  int samplesPerSec;
  int bitsPerSample;
  int blockAlign;
  int avgBytesPerSec;
};

// Rate codes 8, 11, 22 and 44; code 8 is 7350 samples per second. 0 for any other code.
int SGP_SamplesPerSecond(int rateCode);

// False when a field is out of range (stereo and sixteenBit must be 0 or 1; a known rate code).
bool SGP_BuildPcmFormat(int stereo, int sixteenBit, int rateCode, SGP_PcmFormat* out);

// The header's sound mode is 2 x stereo + 16-bit. False, flags untouched, for a mode outside 0..3.
bool SGP_SoundModeFlags(int soundMode, int* stereo, int* sixteenBit);
