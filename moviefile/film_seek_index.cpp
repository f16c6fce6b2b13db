#include "film_seek_index.h"

#include "film_blocks.h"
#include "veld_film.h"

#include <algorithm>
#include <new>

namespace {

// Larger than any block a scan decodes whole (a cursor block with 65,535 shape bytes), so that a
// block that fits nowhere in one read is cut. One read takes many small blocks at once: the file
// scan's few bytes per read are what made it slow where file calls are dear.
const int kWindow = 128 * 1024;
// Far beyond any recording (about 70 hours of a busy desktop); the run just ends there.
const size_t kMaxBlocks = size_t(1) << 23;
const size_t kMaxFrames = size_t(1) << 21;

void* AllocateByNew(size_t bytes) { return ::operator new(bytes, std::nothrow); }
void ReleaseByDelete(void* block) { ::operator delete(block); }

}  // namespace

FilmSeekIndex::FilmSeekIndex() : FilmSeekIndex(Memory{AllocateByNew, ReleaseByDelete}) {}

FilmSeekIndex::FilmSeekIndex(Memory memory) : m_memory(memory) {}

FilmSeekIndex::~FilmSeekIndex() { Clear(); }

void FilmSeekIndex::Clear() {
  m_blocks.Clear();
  m_frames.Clear();
  m_shapes.Clear();
  m_cursor = SIZE_MAX;
}

bool FilmSeekIndex::Build(VELDFilmC& container) {
  Clear();
  // The read window, owned for this call.
  struct Window {
    const Memory& memory;
    uint8_t* bytes;
    ~Window() {
      if (bytes) memory.release(bytes);
    }
  } window{m_memory, static_cast<uint8_t*>(m_memory.allocate(kWindow))};
  if (!window.bytes) return false;
  const int64_t dataLength = container.DataLength();
  int64_t windowStart = 0;
  int windowLength = 0;

  FilmBlock base;
  FilmFrameBlock frame;
  FilmCursorBlock cursor1;
  FilmCursorBlock2 cursor2;
  FilmSoundBlock sound;

  // The bytes from pos to the end of what was read, read anew from pos when fewer than `need`
  // are there and the file has more.
  bool readable = true;
  auto bytesAt = [&](uint32_t pos, int need, int* available) {
    const bool inside = pos >= windowStart && pos <= windowStart + windowLength;
    int have = inside ? int(windowStart + windowLength - pos) : 0;
    if (have < need && (!inside || windowStart + windowLength < dataLength)) {
      const int got = container.ReadAt(pos, window.bytes, kWindow);
      if (got < 0) readable = false;
      windowStart = pos;
      windowLength = std::max(got, 0);
      have = windowLength;
    }
    *available = have;
    return window.bytes + (pos - windowStart);
  };

  uint32_t pos = 0;
  while (m_blocks.Size() < kMaxBlocks && m_frames.Size() < kMaxFrames) {
    int available = 0;
    const uint8_t* bytes = bytesAt(pos, kFilmBaseLength, &available);
    if (!readable) break;
    base.ResetDecode();
    if (available < kFilmBaseLength || base.DecodeFromBytes(bytes, available) != 0) break;
    if (!m_blocks.Empty() && base.prevBlock.value != m_blocks.Back()) break;

    const uint8_t type = base.type.value;
    uint64_t next = 0;
    if (type == kFilmDataBlock || type == kFilmSoundDataBlock) {
      // Scans skip payloads by their stated length, unread; other blocks go by what they decode.
      if (base.blockLength.value < uint32_t(kFilmBaseLength)) break;
      next = uint64_t(pos) + base.blockLength.value;
      if (next > uint64_t(dataLength)) break;
    } else {
      YMsgStructClass* block = nullptr;
      switch (type) {
        case kFilmFrameBlock: block = &frame; break;
        case kFilmCursorBlock: block = &cursor1; break;
        case kFilmCursorBlock2: block = &cursor2; break;
        case kFilmSoundBlock: block = &sound; break;
        default: break;  // the end block, or a block no scan passes
      }
      if (!block) break;
      block->ResetDecode();
      int missing = block->DecodeFromBytes(bytes, available);
      if (missing > 0) {
        bytes = bytesAt(pos, available + missing, &available);
        if (!readable) break;
        block->ResetDecode();
        missing = block->DecodeFromBytes(bytes, available);
      }
      if (missing != 0) break;
      next = uint64_t(pos) + block->GetLength();
    }
    const FilmCursorBlock* cursor = type == kFilmCursorBlock    ? &cursor1
                                    : type == kFilmCursorBlock2 ? &cursor2
                                                                : nullptr;

    // Running out of memory ends the run here; scans then go on along the file.
    const bool indexed = type == kFilmFrameBlock && (frame.kind.value == kFilmKeyFrame ||
                                                     frame.kind.value == kFilmFrameMarker);
    if (!m_blocks.Push(pos)) break;
    if (indexed &&
        !m_frames.Push({pos, frame.frameNumber.value, frame.kind.value == kFilmKeyFrame})) {
      m_blocks.Pop();
      break;
    }
    // The shape is a 32-bit id, least significant byte first; shorter shape bytes set none.
    if (cursor && cursor->shapeChanged.value != 0 && cursor->shape.DataSize() >= 4) {
      const uint8_t* b = static_cast<const uint8_t*>(cursor->shape.Data());
      const uint32_t shape = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                             uint32_t(b[3]) << 24;
      if (!m_shapes.Push({pos, shape})) {
        m_blocks.Pop();
        break;
      }
    }
    pos = uint32_t(next);
  }
  if (!readable) {
    Clear();
    return false;
  }
  m_blocks.ShrinkToFit();
  m_frames.ShrinkToFit();
  return true;
}

bool FilmSeekIndex::ShapeBefore(uint32_t offset, uint32_t* shape) const {
  if (m_blocks.Empty() || offset > m_blocks.Back()) return false;
  const auto at = std::lower_bound(m_shapes.begin(), m_shapes.end(), offset,
                                   [](const ShapeEntry& e, uint32_t o) { return e.offset < o; });
  if (at == m_shapes.begin()) return false;
  *shape = (at - 1)->shape;
  return true;
}

bool FilmSeekIndex::Covers(uint32_t offset) const {
  return std::binary_search(m_blocks.begin(), m_blocks.end(), offset);
}

// The entry a step from pos examines first: forwards the first at or after pos, backwards the
// last at or before it. *none when there is no such entry.
size_t FilmSeekIndex::FirstEntry(uint32_t pos, bool forward, bool* none) const {
  const auto at = std::lower_bound(m_frames.begin(), m_frames.end(), pos,
                                   [](const Entry& e, uint32_t p) { return e.offset < p; });
  size_t i = size_t(at - m_frames.begin());
  *none = false;
  if (forward) {
    *none = i == m_frames.Size();
  } else if (at == m_frames.end() || at->offset != pos) {
    if (i == 0) *none = true;
    else --i;
  }
  return i;
}

bool FilmSeekIndex::Step(ScanState* state, bool forward) {
  size_t i = 0;
  if (m_cursor < m_frames.Size() && m_frames[m_cursor].offset == state->pos) {
    i = m_cursor;
  } else {
    if (!Covers(state->pos)) return false;
    bool none = false;
    i = FirstEntry(state->pos, forward, &none);
    if (none) return false;  // the step would run out of the covered blocks
  }

  int32_t key = -1;
  uint32_t keyOffset = 0;
  for (;;) {
    const Entry& e = m_frames[i];
    if (e.key) {
      key = int32_t(e.number);
      keyOffset = e.offset;
    } else if (forward ? e.number > state->currentFrame : e.number < state->currentFrame) {
      state->pos = e.offset;
      state->currentFrame = e.number;
      state->keyFrame = key;
      state->keyFrameOffset = keyOffset;
      m_cursor = i;
      return true;
    }
    if (forward ? i + 1 == m_frames.Size() : i == 0) return false;
    i = forward ? i + 1 : i - 1;
  }
}
