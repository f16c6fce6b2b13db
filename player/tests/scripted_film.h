// A film source for the engine's tests: hands out a scripted list of blocks as the movie reader
// would (a fresh record per item, payloads the caller frees), with failures on request.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "film_source.h"
#include "player_logic.h"

struct ScriptedBlock {
  uint32_t type = 2;
  uint32_t kind = 2;
  SGP_Rect rect = {0, 0, 0, 0};
  uint32_t frameNumber = 0;
  std::vector<uint8_t> bytes;  // pixels, sound samples or cursor shape
  uint32_t x = 0, y = 0, visible = 1, shapeChanged = 0;
};

class ScriptedFilm : public SGP_FilmSource {
public:
  FilmHeaderRecord header;
  std::vector<ScriptedBlock> blocks;
  std::string path = "fixture.sgm";  // the one path that opens
  int openStatus = 1;                // the reader's status when the path does not open
  bool headerFails = false;
  // The file ends inside this block: reading it fails and leaves a half-filled record, and so does
  // every read after it.
  int cutAt = -1;
  // Reading this block first sets `held` and waits for `release` (both set by the test), so a
  // test can act while the engine is inside that read.
  int holdAt = -1;
  HANDLE held = nullptr;
  HANDLE release = nullptr;
  // Opens while a read is held there: the reader used by two threads at once. `touched` (if
  // given) is set at the first.
  std::atomic<int> overlaps{0};
  HANDLE touched = nullptr;

  std::atomic<int> opens{0};
  std::atomic<int> closes{0};
  std::atomic<bool> open{false};

  bool Open(const char* p) override {
    ++opens;
    if (m_holding) {
      ++overlaps;
      if (touched) SetEvent(touched);
    }
    if (!p || path != p) {
      m_status = openStatus;
      return false;
    }
    open = true;
    m_pos = 0;
    m_status = 0;
    return true;
  }

  bool ReadHeader(FilmHeaderRecord* h) override {
    if (!open) {
      m_status = 3;
      return false;
    }
    if (headerFails) {
      m_status = 6;
      return false;
    }
    *h = header;
    m_status = 0;
    return true;
  }

  bool ReadBlock(FilmReadItem* item) override {
    if (!open) {
      m_status = 3;
      return false;
    }
    if (m_pos >= blocks.size()) {
      m_status = 6;
      return false;
    }
    if (cutAt >= 0 && static_cast<int>(m_pos) >= cutAt) {
      // A frame whose payload never completed: its record still belongs to the caller.
      FilmFrameRecord* r = new FilmFrameRecord();
      r->kind = 1;
      r->length = 16;
      r->data = new uint8_t[16]();
      item->type = 2;
      item->record = r;
      m_status = 6;
      return false;
    }
    if (holdAt >= 0 && static_cast<int>(m_pos) == holdAt && held && release) {
      holdAt = -1;
      m_holding = true;
      SetEvent(held);
      WaitForSingleObject(release, 30000);
      m_holding = false;
    }
    const ScriptedBlock& b = blocks[m_pos];
    ++m_pos;
    m_status = 0;
    item->type = b.type;
    switch (b.type) {
      case 2: {
        FilmFrameRecord* r = new FilmFrameRecord();
        r->kind = b.kind;
        r->left = b.rect.left;
        r->top = b.rect.top;
        r->right = b.rect.right;
        r->bottom = b.rect.bottom;
        r->frameNumber = b.frameNumber;
        r->data = CopyBytes(b.bytes);
        r->length = static_cast<uint32_t>(b.bytes.size());
        item->record = r;
        break;
      }
      case 4:
      case 10: {
        FilmCursorRecord* r = new FilmCursorRecord();
        r->x = b.x;
        r->y = b.y;
        r->visible = b.visible;
        r->shapeChanged = b.shapeChanged;
        r->data = CopyBytes(b.bytes);
        r->length = static_cast<uint32_t>(b.bytes.size());
        item->record = r;
        break;
      }
      case 11: {
        FilmSoundRecord* r = new FilmSoundRecord();
        r->data = CopyBytes(b.bytes);
        r->length = static_cast<uint32_t>(b.bytes.size());
        item->record = r;
        break;
      }
      default:
        break;
    }
    return true;
  }

  // The last key frame at or before the marker of the frame, else the marker itself.
  bool SeekKeyFrame(int frame) override {
    if (!open) {
      m_status = 3;
      return false;
    }
    int marker = -1;
    for (size_t i = 0; i < blocks.size() && frame > 0; ++i) {
      if (blocks[i].type == 2 && blocks[i].kind == 2 && blocks[i].frameNumber == uint32_t(frame)) {
        marker = static_cast<int>(i);
        break;
      }
    }
    if (marker < 0) {
      m_status = 10;
      return false;
    }
    int start = marker;
    for (int i = marker - 1; i >= 0; --i) {
      if (blocks[i].type == 2 && blocks[i].kind == 0) {
        start = i;
        break;
      }
    }
    m_pos = static_cast<size_t>(start);
    m_status = 0;
    return true;
  }

  // A frame no marker carries shows the picture of the last marker below it, as reading from the
  // start meets them; before the first marker nothing is read.
  bool SeekKeyFrameUpTo(int frame) override {
    if (SeekKeyFrame(frame)) return true;
    if (m_status != 10 || frame <= 0) return false;
    uint32_t below = 0;
    for (const ScriptedBlock& b : blocks) {
      if (b.type != 2 || b.kind != 2 || b.frameNumber <= below) continue;
      if (b.frameNumber > uint32_t(frame)) break;
      below = b.frameNumber;
    }
    if (below > 0) return SeekKeyFrame(static_cast<int>(below));
    m_pos = 0;
    m_status = 0;
    return true;
  }
  bool AtStart() override { return open && m_pos == 0; }

  void Close() override {
    ++closes;
    open = false;
  }
  bool IsOpen() override { return open; }
  int Status() override { return m_status; }

private:
  static uint8_t* CopyBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    uint8_t* copy = new uint8_t[bytes.size()];
    memcpy(copy, bytes.data(), bytes.size());
    return copy;
  }

  size_t m_pos = 0;
  std::atomic<int> m_status{0};
  std::atomic<bool> m_holding{false};
};
