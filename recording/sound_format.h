// The wave-in format that sound capture opens, built from its setting codes.
#pragma once

#include <cstdint>

struct SoundFormat {
  uint16_t formatTag;  // WAVE_FORMAT_PCM
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint32_t bufferSize;  // bytes of one wave buffer: 1/divisor second
};

const uint16_t kSoundFormatPcm = 1;

// channels code 0 mono / 1 stereo, bits code 0 = 8 / 1 = 16, rate code 8, 11, 22 or 44, buffer
// divisor above 0. Any other code: false, and out is left alone.
bool BuildSoundFormat(uint32_t channelsCode, uint32_t bitsCode, uint8_t rateCode, uint8_t divisor,
                      SoundFormat* out);
