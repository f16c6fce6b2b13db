// FilmIO: positioning at frame markers and key frames. A scan walks frame markers one step at a
// time; where the film's key-frame index covers a step it is taken in memory, elsewhere along
// the file, and both ways give the same answer.
#include "film_io.h"
#include "film_io_blocks.h"

#include <algorithm>

namespace {

const int kScanReadAhead = 100;

}  // namespace

void FilmIO::DropSeekIndex() {
  seekIndex.Clear();
  indexState = kIndexNotBuilt;
  indexedPositionPending = 0;
}

bool FilmIO::IndexForSeeking() {
  if (!open || !container || !seekIndexing) return false;
  if (indexState == kIndexNotBuilt)
    indexState = seekIndex.Build(*container) ? kIndexReady : kIndexUnavailable;
  return indexState == kIndexReady;
}

void FilmIO::SetSeekIndexing(bool on) {
  seekIndexing = on ? 1 : 0;
  if (!on) DropSeekIndex();
}

bool FilmIO::SeekReadPosition() {
  if (!container) return false;
  indexedPositionPending = 0;
  ClearReadBuffer();
  if (container->Seek(place.nextBlockOffset) != VELDFilmC::kOk) return false;
  endOfData = 0;
  return true;
}

// Steps taken in memory leave the container where it was; it follows the scan to its marker
// here, once, as the file scan leaves it after every step.
bool FilmIO::SettleIndexedPosition() {
  if (!indexedPositionPending) return true;
  indexedPositionPending = 0;
  ClearReadBuffer();
  if (container->Seek(place.nextBlockOffset) != VELDFilmC::kOk) {
    status = kFilmInvalidFrame;
    return false;
  }
  return true;
}

bool FilmIO::SeekBlock(int64_t offset) {
  status = kFilmReadError;
  if (!container) return false;
  indexedPositionPending = 0;
  status = kFilmInvalidFrame;
  ClearReadBuffer();
  if (container->Seek(offset) != VELDFilmC::kOk) return false;
  status = kFilmOk;
  return true;
}

bool FilmIO::StepFrameMarker(uint32_t* frameOut, bool* keyFrameSeen, bool forward) {
  if (indexState == kIndexReady && !cancel) {
    FilmSeekIndex::ScanState scan;
    scan.pos = indexedPositionPending ? place.nextBlockOffset : uint32_t(container->Tell());
    scan.currentFrame = place.currentFrame;
    scan.lastKeyFrame = place.lastKeyFrame;
    scan.lastKeyFrameOffset = place.lastKeyFrameOffset;
    if (seekIndex.Step(&scan, forward, keyFrameSeen)) {
      *frameOut = scan.currentFrame;
      place.currentFrame = scan.currentFrame;
      place.nextBlockOffset = scan.pos;
      place.lastKeyFrame = scan.lastKeyFrame;
      place.lastKeyFrameOffset = scan.lastKeyFrameOffset;
      indexedPositionPending = 1;
      status = kFilmOk;
      return true;
    }
  }
  if (!SettleIndexedPosition()) return false;
  return StepFrameMarkerInFile(frameOut, keyFrameSeen, forward);
}

bool FilmIO::StepFrameMarkerInFile(uint32_t* frameOut, bool* keyFrameSeen, bool forward) {
  uint32_t pos = uint32_t(container->Tell());
  ClearReadBuffer();
  int readSize = kScanReadAhead;
  bool atEnd = false;

  auto seekTo = [&](uint64_t offset) {
    ClearReadBuffer();
    if (container->Seek(int64_t(offset)) != VELDFilmC::kOk) {
      status = kFilmInvalidFrame;
      return false;
    }
    atEnd = false;
    readSize = kScanReadAhead;
    return true;
  };
  // One block back along the chain; a chain must run strictly towards the start.
  auto stepBack = [&](uint32_t prevBlock) {
    if (pos == 0) {
      status = kFilmInvalidFrame;  // the start of the stream passed without a stop
      return false;
    }
    if (prevBlock >= pos) {
      status = kFilmCorrupted;
      return false;
    }
    pos = prevBlock;
    return seekTo(pos);
  };

  FilmBlock& base = blocks->base;
  FilmFrameBlock& frame = blocks->frame;
  while (!cancel) {
    int missing = DecodeFront(base);
    if (missing == 0 && base.blockLength.value < uint32_t(kFilmBaseLength)) missing = -1;
    uint8_t type = base.type.value;
    YMsgStructClass* block = nullptr;
    if (missing == 0) {
      switch (type) {
        case kFilmFrameBlock: block = &frame; break;
        case kFilmCursorBlock: block = &blocks->cursor1; break;
        case kFilmCursorBlock2: block = &blocks->cursor2; break;
        case kFilmSoundBlock: block = &blocks->sound; break;
        case kFilmDataBlock:
        case kFilmSoundDataBlock:
          if (forward) {
            const uint64_t next = uint64_t(pos) + base.blockLength.value;
            if (!seekTo(next)) return false;
            pos = uint32_t(next);
          } else if (!stepBack(base.prevBlock.value)) {
            return false;
          }
          continue;
        case kFilmEndBlock:
          status = kFilmInvalidFrame;
          return false;
        default:
          status = kFilmCorrupted;
          return false;
      }
      missing = DecodeFront(*block);
    }
    if (missing < 0) {
      status = kFilmCorrupted;
      return false;
    }
    if (missing > 0) {
      if (!atEnd && container->ReadInto(*readBuffer, std::max(missing, readSize), false) > 0)
        continue;
      atEnd = true;
      status = kFilmCorrupted;
      return false;
    }

    const uint32_t length = block->GetLength();
    if (type == kFilmFrameBlock) {
      if (frame.kind.value == kFilmKeyFrame) {
        place.lastKeyFrame = int32_t(frame.frameNumber.value);
        place.lastKeyFrameOffset = pos;
        *keyFrameSeen = true;
      }
      const uint32_t number = frame.frameNumber.value;
      const bool stop = frame.kind.value == kFilmFrameMarker &&
                        (forward ? number > place.currentFrame : number < place.currentFrame);
      if (stop) {
        *frameOut = number;
        place.currentFrame = number;
        place.nextBlockOffset = pos;
        if (!seekTo(pos)) return false;  // leave the container at the marker
        status = kFilmOk;
        return true;
      }
    }
    if (forward) {
      readBuffer->Consume(length);
      pos += length;
    } else if (!stepBack(base.prevBlock.value)) {
      return false;
    }
  }
  return false;
}

bool FilmIO::ScanToFrame(uint32_t frame, bool forward) {
  endOfData = 0;
  for (;;) {
    if (cancel) return false;
    uint32_t reached = 0;
    bool keyFrameSeen = false;
    if (!StepFrameMarker(&reached, &keyFrameSeen, forward)) return false;
    if (reached == frame) {
      place.scannedBackward = forward ? 0 : 1;
      // A backward scan meets a frame's key frame before its marker.
      place.scanPassedOwnKeyFrame = !forward && keyFrameSeen && place.lastKeyFrame == int32_t(reached);
      return true;
    }
  }
}

bool FilmIO::GoToFrame(unsigned frame) {
  status = kFilmNotOpened;
  if (!open || !container) return false;
  place.scanPassedOwnKeyFrame = false;
  if (frame == 0) {
    status = kFilmInvalidFrame;
    return false;
  }
  if (frame == place.currentFrame) {
    if (!SeekReadPosition()) {
      status = kFilmCorrupted;
      return false;
    }
    status = kFilmOk;
    return true;
  }
  IndexForSeeking();  // before positioning: its reads go past the container's read-ahead
  if (!SeekReadPosition()) {
    status = kFilmInvalidFrame;
    return false;
  }
  const bool found = ScanToFrame(frame, place.currentFrame < frame);
  if (!SettleIndexedPosition() || !found) return false;
  status = kFilmOk;
  return true;
}

bool FilmIO::SeekKeyFrame(int frame) {
  status = kFilmNotOpened;
  if (!open) return false;
  if (!GoToFrame(frame > 0 ? unsigned(frame) : 0)) return false;
  if (!place.scannedBackward) {
    // No key frame before the target (the recorder writes frame 1's after its marker): decoding
    // starts at the beginning of the film, as after Open.
    if (place.lastKeyFrame < 0) {
      const bool ok = SeekBlock(0);
      place.nextBlockOffset = 0;
      place.currentFrame = 0;
      return ok;
    }
    const bool ok = SeekBlock(place.lastKeyFrameOffset);
    place.nextBlockOffset = place.lastKeyFrameOffset;
    place.currentFrame = uint32_t(place.lastKeyFrame);
    return ok;
  }
  // Frame 1 counts as a key frame; and a frame whose own key frame the scan has just passed
  // needs no earlier one.
  if (place.currentFrame == 1 || place.scanPassedOwnKeyFrame) {
    place.lastKeyFrame = int32_t(place.currentFrame);
    place.lastKeyFrameOffset = place.nextBlockOffset;
    status = kFilmOk;
    return true;
  }
  for (;;) {
    uint32_t reached = 0;
    bool keyFrameSeen = false;
    if (!StepFrameMarker(&reached, &keyFrameSeen, false)) return false;
    if (keyFrameSeen || place.currentFrame == 1) {  // frame 1 counts as a key frame
      if (!SettleIndexedPosition()) return false;
      place.lastKeyFrame = int32_t(place.currentFrame);
      place.lastKeyFrameOffset = place.nextBlockOffset;
      status = kFilmOk;
      return true;
    }
  }
}
