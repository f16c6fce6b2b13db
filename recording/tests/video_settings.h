// The Video record of a recording at a given share of the screen's size, in colour or in grey,
// as the engine's tests store it.
#pragma once

#include "settings_store.h"

namespace enginetest {

// percent 100 is full size; below it the film is reduced to that share.
inline VideoSettings VideoAt(int percent, bool grey) {
  VideoSettings video;
  video.usefullcolor = grey ? 0 : 1;
  video.usefullresolution = percent == 100 ? 1 : 0;
  video.resolutionvalue = percent;
  return video;
}

}  // namespace enginetest
