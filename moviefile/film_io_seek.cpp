// FilmIO's positioning: frame scans that walk the stream one frame marker at a time, forwards by
// block lengths and backwards by the previous-block offsets, and the return to a key frame.
//
// Both walks are bounded by the file itself: a forward step moves on by at least one block base,
// a backward one only to a lower offset, so no damaged length or offset can make a scan loop.
#include "film_io.h"

#include "veld_film.h"
#include "ybuffer.h"

namespace {

const int kScanReadSize = 100;
// No block reaches 65,536 bytes: its element lengths are 16 bits.
const uint32_t kMaxBlockLength = 65535;

}  // namespace

bool FilmIO::SeekReadPosition() {
  if (!container || !readBuffer) return false;
  readBuffer->Reset();
  if (container->Seek(nextBlockOffset) != VELDFilmC::kOk) return false;
  endOfData = 0;
  return true;
}

bool FilmIO::SeekBlock(int offset) {
  status = kFilmReadError;
  if (!open || !container || !readBuffer) return false;
  status = kFilmInvalidFrame;
  readBuffer->Reset();
  if (container->Seek(offset) != VELDFilmC::kOk) return false;
  status = kFilmOk;
  return true;
}

// One step to the next frame marker beyond currentFrame in the given direction. keyFrameSeen
// tells whether a key frame block was met on the way.
bool FilmIO::StepFrameMarker(unsigned* frameOut, int* keyFrameSeen, bool forward) {
  *keyFrameSeen = 0;
  if (!container || !readBuffer) return false;
  uint32_t pos = uint32_t(container->Tell());
  readBuffer->Reset();
  int atEnd = 0;

  // Backwards to the block before the one at pos; the first block (offset 0) has none.
  auto stepBack = [&](uint32_t prev) {
    readBuffer->Reset();
    if (pos == 0) {
      status = kFilmInvalidFrame;
      return false;
    }
    if (prev >= pos) {
      status = kFilmCorrupted;
      return false;
    }
    pos = prev;
    atEnd = 0;
    if (container->Seek(pos) != VELDFilmC::kOk) {
      status = kFilmInvalidFrame;
      return false;
    }
    return true;
  };

  while (!cancel) {
    int missing = 0;
    HandlerResult outcome = kNeedMore;
    if (readBuffer->Used() >= unsigned(kFilmBaseLength)) {
      FilmBlock base;
      base.Decode(readBuffer->Data(), kFilmBaseLength);
      const uint32_t blockLength = base.blockLength.value;
      if (blockLength < uint32_t(kFilmBaseLength) || blockLength > kMaxBlockLength) {
        status = kFilmCorrupted;
        return false;
      }
      switch (base.type.value) {
        case kFilmFrameBlock: {
          FilmFrameBlock block;
          outcome = DecodeFront(block, missing);
          if (outcome != kHandled) break;
          const uint32_t number = block.frameNumber.value;
          const uint8_t kind = block.kind.value;
          if (kind == kFilmKeyFrame) {
            lastKeyFrame = int(number);
            lastKeyFrameOffset = pos;
            *keyFrameSeen = 1;
          }
          const bool stop = kind == kFilmFrameMarker &&
                            (forward ? number > currentFrame : number < currentFrame);
          if (stop) {
            *frameOut = number;
            currentFrame = number;
            nextBlockOffset = pos;
          }
          readBuffer->Consume(block.GetLength());
          if (!forward) {
            if (stop) {
              readBuffer->Reset();
              if (container->Seek(pos) != VELDFilmC::kOk) {
                status = kFilmInvalidFrame;
                return false;
              }
            } else if (!stepBack(block.prevBlock.value)) {
              return false;
            }
          } else if (stop) {
            readBuffer->Reset();
            if (container->Seek(pos) != VELDFilmC::kOk) {
              status = kFilmInvalidFrame;
              return false;
            }
          } else {
            pos += block.GetLength();
          }
          if (stop) return true;
          break;
        }
        case kFilmDataBlock:
        case kFilmSoundDataBlock:
          // Payload pieces are skipped unread.
          outcome = kHandled;
          if (forward) {
            readBuffer->Reset();
            const uint64_t next = uint64_t(pos) + blockLength;
            if (next > 0x7FFFFFFFu || container->Seek(int64_t(next)) != VELDFilmC::kOk) {
              status = kFilmInvalidFrame;
              return false;
            }
            pos = uint32_t(next);
            atEnd = 0;
          } else if (!stepBack(base.prevBlock.value)) {
            return false;
          }
          break;
        case kFilmCursorBlock:
        case kFilmCursorBlock2:
        case kFilmSoundBlock: {
          FilmCursorBlock v1;
          FilmCursorBlock2 v2;
          FilmSoundBlock sound;
          YMsgStructClass& block = base.type.value == kFilmCursorBlock    ? static_cast<YMsgStructClass&>(v1)
                                   : base.type.value == kFilmCursorBlock2 ? static_cast<YMsgStructClass&>(v2)
                                                                          : sound;
          outcome = DecodeFront(block, missing);
          if (outcome != kHandled) break;
          if (forward) {
            readBuffer->Consume(block.GetLength());
            pos += block.GetLength();
          } else if (!stepBack(base.prevBlock.value)) {
            return false;
          }
          break;
        }
        case kFilmEndBlock:
          status = kFilmInvalidFrame;
          return false;
        default:
          status = kFilmCorrupted;
          return false;
      }
    } else {
      missing = kFilmBaseLength - int(readBuffer->Used());
    }
    if (outcome == kFailed) return false;
    if (outcome == kHandled) continue;

    if (atEnd) {
      status = kFilmCorrupted;
      return false;
    }
    const int ask = missing > kScanReadSize ? missing : kScanReadSize;
    if (ReadMore(ask) <= 0) atEnd = 1;
  }
  return false;
}

bool FilmIO::ScanToFrame(unsigned frame, bool forward) {
  endOfData = 0;
  while (!cancel) {
    unsigned found = 0;
    int keyFrameSeen = 0;
    if (!StepFrameMarker(&found, &keyFrameSeen, forward)) return false;
    if (found == frame) {
      scannedBackward = forward ? 0 : 1;
      return true;
    }
  }
  return false;
}

bool FilmIO::GoToFrame(unsigned frame) {
  status = kFilmNotOpened;
  if (!open || !container || !readBuffer) return false;
  status = kFilmInvalidFrame;
  if (frame == 0) return false;
  if (frame == currentFrame) {
    if (!SeekReadPosition()) {
      status = kFilmCorrupted;
      return false;
    }
    status = kFilmOk;
    return true;
  }
  if (!SeekReadPosition()) return false;
  // A scan that runs out of markers or is cancelled leaves 10; a damaged stream 6.
  if (!ScanToFrame(frame, currentFrame < frame)) return false;
  status = kFilmOk;
  return true;
}

bool FilmIO::SeekKeyFrame(int frame) {
  status = kFilmNotOpened;
  if (!open) return false;
  if (!GoToFrame(unsigned(frame))) return false;
  if (!scannedBackward) {
    if (lastKeyFrame < 0) {
      status = kFilmInvalidFrame;  // no key frame met on the way
      return false;
    }
    if (!SeekBlock(int(lastKeyFrameOffset))) return false;
    nextBlockOffset = lastKeyFrameOffset;
    currentFrame = uint32_t(lastKeyFrame);
    endOfData = 0;
    return true;
  }
  // Frame 1, and the start of the stream, are as good as a key frame: decoding starts there.
  while (currentFrame != 1 && nextBlockOffset != 0) {
    unsigned found = 0;
    int keyFrameSeen = 0;
    status = kFilmInvalidFrame;
    if (!StepFrameMarker(&found, &keyFrameSeen, false)) return false;
    if (keyFrameSeen) break;
  }
  lastKeyFrame = int(currentFrame);
  lastKeyFrameOffset = nextBlockOffset;
  status = kFilmOk;
  return true;
}
