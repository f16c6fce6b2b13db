// Where a plain film's frame markers and key frames lie, gathered in one pass over its block
// headers, so that frame scans step through them in memory instead of along the file.
//
// The index covers the run of blocks from the start of the stream that a file scan passes the
// same way in both directions: each block decodes as the scan decodes it, and each names the one
// before it as its previous block. The run ends before the first block that is not so (the end
// block, a cut or undecodable block, a break in the chain, a length that leaves the data). A step
// that would go beyond the run is not taken here; the reader then scans the file as before, so
// every answer, damaged films included, is the file scan's own. Its size is bounded by the film's
// length and by fixed caps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VELDFilmC;

class FilmSeekIndex {
public:
  // What a frame scan carries from one step to the next.
  struct ScanState {
    uint32_t pos = 0;  // data-stream offset of the block the step starts at
    uint32_t currentFrame = 0;
    int32_t keyFrame = -1;  // out: the key frame the step met last, in its direction; -1 none
    uint32_t keyFrameOffset = 0;
  };

  // Reads the block headers through the container's direct reads; false when the film cannot be
  // read that way (a whole-stream compressed or enciphered data stream).
  bool Build(VELDFilmC& container);

  // One step to the next frame marker whose number lies beyond state->currentFrame in the
  // direction, as the file scan takes it, telling the key frame it met last. False, with nothing
  // changed, when the step would leave the covered run.
  bool Step(ScanState* state, bool forward);

  void Clear();
  size_t BlockCount() const { return m_blocks.size(); }
  size_t FrameCount() const { return m_frames.size(); }

private:
  struct Entry {
    uint32_t offset;
    uint32_t number;
    bool key;  // a key frame block; else a frame marker
  };
  bool Covers(uint32_t offset) const;
  size_t FirstEntry(uint32_t pos, bool forward, bool* none) const;

  std::vector<uint32_t> m_blocks;  // offsets of the covered blocks, ascending
  std::vector<Entry> m_frames;     // markers and key frames among them, in stream order
  size_t m_cursor = SIZE_MAX;      // entry of the marker the last step stopped at
};
