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

bool FilmIO::CursorShapeInForce(uint32_t* shape) {
  return IndexForSeeking() && seekIndex.ShapeBefore(place.nextBlockOffset, shape);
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

// A seek that fails leaves the reader where it stood, the container back at that place, so that
// reading or seeking again goes on from there.
void FilmIO::GiveBackPlace(const Place& before) {
  place = before;
  indexedPositionPending = 0;
  ClearReadBuffer();
  if (container && container->Seek(place.nextBlockOffset) == VELDFilmC::kOk) endOfData = 0;
}

// Key frames a step passes going forwards lie before where it stops; going back they lie after
// it, and the last key frame known is then none.
bool FilmIO::StepFrameMarker(uint32_t* frameOut, KeyFrameMet* met, bool forward) {
  *met = KeyFrameMet();
  bool stepped = false;
  if (indexState == kIndexReady && !cancel) {
    FilmSeekIndex::ScanState scan;
    scan.pos = indexedPositionPending ? place.nextBlockOffset : uint32_t(container->Tell());
    scan.currentFrame = place.currentFrame;
    if (seekIndex.Step(&scan, forward)) {
      *frameOut = scan.currentFrame;
      place.currentFrame = scan.currentFrame;
      place.StandAt(scan.pos);
      met->number = scan.keyFrame;
      met->offset = scan.keyFrameOffset;
      indexedPositionPending = 1;
      status = kFilmOk;
      stepped = true;
    }
  }
  if (!stepped) {
    if (!SettleIndexedPosition() || !StepFrameMarkerInFile(frameOut, met, forward)) return false;
  }
  if (met->number >= 0) {
    place.lastKeyFrame = forward ? met->number : -1;
    place.lastKeyFrameOffset = forward ? met->offset : 0;
  }
  return true;
}

bool FilmIO::StepFrameMarkerInFile(uint32_t* frameOut, KeyFrameMet* met, bool forward) {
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
  // Where reading stopped no block may begin (the film's end, a block cut short): a step from
  // there begins at the block the reader read last.
  bool mayBeginBefore = place.blockBeforeKnown && pos == place.nextBlockOffset &&
                        place.blockBeforeOffset < pos;

  FilmBlock& base = blocks->base;
  FilmFrameBlock& frame = blocks->frame;
  while (!cancel) {
    int missing = DecodeFront(base);
    const uint8_t type = base.type.value;
    const bool piece = type == kFilmDataBlock || type == kFilmSoundDataBlock;
    // Going forward pieces are skipped by their blockLength, and one that would not get past its
    // base holds the scan; going back a piece is left by its prevBlock, which needs no length.
    // Every other block goes by the length its fields give, as reading takes it.
    if (missing == 0 && piece && forward && base.blockLength.value < uint32_t(kFilmBaseLength))
      missing = -1;
    YMsgStructClass* block = nullptr;
    if (missing == 0) {
      switch (type) {
        case kFilmFrameBlock: block = &frame; break;
        case kFilmCursorBlock: block = &blocks->cursor1; break;
        case kFilmCursorBlock2: block = &blocks->cursor2; break;
        case kFilmSoundBlock: block = &blocks->sound; break;
        case kFilmDataBlock:
        case kFilmSoundDataBlock:
          break;
        case kFilmEndBlock:
          if (forward) {
            status = kFilmInvalidFrame;
            return false;
          }
          break;  // a step back passes it like any block before the first marker it stops at
        default:
          missing = -1;
          break;
      }
      if (block) missing = DecodeFront(*block);
    }
    if (missing > 0 && !atEnd) {
      if (container->ReadInto(*readBuffer, std::max(missing, readSize), false) > 0) continue;
      atEnd = true;
    }
    if (missing != 0) {
      if (mayBeginBefore) {
        mayBeginBefore = false;
        pos = place.blockBeforeOffset;
        if (!seekTo(pos)) return false;
        continue;
      }
      status = kFilmCorrupted;
      return false;
    }
    mayBeginBefore = false;

    if (!block) {  // a piece or the end block: passed unread
      if (!forward) {
        if (!stepBack(base.prevBlock.value)) return false;
        continue;
      }
      const uint64_t next = uint64_t(pos) + base.blockLength.value;
      if (!seekTo(next)) return false;
      pos = uint32_t(next);
      continue;
    }

    const uint32_t length = block->GetLength();
    if (type == kFilmFrameBlock) {
      if (frame.kind.value == kFilmKeyFrame) {
        met->number = int32_t(frame.frameNumber.value);
        met->offset = pos;
      }
      const uint32_t number = frame.frameNumber.value;
      const bool stop = frame.kind.value == kFilmFrameMarker &&
                        (forward ? number > place.currentFrame : number < place.currentFrame);
      if (stop) {
        *frameOut = number;
        place.currentFrame = number;
        place.StandAt(pos);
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
    KeyFrameMet met;
    if (!StepFrameMarker(&reached, &met, forward)) return false;
    if (reached == frame) {
      place.scannedBackward = forward ? 0 : 1;
      // A backward scan meets a frame's key frame before its marker.
      place.scanPassedOwnKeyFrame = !forward && met.number == int32_t(reached);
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
  // The frame being read: the reader keeps its place.
  if (frame == place.currentFrame) {
    if (!SeekReadPosition()) {
      status = kFilmCorrupted;
      return false;
    }
    status = kFilmOk;
    return true;
  }
  const Place before = place;
  IndexForSeeking();  // before positioning: its reads go past the container's read-ahead
  if (!SeekReadPosition()) {
    status = kFilmInvalidFrame;
    GiveBackPlace(before);
    return false;
  }
  const bool found = ScanToFrame(frame, place.currentFrame < frame);
  if (!SettleIndexedPosition() || !found) {
    const FilmStatus failure = status;
    GiveBackPlace(before);
    status = failure;
    return false;
  }
  status = kFilmOk;
  return true;
}

bool FilmIO::SeekKeyFrame(int frame) {
  status = kFilmNotOpened;
  if (!open) return false;
  const Place before = place;
  auto fail = [&] {
    const FilmStatus failure = status;
    GiveBackPlace(before);
    status = failure;
    return false;
  };
  // The frame being read is reached without a scan, from wherever in it the reader stands.
  const bool scans = frame <= 0 || unsigned(frame) != place.currentFrame;
  if (!GoToFrame(frame > 0 ? unsigned(frame) : 0)) return false;
  if (!scans || !place.scannedBackward) {
    // No key frame known before the target (the recorder writes frame 1's after its marker):
    // decoding starts at the beginning of the film, as after Open.
    if (place.lastKeyFrame < 0) {
      if (!SeekBlock(0)) return fail();
      place.StandAt(0);
      place.currentFrame = 0;
      return true;
    }
    if (!SeekBlock(place.lastKeyFrameOffset)) return fail();
    place.StandAt(place.lastKeyFrameOffset);
    place.currentFrame = uint32_t(place.lastKeyFrame);
    return true;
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
    KeyFrameMet met;
    if (!StepFrameMarker(&reached, &met, false)) return fail();
    if (met.number >= 0 || place.currentFrame == 1) {  // frame 1 counts as a key frame
      if (!SettleIndexedPosition()) return fail();
      place.lastKeyFrame = int32_t(place.currentFrame);
      place.lastKeyFrameOffset = place.nextBlockOffset;
      status = kFilmOk;
      return true;
    }
  }
}

// The last marker that a scan from the start of the stream stops at before one above the frame
// or the film's end (0 when the first is above it): the frame's picture is that marker's. The
// reader is given back its place.
bool FilmIO::LastMarkerUpTo(uint32_t frame, uint32_t* marker) {
  const Place before = place;
  auto finish = [&](bool found) {
    const FilmStatus answer = found ? kFilmOk : status;
    GiveBackPlace(before);
    status = answer;
    return found;
  };
  place = Place();
  IndexForSeeking();
  if (!SeekReadPosition()) {
    status = kFilmInvalidFrame;
    return finish(false);
  }
  *marker = 0;
  for (;;) {
    uint32_t reached = 0;
    KeyFrameMet met;
    if (!StepFrameMarker(&reached, &met, true)) {
      // The end block after the last marker: that one is the frame's. Damage is not passed.
      return finish(status == kFilmInvalidFrame && !cancel);
    }
    if (reached > frame) return finish(true);
    *marker = reached;
  }
}

bool FilmIO::SeekKeyFrameUpTo(int frame) {
  if (SeekKeyFrame(frame)) return true;
  if (status != kFilmInvalidFrame || frame <= 0) return false;
  uint32_t marker = 0;
  if (!LastMarkerUpTo(uint32_t(frame), &marker)) return false;
  if (marker > 0) return SeekKeyFrame(int(marker));
  if (!SeekBlock(0)) return false;
  place = Place();  // as after Open
  endOfData = 0;
  return true;
}
