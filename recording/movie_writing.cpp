/*
 * Turns change records and sound packets into film blocks through a FilmIO, and works out the
 * header fields of a new movie. Writing a picture record also updates the FilmPictureState, and
 * KeyFrameRequestDue reads that same state to decide when the capture must deliver a fresh key
 * frame. The two therefore belong together: one write, then one query, for each record.
 */
#include "movie_writing.h"

#include "capture_math.h"

bool WriteVideoMessage(FilmIO* writer, int compression, CaptureMessage& message,
                       uint32_t* lastFrame, FilmPictureState* picture) {
  if (message.kind != CAPTURE_KIND_CHANGE) return false;
  bool lost = false;
  switch (message.type) {
    case CMT_FRAME_MARKER: {
      FilmFrameRecord frame;
      frame.kind = 2;
      frame.frameNumber = message.frameNumber;
      // A marker that failed to write leaves the old number standing, so the header finished from
      // it at the close names a frame that is in the file.
      if (writer->WriteFrame(frame)) *lastFrame = message.frameNumber;
      break;
    }
    case CMT_RECT_OP2:
    case CMT_RECT_OP3:
    case CMT_RECT_OP4:
    case CMT_RECT_OP5:
    case CMT_KEY_FRAME: {
      const bool key = message.type == CMT_KEY_FRAME;
      // The break still leads to Release, so the dropped pixels are freed. The answer stays false
      // because the loss was already reported by the call that set the flag.
      if (!key && picture && picture->awaitingKeyFrame) break;
      FilmFrameRecord frame;
      frame.kind = key ? 0 : 1;
      frame.left = message.left;
      frame.top = message.top;
      frame.right = message.right;
      frame.bottom = message.bottom;
      frame.frameNumber = message.frameNumber;
      frame.data = message.payload;
      frame.length = message.length;
      frame.compression = uint32_t(compression);
      lost = !writer->WriteFrame(frame);
      // Only a key frame or a rectangle over a whole picture gets here.
      if (picture) picture->awaitingKeyFrame = lost;
      break;
    }
    case CMT_CURSOR: {
      FilmCursorRecord cursor;
      cursor.reserved = 0;
      cursor.x = uint32_t(message.cursorX);
      cursor.y = uint32_t(message.cursorY);
      cursor.visible = message.cursorVisible;
      cursor.shapeChanged = message.shapeChanged;
      if (message.shapeChanged == 1) {
        cursor.data = message.payload;
        cursor.length = message.length;
      }
      writer->WriteCursor(cursor);
      break;
    }
    default:
      break;
  }
  message.Release();
  return lost;
}

bool KeyFrameRequestDue(FilmPictureState* picture, bool frameMarker) {
  // The count stops at 5. It starts far above that, so a first loss asks at once; after the reset
  // to 0, five markers take it to 5, and the call with the fifth marker can answer true again.
  if (frameMarker && picture->framesSinceKeyFrameRequest < kKeyFrameRequestFrames) {
    ++picture->framesSinceKeyFrameRequest;
  }
  if (!picture->awaitingKeyFrame || picture->framesSinceKeyFrameRequest < kKeyFrameRequestFrames) {
    return false;
  }
  picture->framesSinceKeyFrameRequest = 0;
  return true;
}

void WriteSoundPacket(FilmIO* writer, int compression, SoundPacket& packet) {
  if (packet.kind != SOUND_KIND_DATA) return;
  FilmSoundRecord sound;
  sound.data = packet.data;
  sound.length = packet.length;
  sound.sequence = packet.sequence;
  sound.compression = uint32_t(compression);
  writer->WriteSound(sound);
  packet.Release();
}

// SetUpSound gives this code to the sound device and MakeMovieHeader writes it into the film, so
// both must go through here to agree.
uint8_t SoundRateCode(int frequency) {
  switch (frequency) {
    case 1: return 8;
    case 2: return 11;
    case 3: return 22;
    case 4: return 44;
    default: return 8;
  }
}

FilmHeaderRecord MakeMovieHeader(int screenWidth, int screenHeight, const VideoSettings& video,
                                 const SoundSettings& sound, bool soundOn, uint32_t frameRate,
                                 uint32_t startTime) {
  FilmHeaderRecord header;
  header.left = 0;
  header.top = 0;
  header.right = screenWidth;
  header.bottom = screenHeight;
  if (video.usefullresolution == 0) {
    // The same arithmetic as the capture's, so that key frames fill the stated picture.
    header.right = int32_t(ScaleByPercent(screenWidth, video.resolutionvalue));
    header.bottom = int32_t(ScaleByPercent(screenHeight, video.resolutionvalue));
  }
  header.reserved1 = 0;
  header.frameRate = frameRate;
  header.startTime = startTime;
  if (soundOn) {
    header.soundKind = 2;
    header.soundMode = sound.usestereo == 1 ? 2 : 0;
    header.soundKHz = SoundRateCode(sound.frequency);
  } else {
    header.soundKind = 0;
  }
  return header;
}
