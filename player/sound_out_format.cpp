/*
 * Turns a film's sound settings into the numbers of a PCM wave format; an unknown rate code yields
 * rate 0, which makes the builder fail before it writes to its output.
 */
#include "sound_out_format.h"

int SGP_SamplesPerSecond(int rateCode) {
  switch (rateCode) {
    case 8: return 7350;
    case 11: return 11025;
    case 22: return 22050;
    case 44: return 44100;
    default: return 0;
  }
}

bool SGP_BuildPcmFormat(int stereo, int sixteenBit, int rateCode, SGP_PcmFormat* out) {
  const int rate = SGP_SamplesPerSecond(rateCode);
  if (rate == 0 || (stereo != 0 && stereo != 1) || (sixteenBit != 0 && sixteenBit != 1)) return false;
  out->channels = stereo ? 2 : 1;
  out->samplesPerSec = rate;
  out->bitsPerSample = sixteenBit ? 16 : 8;
  // 16-bit stereo gives 16 * 2 / 8 = 4 bytes, so code 22 needs 22050 * 4 = 88200 bytes per second.
  out->blockAlign = out->bitsPerSample * out->channels / 8;
  out->avgBytesPerSec = rate * out->blockAlign;
  return true;
}

bool SGP_SoundModeFlags(int soundMode, int* stereo, int* sixteenBit) {
  // Mode 2 gives stereo 1 and sixteenBit 0.
  if (soundMode < 0 || soundMode > 3) return false;
  *stereo = soundMode >> 1;
  *sixteenBit = soundMode & 1;
  return true;
}
