// Where a plain film's frame markers and key frames lie, gathered in one pass over its block
// headers, so that frame scans step through them in memory instead of along the file.
//
// The index covers the run of blocks from the start of the stream that a file scan passes the
// same way in both directions: each block decodes as the scan decodes it, and each names the one
// before it as its previous block. The run ends before the first block that is not so (the end
// block, a cut or undecodable block, a break in the chain, a length that leaves the data). A step
// that would go beyond the run is not taken here; the reader then scans the file as before, so
// every answer, damaged films included, is the file scan's own. Its size is bounded by the film's
// length and by fixed caps, and by the memory it gets: a growth that is refused ends the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class VELDFilmC;

class FilmSeekIndex {
public:
  // Where the index's memory comes from. The programs' operator new answers null when it has
  // none, never throws; an allocator given here reports failure the same way.
  struct Memory {
    void* (*allocate)(size_t bytes);
    void (*release)(void* block);
  };
  FilmSeekIndex();
  explicit FilmSeekIndex(Memory memory);
  ~FilmSeekIndex();
  FilmSeekIndex(const FilmSeekIndex&) = delete;
  FilmSeekIndex& operator=(const FilmSeekIndex&) = delete;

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

  // The cursor shape that the last cursor sample carrying one set before the block at offset;
  // false when none did or the offset lies beyond the covered run.
  bool ShapeBefore(uint32_t offset, uint32_t* shape) const;

  void Clear();
  size_t BlockCount() const { return m_blocks.Size(); }
  size_t FrameCount() const { return m_frames.Size(); }

private:
  struct Entry {
    uint32_t offset;
    uint32_t number;
    bool key;  // a key frame block; else a frame marker
  };

  // A growable array of plain values whose growth answers false when the memory is refused.
  template <typename T>
  class Array {
  public:
    explicit Array(const Memory& memory) : m_memory(memory) {}
    ~Array() { Clear(); }
    bool Push(const T& value) {
      if (m_size == m_capacity && !Reserve(m_capacity ? m_capacity * 2 : 64)) return false;
      m_data[m_size++] = value;
      return true;
    }
    void Pop() { --m_size; }
    // Gives back the room beyond the size, when a block of that size can be had.
    void ShrinkToFit() {
      if (m_size < m_capacity) Reserve(m_size);
    }
    void Clear() {
      if (m_data) m_memory.release(m_data);
      m_data = nullptr;
      m_size = m_capacity = 0;
    }
    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    const T& operator[](size_t i) const { return m_data[i]; }
    const T& Back() const { return m_data[m_size - 1]; }

  private:
    bool Reserve(size_t capacity) {
      if (capacity == 0) {
        Clear();
        return true;
      }
      T* data = static_cast<T*>(m_memory.allocate(capacity * sizeof(T)));
      if (!data) return false;
      if (m_size) memcpy(data, m_data, m_size * sizeof(T));
      if (m_data) m_memory.release(m_data);
      m_data = data;
      m_capacity = capacity;
      return true;
    }

    const Memory& m_memory;
    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
  };

  struct ShapeEntry {
    uint32_t offset;  // of the cursor block
    uint32_t shape;
  };

  bool Covers(uint32_t offset) const;
  size_t FirstEntry(uint32_t pos, bool forward, bool* none) const;

  Memory m_memory;
  Array<uint32_t> m_blocks{m_memory};  // offsets of the covered blocks, ascending
  Array<Entry> m_frames{m_memory};     // markers and key frames among them, in stream order
  // The shape changes among them: key frames carry no shape, so a seek that starts decoding at
  // one learns the shape in force there from here.
  Array<ShapeEntry> m_shapes{m_memory};
  size_t m_cursor = SIZE_MAX;          // entry of the marker the last step stopped at
};
