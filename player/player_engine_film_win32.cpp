// The engine and its film: reading a film's header when it is loaded, opening it to play, and
// seeking in it, which decodes from a key frame into the movie window's hidden buffer.
#include "player_engine.h"

#include <new>

bool SGP_Player::FilmHasSound(const FilmHeaderRecord& h) {
  return h.version >= 2 && h.soundKind == 2;
}

// Header checks shared by loading and opening. Nothing divides by a rate of 0, the time record's
// signed words hold the rate and the frame count (a larger one would turn negative there and stop
// the clock), and no bitmap is sized from a picture the player could not show.
bool SGP_Player::CheckHeader(const FilmHeaderRecord& h) {
  if (h.version != 1 && h.version != 2) {
    m_status = SGP_INVALID_VERSION;
    return false;
  }
  const uint32_t most = uint32_t(INT32_MAX);
  if (h.frameRate == 0 || h.frameRate > most || h.lastFrame > most ||
      !SGP_PictureSizeValid(SGP_Rect{h.left, h.top, h.right, h.bottom})) {
    m_status = SGP_INVALID_FORMAT;
    return false;
  }
  return true;
}

bool SGP_Player::ReadFilmInfo() {
  if (!m_film || !m_film->Open(m_fileName.Text())) {
    m_status = SGP_OPEN_ERROR;
    CloseFilm();
    return false;
  }
  FilmHeaderRecord h;
  if (!m_film->ReadHeader(&h)) {
    m_status = SGP_CORRUPTED;
    m_film->Close();
    return false;
  }
  if (!CheckHeader(h)) {
    m_film->Close();
    return false;
  }
  SGP_TimeInfo t;
  t.rate = static_cast<int32_t>(h.frameRate);
  t.frameCount = static_cast<int32_t>(h.lastFrame);
  t.UpdateTotals();
  m_time = t;
  m_frameCount = t.frameCount;
  Send(m_notify, SGPM_SOUND, FilmHasSound(h) ? 1 : 0, 0);
  SendTime(m_notify, SGPM_INFO, t);
  SendTime(m_notify, SGPM_POSITION, t);
  m_film->Close();
  return true;
}

// A film that plays or waits paused is stopped first: the reader is about to read another.
bool SGP_Player::LoadOnEngineThread() {
  m_timer->KillTimer();
  m_state = SGP_STATE_STOPPED;
  m_fileName = m_loadPath;
  const bool read = ReadFilmInfo();
  CloseFilm();  // reading the header closed the reader again, on every path
  if (!read) ReportError();
  return read;
}

void SGP_Player::FinishLoad(bool loaded) {
  m_loaded = loaded;
  SetEvent(m_loadDone.Get());
}

// A reader may also close itself on a read error.
void SGP_Player::PublishFilmState() { m_filmOpen = m_film && m_film->IsOpen(); }

void SGP_Player::CloseFilm() {
  if (m_film) m_film->Close();
  m_filmReady = false;
  m_filmOpen = false;
}

// Every failure closes the reader again: a film left open with a bad header would otherwise be
// sought and played.
bool SGP_Player::OpenFilm() {
  m_time.Clear();
  m_markerFrame = 0;
  m_filmReady = false;
  if (!m_film) {
    m_status = SGP_OPEN_ERROR;
    return false;
  }
  if (!m_film->Open(m_fileName.Text())) {
    m_status = StatusFromFilmError(m_film->Status());
    CloseFilm();
    return false;
  }
  FilmHeaderRecord h;
  if (!m_film->ReadHeader(&h)) {
    m_status = SGP_CORRUPTED;
    CloseFilm();
    return false;
  }
  if (!CheckHeader(h)) {
    CloseFilm();
    return false;
  }
  m_time.frameCount = static_cast<int32_t>(h.lastFrame);
  m_frameCount = m_time.frameCount;
  m_frameRate = m_time.rate = static_cast<int32_t>(h.frameRate);
  UpdateInterval();
  if (!MakeFrameBitmap(h)) {
    m_status = SGP_INVALID_FORMAT;
    CloseFilm();
    return false;
  }
  m_time.UpdateTotals();
  SendTime(m_notify, SGPM_INFO, m_time);
  const RECT picture = {h.left, h.top, h.right, h.bottom};
  SendCopy(m_view, SGPM_GEOMETRY, SGP_SharedMessage::kInLParam, &picture, sizeof picture, 1);
  if (FilmHasSound(h)) {
    EnableSound();
  } else {
    DisableSound();
  }
  m_status = SGP_OK;
  m_filmReady = true;
  m_filmOpen = true;
  return true;
}

bool SGP_Player::MakeFrameBitmap(const FilmHeaderRecord& h) {
  FreeFrameBitmap();
  m_picture = SGP_Rect{h.left, h.top, h.right, h.bottom};
  brivo::ScopedGetDC desktop(GetDesktopWindow());
  if (!desktop) return false;
  std::unique_ptr<brivo::ScopedMemDC> dc(new (std::nothrow) brivo::ScopedMemDC(desktop.Get()));
  if (!dc || !*dc) return false;
  HBITMAP bitmap = CreateCompatibleBitmap(desktop.Get(), h.right - h.left, h.bottom - h.top);
  if (!bitmap) return false;
  m_frameBitmap.Reset(bitmap);
  m_oldBitmap = SelectObject(dc->Get(), bitmap);
  m_frameDC = std::move(dc);
  return true;
}

void SGP_Player::FreeFrameBitmap() {
  if (m_frameDC && m_oldBitmap) SelectObject(m_frameDC->Get(), m_oldBitmap);
  m_oldBitmap = nullptr;
  m_frameBitmap.Reset();
  m_frameDC.reset();
}

// Frame numbers need not run without a gap: a capture that fell behind folds frames away, and a
// film can start after frame 1. A frame of the film that no marker carries shows what playing
// shows there, the picture of the last marker below it: the reader goes to that marker's key
// frame, as for any other seek. Numbers outside the film keep the reader's refusal, and so do
// films whose stream cannot be sought.
bool SGP_Player::PositionForSeek(int frame) {
  const bool inFilm = frame >= 1 && frame <= m_time.frameCount;
  if (inFilm ? m_film->SeekKeyFrameUpTo(frame) : m_film->SeekKeyFrame(frame)) return true;
  m_status = StatusFromFilmError(m_film->Status());
  return false;
}

// Decoding from the film's first block shows, as playing from the start does, nothing but what
// it reads: the picture starts black and the cursor hidden.
void SGP_Player::ShowFilmStart(HWND view) {
  if (!m_frameDC) return;
  const int width = m_picture.right - m_picture.left;
  const int height = m_picture.bottom - m_picture.top;
  PatBlt(m_frameDC->Get(), 0, 0, width, height, BLACKNESS);
  const RECT area = {m_picture.left, m_picture.top, m_picture.right, m_picture.bottom};
  SendCopy(view, SGPM_DRAWRECT, SGP_SharedMessage::kInWParam, &area, sizeof area,
           reinterpret_cast<LPARAM>(m_frameDC->Get()));
  Send(view, SGPM_CURSORSHOW, 0, 0);
}

void SGP_Player::SeekFrame(int frame, int step) {
  if (Closing()) return;
  HWND view = m_view;
  if (!view || !IsWindow(view)) return;
  // A seek needs a film that opened completely; after a failed open nothing is sought.
  if (!m_filmReady || !m_film->IsOpen()) return;
  Send(view, SGPM_SEEKBEGIN, step, 0);
  if (!PositionForSeek(frame)) {
    Send(view, SGPM_SEEKEND, 0, 0);
    ReportError();
    return;
  }
  if (m_film->AtStart()) ShowFilmStart(view);
  // Decoding starts at a key frame, and the shape the cursor had there was set before it.
  uint32_t shape = 0;
  if (m_film->CursorShapeInForce(&shape))
    SendCopy(view, SGPM_CURSORSHAPE, SGP_SharedMessage::kInLParam, &shape, sizeof shape,
             sizeof shape);
  bool ended = false;
  const bool decoded = DecodeUntil(frame, &ended);
  // The end is told after the seek's end: the dialog takes the seek's end for playing again,
  // and a stopped view that came first would be overturned by it.
  Send(view, SGPM_SEEKEND, 0, 0);
  if (!decoded) {
    ReportError();  // ReadFrame has set the status
  } else if (ended) {
    OnEndOfFilm();
  } else if (m_time.frame > frame) {
    // The film skips numbers here: every frame up to the next marker shows what the frame sought
    // shows, so that is the frame reached, and a step back from it is not thrown forward again.
    m_time.frame = frame;
    m_time.UpdatePosition();
  }
}

// Decoding starts at the key frame before the frame sought. The sound of the frames on the way
// is past by the time they are decoded: played, it would trail the picture by up to the key-frame
// interval, and every step would replay it. Each ReadFrame reads the blocks of one frame, the one
// it answers, so its sound is held and played only when that frame is the one sought (or the
// film's end came first).
bool SGP_Player::DecodeUntil(int frame, bool* ended) {
  *ended = false;
  while (!Closing()) {
    int end = 0;
    int reached = 0;
    m_holdSound = true;
    const bool read = ReadFrame(&end, &reached);
    m_holdSound = false;
    if (read && (end || reached >= frame)) QueueHeldSound();
    m_heldSound.clear();
    if (!read) return false;
    if (end) {
      *ended = true;  // nothing further to read
      return true;
    }
    if (reached >= frame) return true;
  }
  return true;
}

void SGP_Player::GoToFrame(int frame) {
  if (frame <= m_time.frameCount) SeekFrame(frame, 1);
  PausePlaying();
  PostCopy(m_notify, SGPM_POSITION, &m_time, sizeof m_time);
  // A step that reached the end has stopped the engine, and a stopped engine ignores Resume.
  if (m_state == SGP_STATE_PAUSED) PostTo(m_notify, SGPM_PAUSED, 0, 0);
}
