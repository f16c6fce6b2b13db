// SGP_Player: the engine's thread, its commands, the frame timer and what one frame tick reads,
// draws and plays. Loading, opening and seeking a film are in player_engine_film_win32.cpp, the
// messages to the window side in player_engine_transport_win32.cpp.
#include "player_engine.h"

#include <new>

#include "sound_out_format.h"
#include "ylog.h"

namespace {

// Each id is given to its waitable object when that is made. Action gets it back from SignalledId
// and picks the handler by it, so no two may be equal.
constexpr int kStopId = 0;
constexpr int kCommandsId = 1;
constexpr int kTimerId = 2;
constexpr int kSoundId = 3;

// The item types the reader hands out.
constexpr uint32_t kItemFrame = 2;
// ReadFrame and FreeItem treat both cursor types alike.
constexpr uint32_t kItemCursor = 4;
constexpr uint32_t kItemEnd = 8;
constexpr uint32_t kItemCursor2 = 10;
constexpr uint32_t kItemSound = 11;
// Preset before each ReadBlock: an item whose type was left untouched ends in ReadFrame's default
// branch as corrupted.
constexpr uint32_t kItemNone = 13;

// Key and changed rectangles carry pixels and are both drawn; a marker carries none and completes
// a frame.
constexpr uint32_t kKindKey = 0;
constexpr uint32_t kKindChanged = 1;
constexpr uint32_t kKindMarker = 2;

// A record the reader allocated, payload first.
void FreeItem(FilmReadItem* item) {
  if (!item->record) return;
  // The type alone tells which class the record has, and so which buffers must be released before
  // the delete.
  switch (item->type) {
    case kItemFrame: {
      FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item->record);
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
      break;
    }
    case kItemCursor:
    case kItemCursor2: {
      FilmCursorRecord* r = static_cast<FilmCursorRecord*>(item->record);
      r->ReleaseData();
      delete r;
      break;
    }
    case kItemSound: {
      FilmSoundRecord* r = static_cast<FilmSoundRecord*>(item->record);
      r->ReleaseData();
      r->ReleaseCompressed();
      delete r;
      break;
    }
    default:
      return;  // not a record of a known kind: not ours to free
  }
  // A second FreeItem on the same item then finds nothing to do.
  item->record = nullptr;
}

// Waits for the handle while serving the messages other threads send to this one: the engine
// may be inside a message to a window of this thread.
void WaitServingSentMessages(HANDLE handle) {
  // A null handle returns at once. The wait answers WAIT_OBJECT_0 when the handle is signalled and
  // WAIT_OBJECT_0 + 1 when another thread's sent message is waiting; only the latter goes round
  // again.
  while (handle) {
    const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;
    MSG msg;
    // PeekMessage delivers sent messages while it looks. With this filter and PM_NOREMOVE, posted
    // messages and input stay in the queue for the normal message loop.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

// The load event is manual-reset and starts unsignalled. Allocations may fail and leave null
// members, which is why later code tests them. The thread starts last, since Action waits on the
// set filled here.
SGP_Player::SGP_Player(SGP_FilmSource* source)
    : m_film(source), m_loadDone(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  m_stop = new (std::nothrow) YEventC(kStopId);
  m_commands = new (std::nothrow) SGP_CommandQueue(kCommandsId);
  m_timer = new (std::nothrow) YTimerEventC(kTimerId);
  if (m_stop) m_waitSet.Add(m_stop);
  if (m_commands) m_waitSet.Add(m_commands);
  if (m_timer) m_waitSet.Add(m_timer);
  YThreadClass::Start();
}

// The order matters: raise the closing flag, wake the thread, wait for its end, and only then take
// apart what it used.
SGP_Player::~SGP_Player() {
  LogPrintf(0, 0, "SGP_Player::~SGP_Player.1\n");
  // Reading loops end at their next turn, so a long seek does not hold up the join.
  m_closing = 1;
  Stop();
  LogPrintf(0, 0, "SGP_Player::~SGP_Player.2\n");
  // The engine may be inside a message to a window of this thread (it read the closing flag just
  // before it was set).
  WaitServingSentMessages(ThreadHandle());
  Join(sys::kInfinite);
  LogPrintf(0, 0, "SGP_Player::~SGP_Player.3\n");
  // Only after the join, because Action waits on this set and calls through these pointers until
  // it returns.
  if (m_stop) m_waitSet.Remove(m_stop);
  if (m_commands) m_waitSet.Remove(m_commands);
  if (m_timer) m_waitSet.Remove(m_timer);
  delete m_stop;
  delete m_commands;
  delete m_timer;
  m_stop = nullptr;
  m_commands = nullptr;
  m_timer = nullptr;
  StopSound();
  LogPrintf(0, 0, "SGP_Player::~SGP_Player.4\n");
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back in
  // first.
  if (m_frameDC && m_oldBitmap) SelectObject(m_frameDC->Get(), m_oldBitmap);
  m_oldBitmap = nullptr;
  m_frameBitmap.Reset();
  LogPrintf(0, 0, "SGP_Player::~SGP_Player.5\n");
  m_frameDC.reset();
  LogPrintf(0, 0, "SGP_Player::~SGP_Player.6\n");
  if (m_film) m_film->Close();
}

// The engine thread's loop: one signalled object is served per turn, so commands, frame ticks and
// sound notices never overlap. Only the stop event leaves it.
void SGP_Player::Action() {
  for (;;) {
    if (m_waitSet.Wait(sys::kInfinite) != SEM_EVENT) continue;
    switch (m_waitSet.SignalledId()) {
      case kStopId: return;
      case kCommandsId: OnCommand(); break;
      case kTimerId: OnFrameTimer(); break;
      case kSoundId: OnSoundNotify(); break;
      default: break;
    }
    PublishFilmState();
  }
}

// Only posts the event and does not wait; the destructor joins the thread afterwards.
int SGP_Player::Stop() {
  if (m_stop) m_stop->Post();
  return 1;
}

// ---- UI thread ----

void SGP_Player::SetWindows(HWND notify, HWND view) {
  m_notify = notify;
  m_view = view;
}

// From here on Send and PostTo drop their messages and the reading loops end, but the thread runs
// until the destructor stops it.
void SGP_Player::SetClosing() { m_closing = 1; }

// True means queued, not carried out. What the command does is decided in OnCommand, by the state
// the engine has when it is popped.
bool SGP_Player::Push(int command, int argument) {
  return m_commands && m_commands->Push(SGP_CommandRecord{command, argument});
}

bool SGP_Player::CmdOpen(int mode) {
  const bool ok = mode == 1 ? Push(SGP_CMD_OPENPAUSED, 1) : Push(SGP_CMD_PLAY, mode);
  if (!ok) ReportError();
  return ok;
}

bool SGP_Player::CmdStepTo(int frame) {
  if (Push(SGP_CMD_STEPTO, frame)) return true;
  ReportError();
  return false;
}

bool SGP_Player::CmdStepBackTo(int frame) {
  if (Push(SGP_CMD_STEPBACKTO, frame)) return true;
  ReportError();
  return false;
}

bool SGP_Player::CmdSeek(int frame) {
  if (Push(SGP_CMD_SEEK, frame)) return true;
  ReportError();
  return false;
}

bool SGP_Player::CmdPause() {
  if (Push(SGP_CMD_PAUSE, 0)) return true;
  ReportError();
  return false;
}

bool SGP_Player::CmdResume() { return Push(SGP_CMD_RESUME, 0); }

bool SGP_Player::CmdStop() { return Push(SGP_CMD_STOP, 0); }

bool SGP_Player::CmdOpenUnlessOpen() {
  if (Push(SGP_CMD_OPENUNLESSOPEN, 1)) return true;
  ReportError();
  return false;
}

// Blocks the calling thread until the engine has read the header, and answers whether that
// succeeded. The engine copies m_loadPath when it takes the command, so the path is stored before
// the push.
bool SGP_Player::LoadFile(const char* path) {
  if (!path || !m_loadDone.Get()) return false;
  m_loadPath = path;
  // Reset before the push: the engine could finish the load first, and a later reset would wipe
  // out its signal and leave the wait below without end.
  ResetEvent(m_loadDone.Get());
  if (!Push(SGP_CMD_LOAD, 0)) {
    ReportError();
    return false;
  }
  // During the load the engine sends sound, length and position messages to the window side; a
  // plain wait on the window's own thread would hold each one up until its send timed out.
  WaitServingSentMessages(m_loadDone.Get());
  return m_loaded.load();
}

bool SGP_Player::SoundIdle() {
  SGP_SoundOut* sound = m_sound;
  return !sound || (sound->PendingCount() == 0 && sound->State() == 2);
}

// Only stored here. The engine turns it into an interval at the next frame tick or film opening,
// and an index outside 0..6 then counts as normal speed.
bool SGP_Player::SetSpeed(int index) {
  m_speed = index;
  return true;
}

bool SGP_Player::SetVolume(int volume) {
  if (volume < 0 || volume > 255) return false;
  m_volume = volume;
  return true;
}

// ---- engine thread ----

void SGP_Player::OnCommand() {
  SGP_CommandRecord c;
  if (!m_commands->Pop(&c)) return;
  if (Closing()) {
    if (c.command == SGP_CMD_LOAD) FinishLoad(false);  // LoadFile waits for an answer
    return;
  }
  switch (SGP_CommandAction(c.command, m_state)) {
    case SGP_Action::Load: FinishLoad(LoadOnEngineThread()); break;
    case SGP_Action::OpenAndPlay:
      if (OpenFilm()) StartPlaying(); else ReportError();
      break;
    case SGP_Action::OpenPaused:
      // No timer is armed and no block is read, so the film waits at its start until a resume,
      // step or seek.
      if (OpenFilm()) m_state = SGP_STATE_PAUSED; else ReportError();
      break;
    case SGP_Action::OpenAndGoToFirst:
      if (OpenFilm()) GoToFrame(1); else ReportError();
      break;
    case SGP_Action::OpenAndGoTo:
      if (OpenFilm()) GoToFrame(c.argument); else ReportError();
      break;
    case SGP_Action::GoTo: GoToFrame(c.argument); break;
    case SGP_Action::Stop: StopPlaying(); break;
    case SGP_Action::Pause: PausePlaying(); break;
    case SGP_Action::Resume: ResumePlaying(); break;
    case SGP_Action::Seek: SeekFrame(c.argument, 0); break;
    case SGP_Action::OpenPausedUnlessOpen:
      if (m_filmReady && m_film->IsOpen()) break;
      if (OpenFilm()) m_state = SGP_STATE_PAUSED; else ReportError();
      break;
    case SGP_Action::Ignore: break;
  }
}

void SGP_Player::EnableSound() {
  if (m_sound) StopSound();
  StartSound();
  Send(m_notify, SGPM_SOUND, 1, 0);
}

void SGP_Player::DisableSound() {
  StopSound();
  Send(m_notify, SGPM_SOUND, 0, 0);
}

// Needs an open film, as it reads the header again. The output must answer kStarted within the
// wait; that notice is taken here, before the object joins the wait set, so OnSoundNotify does not
// see it.
bool SGP_Player::StartSound() {
  FilmHeaderRecord h;
  if (!m_film->ReadHeader(&h) || !FilmHasSound(h)) return false;
  m_sound = new (std::nothrow) SGP_SoundOut(kSoundId);
  if (!m_sound) return false;
  SGP_SoundFormat format;
  m_sound->GetFormat(&format);
  int stereo = 0;
  int sixteenBit = 0;
  // A mode that is not recognised keeps the channel and sample settings GetFormat supplied.
  if (SGP_SoundModeFlags(static_cast<int>(h.soundMode), &stereo, &sixteenBit)) {
    format.stereo = stereo;
    format.sixteenBit = sixteenBit;
  }
  format.rateCode = h.soundKHz;
  format.deviceId = 0;
  m_sound->SetFormat(&format);
  m_sound->Wait(1000);
  int code = -1;
  if (!m_sound->PopNotification(&code) || code != SGP_SoundOut::kStarted) return false;
  m_waitSet.Add(m_sound);
  m_sound->Start();
  // The output rests paused until QueueSound hands it a block and restarts it.
  m_sound->Pause();
  return true;
}

void SGP_Player::StopSound() {
  if (!m_sound) return;
  // Taken out of the wait set before the delete, or Action would wait on a destroyed object.
  m_waitSet.Remove(m_sound);
  m_sound->Reset();
  sys::Sleep(100);
  delete m_sound;
  m_sound = nullptr;
}

// At 10 frames per second, step 3 gives 100 ms, step 0 gives 400 ms and step 4 gives 50 ms.
void SGP_Player::UpdateInterval() { m_frameInterval = SGP_FrameInterval(m_frameRate, m_speed); }

// The timer is stopped during the read and armed again afterwards, so slow frames do not pile up
// ticks. A failed read returns before arming it, and no further frame is read.
void SGP_Player::OnFrameTimer() {
  m_timer->KillTimer();
  if (Closing()) return;
  int end = 0;
  int frame = 0;
  if (!ReadFrame(&end, &frame)) {
    ReportError();
    return;
  }
  UpdateInterval();
  m_timer->SetTimer(static_cast<unsigned>(m_frameInterval.load()));
  if (m_notify.load() && m_view.load()) SendTime(m_notify, SGPM_POSITION, m_time);
  if (end) OnEndOfFilm();
}

// Reads blocks until a marker or the film's end completes a frame, drawing rectangles, moving the
// cursor and taking sound on the way. OnFrameTimer calls it once per tick, DecodeUntil repeatedly.
bool SGP_Player::ReadFrame(int* endFlag, int* frame) {
  *endFlag = 0;
  *frame = 0;
  bool answer = false;
  while (!Closing()) {
    FilmReadItem item;
    item.type = kItemNone;
    item.record = nullptr;
    if (!m_film->ReadBlock(&item)) {
      m_status = StatusFromFilmError(m_film->Status());
      FreeItem(&item);
      return answer;
    }
    switch (item.type) {
      case kItemFrame: {
        FilmFrameRecord* r = static_cast<FilmFrameRecord*>(item.record);
        if (!r) break;
        bool marker = false;
        bool drawn = true;
        if (r->kind == kKindKey || r->kind == kKindChanged) {
          drawn = DrawRectangle(*r);
          answer = drawn;
        } else if (r->kind == kKindMarker) {
          // A marker opens the frame it numbers, so the one before is complete: marker 8 answers
          // frame 7.
          m_markerFrame = static_cast<int32_t>(r->frameNumber) - 1;
          m_time.frame = m_markerFrame;
          m_time.UpdatePosition();
          answer = true;
          marker = true;
        }
        *frame = m_time.frame;
        FreeItem(&item);
        // DrawRectangle has set the status; the record is already freed.
        if (!drawn) return false;
        if (marker) return answer;
        break;
      }
      case kItemCursor:
      case kItemCursor2: {
        FilmCursorRecord* r = static_cast<FilmCursorRecord*>(item.record);
        if (r) OnCursorBlock(*r);
        FreeItem(&item);
        *frame = m_time.frame;
        answer = true;
        break;
      }
      case kItemEnd:
        // The end completes the frame that the last marker opened: after marker 100 the count
        // stood at 99 and now becomes 100.
        m_time.frame = ++m_markerFrame;
        m_time.UpdatePosition();
        *endFlag = 1;
        *frame = m_time.frame;
        return true;
      case kItemSound: {
        FilmSoundRecord* r = static_cast<FilmSoundRecord*>(item.record);
        if (r) TakeSound(r->data, r->length);
        FreeItem(&item);
        answer = true;
        break;
      }
      default:
        m_status = SGP_CORRUPTED;
        return answer;
    }
  }
  return answer;
}

// The rectangle and its payload come from the file: both are checked before a pixel is read.
bool SGP_Player::DrawRectangle(const FilmFrameRecord& r) {
  const SGP_Rect rect = {r.left, r.top, r.right, r.bottom};
  // Missing data counts as 0 bytes and is refused. A rectangle 10 wide and 2 high has rows of 30
  // bytes padded to 32, so it needs at least 64.
  if (!m_frameDC || !SGP_RectangleDrawable(m_picture, rect, r.data ? r.length : 0)) {
    m_status = SGP_CORRUPTED;
    return false;
  }
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A positive height means the rows are stored bottom-up.
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // The pixels go to the hidden bitmap's top left corner, wherever the rectangle lies in the
  // picture; its real place travels in the message below. Being inside the picture, it fits the
  // bitmap.
  SetDIBitsToDevice(m_frameDC->Get(), 0, 0, width, height, 0, 0, 0, height, r.data, &info,
                    DIB_RGB_COLORS);
  const RECT area = {r.left, r.top, r.right, r.bottom};
  // Sent, not posted, because the next rectangle overwrites the same corner.
  SendCopy(m_view, SGPM_DRAWRECT, SGP_SharedMessage::kInWParam, &area, sizeof area,
           reinterpret_cast<LPARAM>(m_frameDC->Get()));
  return true;
}

// The cursor window reads the shape as a 32-bit id, so shorter shape bytes are not handed on.
void SGP_Player::OnCursorBlock(const FilmCursorRecord& c) {
  if (Closing()) return;
  if (c.shapeChanged == 1 && c.data && c.length >= 4) {
    SendCopy(m_view, SGPM_CURSORSHAPE, SGP_SharedMessage::kInLParam, c.data, 4, c.length);
  }
  const int position[2] = {static_cast<int>(c.x), static_cast<int>(c.y)};
  SendCopy(m_view, SGPM_CURSORPOS, SGP_SharedMessage::kInLParam, position, sizeof position, 0);
  Send(m_view, SGPM_CURSORSHOW, 0, c.visible);
}

void SGP_Player::QueueSound(const uint8_t* data, uint32_t length) {
  if (!m_sound || !data) return;
  const SGP_SoundBlock block = {data, length};
  m_sound->QueueBlock(&block);
  m_sound->Restart();
}

void SGP_Player::TakeSound(const uint8_t* data, uint32_t length) {
  if (!m_holdSound) {
    QueueSound(data, length);
  } else if (m_sound && data) {
    // Copied, because ReadFrame frees the record as soon as this returns.
    m_heldSound.emplace_back(data, data + length);
  }
}

void SGP_Player::QueueHeldSound() {
  for (const std::vector<uint8_t>& block : m_heldSound) QueueSound(block.data(), uint32_t(block.size()));
  m_heldSound.clear();
}

void SGP_Player::OnSoundNotify() {
  if (!m_sound) return;
  int code = 0;
  m_sound->PopNotification(&code);
  m_sound->Pause();
  m_sound->RestartIfPending();
}

void SGP_Player::StartPlaying() {
  m_state = SGP_STATE_PLAYING;
  m_timer->SetTimer(static_cast<unsigned>(m_frameInterval.load()));
}

void SGP_Player::PausePlaying() {
  // A stopped engine stays stopped: GoToFrame calls this after a seek that may have reached the
  // film's end and closed it.
  if (m_state != SGP_STATE_STOPPED) m_state = SGP_STATE_PAUSED;
  m_timer->KillTimer();
}

void SGP_Player::ResumePlaying() {
  m_state = SGP_STATE_PLAYING;
  // 1 ms rather than a full interval, so the next frame follows a resume almost at once.
  m_timer->SetTimer(1);
}

void SGP_Player::StopPlaying() {
  m_state = SGP_STATE_STOPPED;
  m_timer->KillTimer();
  if (m_notify.load() && m_view.load() && !Closing()) {
    Send(m_view, SGPM_CLEAR, 0, m_status);
    m_time.frame = 0;
    m_time.UpdatePosition();
    SendTime(m_notify, SGPM_POSITION, m_time);
  }
  CloseFilm();
}

// Unlike StopPlaying, this leaves the last picture and position standing. The window is told last,
// when the film is closed and the timer off.
void SGP_Player::OnEndOfFilm() {
  m_state = SGP_STATE_STOPPED;
  CloseFilm();
  m_timer->KillTimer();
  Send(m_notify, SGPM_END, 0, 0);
}

void SGP_Player::ReportError() {
  // Window-side commands also come here when a push fails, possibly because the constructor could
  // not allocate its objects, so the timer may be null.
  if (m_timer) m_timer->KillTimer();
  Send(m_notify, SGPM_ERROR, 0, m_status);
}
