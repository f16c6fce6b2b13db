#include "sound_format.h"

bool BuildSoundFormat(uint32_t channelsCode, uint32_t bitsCode, uint8_t rateCode, uint8_t divisor,
                      SoundFormat* out) {
  if (channelsCode > 1 || bitsCode > 1 || divisor == 0) return false;
  uint32_t rate;
  switch (rateCode) {
    case 8: rate = 7350; break;
    case 11: rate = 11025; break;
    case 22: rate = 22050; break;
    case 44: rate = 44100; break;
    default: return false;
  }
  SoundFormat f;
  f.formatTag = kSoundFormatPcm;
  f.bitsPerSample = bitsCode ? 16 : 8;
  f.channels = channelsCode ? 2 : 1;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>(f.bitsPerSample * f.channels / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  f.bufferSize = f.avgBytesPerSec / divisor;
  *out = f;
  return true;
}
