/*
 * Runs a recording on two threads. The caller's thread sets up capture, sound and the movie file,
 * then hands them over by adding the capture objects to the wait set; from then on the engine
 * thread pops their records and writes them. A stop goes the other way: m_stopRequest wakes the
 * engine thread, StopRecording drains, closes and deletes, and m_stopped lets the caller go on.
 * The same StopRecording also cleans up after a failed start, then on the caller's thread.
 */
#include "recorder_engine.h"

#include <windows.h>

#include <new>

#include "film_io.h"
#include "movie_name.h"
#include "movie_writing.h"
#include "screen_capture.h"
#include "sound_in.h"
#include "ylog.h"
#include "ytime.h"

SGR_Recorder::SGR_Recorder() {
  m_waitSet.Add(&m_quit);
  m_waitSet.Add(&m_stopRequest);
  m_waitSet.Add(&m_refresh);
  // Started last, because Action waits on the set at once and needs the quit and stop events in
  // it.
  Start();
}

SGR_Recorder::~SGR_Recorder() {
  // The stop runs on the engine thread, which may be serving the capture objects right now.
  m_stopped.Clear();
  m_stopRequest.Post();
  WaitStopped();
  m_stopped.Clear();
  // The quit comes after the finished stop, and Join must return before the events leave the set,
  // since Action may still be waiting on them.
  Stop();
  Join(sys::kInfinite);
  m_waitSet.Remove(&m_quit);
  m_waitSet.Remove(&m_stopRequest);
  m_waitSet.Remove(&m_refresh);
  delete m_capture;
  delete m_sound;
  delete m_writer;
}

int SGR_Recorder::Stop() {
  m_quit.Post();
  return 1;
}

SGR_ScreenCapture* SGR_Recorder::CreateScreenCapture(int waitId) {
  return new (std::nothrow) SGR_ScreenCapture(waitId);
}

SGR_SoundIn* SGR_Recorder::CreateSoundIn(int waitId) {
  return new (std::nothrow) SGR_SoundIn(waitId);
}

void SGR_Recorder::Action() {
  for (;;) {
    if (m_waitSet.Wait(sys::kInfinite) != SEM_EVENT) continue;
    switch (m_waitSet.SignalledId()) {
      case RECORDER_ID_QUIT:
        // Id 0 also stands for a member that left the set after it fired.
        if (m_quit.Wait(0) == SEM_EVENT) return;
        break;
      case RECORDER_ID_CAPTURE:
        // With sound on, both streams pass through the interleaver, which calls back into the two
        // Write methods; without it, video goes straight to the writer.
        if (m_soundOn) {
          PumpVideoWithSound();
        } else {
          PumpVideo();
        }
        break;
      case RECORDER_ID_SOUND:
        PumpSound();
        break;
      case RECORDER_ID_STOP_REQUEST:
        // Also serves a request made while idle: with no capture and no sound, it clears the
        // request and posts m_stopped, so the caller is not left waiting.
        StopRecording();
        break;
      case RECORDER_ID_REFRESH:
        // The wake-up is all this event is for: the loop goes round and waits again with the
        // members that joined or left the set before the post.
        m_refresh.Clear();
        break;
      default:
        break;
    }
  }
}

void SGR_Recorder::WaitStopped() {
  while (m_stopped.Wait(200) == SEM_TIMEOUT) {
    // Join(0) only polls. Once the thread has ended nobody else will serve the request, and the
    // clean-up can run here without sharing the objects with it.
    if (Join(0)) {
      StopRecording();
      return;
    }
  }
}

bool SGR_Recorder::RequestStopRecording() {
  // Must come before the post. An acknowledgement left by an earlier stop or a failed start would
  // end the wait at once, and a Clear after the post could wipe out the new one.
  m_stopped.Clear();
  m_stopRequest.Post();
  WaitStopped();
  return true;
}

SGR_ScreenCapture* SGR_Recorder::NewCheckedCapture(int waitId, uint32_t* deviceState) {
  SGR_ScreenCapture* capture = CreateScreenCapture(waitId);
  if (!capture) return nullptr;
  // The capture's thread posts its status record first thing in Action, so this wait ends as soon
  // as that thread has run. Popping it here leaves only later records for the engine.
  capture->YEventC::Wait(sys::kInfinite);
  CaptureMessage status;
  if (!capture->PopMessage(&status) || status.kind != CAPTURE_KIND_STATUS) {
    delete capture;
    return nullptr;
  }
  *deviceState = status.deviceState;
  return capture;
}

bool SGR_Recorder::ProbeDriver() {
  uint32_t state = 0;
  // The wait id does not matter here, as this object joins no wait set.
  SGR_ScreenCapture* capture = NewCheckedCapture(0, &state);
  if (!capture) return false;
  bool ok = false;
  if (state == CAPTURE_DEVICE_OPEN) {
    ok = capture->AttachMirror();
    m_error = ok ? RECORDER_OK : RECORDER_ATTACH_FAILED;
  } else if (state == CAPTURE_DEVICE_MISSING) {
    m_error = RECORDER_NO_DRIVER;
  }
  delete capture;
  return ok;
}

bool SGR_Recorder::ReleaseDriver() {
  SGR_ScreenCapture* capture = CreateScreenCapture(0);
  if (!capture) return false;
  capture->DetachMirror();
  m_error = RECORDER_OK;
  delete capture;
  return true;
}

bool SGR_Recorder::StartRecording() {
  // Checked first: a start refused here must not touch the running recording's state.
  if (m_capture) return false;
  // The engine thread uses these two only while it writes a recording, so the caller may reset
  // them until the capture joins the wait set.
  m_lastFrame = 0;
  m_picture = FilmPictureState();
  SoundSettings sound;
  m_settings.GetSound(sound, 0);
  m_soundOn = sound.usesound == 1 ? 1 : 0;

  uint32_t state = 0;
  m_capture = NewCheckedCapture(RECORDER_ID_CAPTURE, &state);
  if (!m_capture) return false;
  if (state != CAPTURE_DEVICE_OPEN) {
    StopRecording();
    if (state == CAPTURE_DEVICE_MISSING) m_error = RECORDER_NO_DRIVER;
    return false;
  }
  // Every failure from here on runs the stop clean-up, so that the next start can try again.
  // Nothing is in the engine's wait set yet: the engine thread does not touch these objects.
  if (!SetUpSound()) return FailStart(RECORDER_SOUND_FAILED);
  // Comes before ConnectDriver, because grabs read the settings on the capture's own thread as
  // soon as changes arrive.
  ApplyVideoSettings();
  if (m_sound && !m_sound->StartRecording()) return FailStart(RECORDER_SOUND_FAILED);
  if (!m_capture->ConnectDriver()) return FailStart(RECORDER_ATTACH_FAILED);
  if (!OpenMovie()) return FailStart(RECORDER_FILE_ERROR);
  if (m_sound) m_waitSet.Add(m_sound);
  // This hands the recording to the engine thread, so it waits until OpenMovie has made the
  // writer; a pump before that would write through a null m_writer. Records that came in since
  // ConnectDriver are still in the capture's queue.
  m_waitSet.Add(m_capture);
  m_refresh.Post();
  m_error = RECORDER_OK;
  return true;
}

bool SGR_Recorder::FailStart(RecorderError error) {
  // The clean-up stops the driver, and a driver that confirms would clear the error.
  StopRecording();
  m_error = error;
  return false;
}

bool SGR_Recorder::SetUpSound() {
  SoundSettings sound;
  m_settings.GetSound(sound, 0);
  // Sound switched off counts as success and leaves m_sound null, which is what StartRecording
  // tests before it starts the sound or adds it to the set.
  if (sound.usesound != 1) return true;
  m_sound = CreateSoundIn(RECORDER_ID_SOUND);
  if (!m_sound) return false;
  m_sound->YEventC::Wait(sys::kInfinite);
  SoundPacket status;
  // On failure m_sound stays set; the clean-up in FailStart deletes it.
  if (!m_sound->PopPacket(&status) || status.kind != SOUND_KIND_STATUS) return false;
  SoundInSettings settings;
  m_sound->GetSettings(settings);
  settings.channelsCode = sound.usestereo == 1 ? 1 : 0;
  settings.bitsCode = 0;
  settings.deviceId = 0;
  settings.rateCode = SoundRateCode(sound.frequency);
  m_sound->SetSettings(settings);
  return true;
}

void SGR_Recorder::ApplyVideoSettings() {
  VideoSettings video;
  m_settings.GetVideo(video, 0);
  CaptureSettings settings;
  m_capture->GetSettings(settings);
  settings.grey = video.usefullcolor == 0 ? 1 : 0;
  if (video.usefullresolution == 0) {
    settings.scaling = 1;
    // MakeMovieHeader reduces the header's rectangle by the same stored percentage, so the
    // pictures and the header change together.
    settings.scalePercent = uint32_t(video.resolutionvalue);
  } else {
    settings.scaling = 0;
  }
  m_capture->SetSettings(settings);
}

YStringC SGR_Recorder::MakeMovieFileName() {
  YTimeC now;
  now.Now();
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  now.Decompose(&year, &month, &day, &hour, &minute, &second);
  return ::MakeMovieFileName(year, month, day, hour, minute, second);
}

bool SGR_Recorder::OpenMovie() {
  m_error = RECORDER_FILE_ERROR;
  FileSettings file;
  if (!m_capture || !m_settings.GetFile(file)) return false;
  m_writer = new (std::nothrow) FilmIO();
  if (!m_writer) return false;
  m_compression = file.enablecompression != 0 ? 1 : 0;

  YStringC path = MovieFilePath(file, MakeMovieFileName().Text());
  // The container truncates what it opens: a name already taken (a fixed name used before, or a
  // date-and-time name of the same second) gets a suffix instead of replacing that film.
  if (!ChooseFreeMoviePath(&path, MovieFileExists)) {
    LogPrintf(0, 1, "No free movie name beside %s\n", path.Text());
    delete m_writer;
    m_writer = nullptr;
    return false;
  }

  SoundSettings sound;
  m_settings.GetSound(sound, 0);
  m_soundOn = sound.usesound == 1 ? 1 : 0;
  VideoSettings video;
  m_settings.GetVideo(video, 0);
  CaptureSettings capture;
  m_capture->GetSettings(capture);

  bool ok = m_writer->Create(path.Text(), m_compression, 0, m_soundOn ? 2 : 1);
  if (ok) {
    const FilmHeaderRecord header =
        MakeMovieHeader(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), video,
                        sound, m_soundOn != 0, capture.frameRate, uint32_t(TimeNow(nullptr)));
    ok = m_writer->WriteHeader(header);
  }
  if (!ok) {
    m_writer->Discard();  // a film this start made is not left behind
    delete m_writer;
    m_writer = nullptr;
    return false;
  }
  m_moviePath = path;
  LogPrintf(0, 1, "Recording to %s\n", path.Text());
  // A report nobody has fetched yet is dropped, since m_moviePath now names the new film and
  // TakeIncompleteFilm would blame the wrong one.
  m_incompleteFilm = 0;
  m_error = RECORDER_OK;
  return true;
}

void SGR_Recorder::WriteVideoMessage(CaptureMessage& message) {
  // Worked out before the write, which releases the record.
  const bool marker = message.kind == CAPTURE_KIND_CHANGE && message.type == CMT_FRAME_MARKER;
  ::WriteVideoMessage(m_writer, m_compression, message, &m_lastFrame, &m_picture);
  // KeyFrameRequestDue stands first because it also counts markers, and that count has to move on
  // with each one.
  if (KeyFrameRequestDue(&m_picture, marker) && m_capture) m_capture->RequestKeyFrame();
}

void SGR_Recorder::WriteSoundPacket(SoundPacket& packet) {
  ::WriteSoundPacket(m_writer, m_compression, packet);
}

void SGR_Recorder::PumpVideo() {
  CaptureMessage message;
  // One record per wake-up is enough: PopMessage clears the capture's event only when the queue is
  // empty, so the next wait returns for the rest.
  if (m_capture && m_capture->PopMessage(&message)) WriteVideoMessage(message);
}

void SGR_Recorder::PumpVideoWithSound() {
  CaptureMessage message;
  if (m_capture && m_capture->PopMessage(&message)) m_interleave.AddVideo(message);
}

void SGR_Recorder::PumpSound() {
  SoundPacket packet;
  if (m_sound && m_sound->PopPacket(&packet)) m_interleave.AddSound(packet);
}

bool SGR_Recorder::StopRecording() {
  bool result = false;
  if (m_capture) {
    // The driver stops first, so that the drain below meets a queue that is no longer being fed by
    // new changes.
    if (m_capture->StopDriver()) {
      m_error = RECORDER_OK;
      result = true;
    }
    m_waitSet.Remove(m_capture);
    if (m_writer) {
      CaptureMessage message;
      while (m_capture->PopMessage(&message)) {
        if (m_soundOn) {
          m_interleave.AddVideo(message);
        } else {
          WriteVideoMessage(message);
        }
      }
      // Comes after the driver's confirmation has set RECORDER_OK, so an incomplete film's error
      // is the one that remains.
      CloseMovie();
    }
    delete m_capture;
    // The null pointer is what IsRecording reports and what lets the next start through.
    m_capture = nullptr;
    m_refresh.Post();
  }
  if (m_sound) {
    if (m_sound->StopRecording()) {
      SoundPacket packet;
      while (m_sound->PopPacket(&packet)) packet.Release();
    }
    m_waitSet.Remove(m_sound);
    delete m_sound;  // its destructor releases what is still queued
    m_sound = nullptr;
  }
  // The interleaver outlives the recording, so anything it still holds must go now or it would
  // turn up in the next film.
  m_interleave.Discard();
  // Cleared before m_stopped is posted: the woken caller may ask again at once, and a Clear after
  // that would swallow the new request.
  m_stopRequest.Clear();
  m_stopped.Post();
  return result;
}

bool SGR_Recorder::CloseMovie() {
  if (!m_writer) return false;
  bool ok = m_writer->WriteEnd();
  // The call stands left of && so that it runs even when WriteEnd failed; Close below is placed
  // the same way.
  ok = m_writer->FinishHeader(int(m_lastFrame), int(TimeNow(nullptr))) && ok;
  // Closed and deleted also after a failed write, so that the file is complete as far as it got
  // and the next recording starts with no writer left over. Close also answers false when
  // records were lost on the way.
  ok = m_writer->Close() && ok;
  const uint32_t lost = m_writer->LostRecords();
  delete m_writer;
  m_writer = nullptr;
  LogNotice("Film %s closed: %u records lost%s\n", m_moviePath.Text(), unsigned(lost),
            ok ? "" : ", the film is incomplete");
  if (!ok) {
    m_error = RECORDER_FILM_INCOMPLETE;
    m_incompleteFilm = 1;
  }
  return ok;
}

bool SGR_Recorder::TakeIncompleteFilm(YStringC* path) {
  // The exchange reads and clears in one step, so one incomplete film is reported once.
  if (!m_incompleteFilm.exchange(0)) return false;
  if (path) *path = m_moviePath;
  return true;
}
