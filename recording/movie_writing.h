// How the recording engine turns capture records and sound packets into movie blocks, and the
// movie header it writes at the start of a recording. Each write takes the record for good: it
// is released whether or not the write succeeded, so that a failed write drops only that record.
#pragma once

#include <cstdint>

#include "capture_records.h"
#include "film_io.h"
#include "settings_store.h"

// What the film's picture holds so far. A changed rectangle drawn over a picture that lost a
// key frame or another rectangle keeps the film wrong until the next key frame, with nothing in
// the film to show it; so after such a loss rectangles are dropped until a key frame is in.
struct FilmPictureState {
  bool awaitingKeyFrame = false;
  int framesSinceKeyFrameRequest = 1 << 30;  // frame markers since the capture was last asked
};

// While the picture awaits a key frame, how many frame markers pass between two requests for
// one: a key frame lost in turn (the disk is still full) is not asked for again at every frame,
// since each one grabs and compresses the whole screen.
const int kKeyFrameRequestFrames = 5;

// Called after each WriteVideoMessage with whether the record was a frame marker: true when the
// capture should be asked for a key frame now.
bool KeyFrameRequestDue(FilmPictureState* picture, bool frameMarker);

// A change record (kind 1) goes out as a frame block (types 0..5) or a cursor block (type 6)
// and is released; anything else is neither written nor released. A frame marker that reached
// the file becomes *lastFrame. With picture, a changed rectangle after a lost picture record is
// dropped (and released) until a key frame was written. Answers true when this call lost a key
// frame or a rectangle (a failed write, or a grab that brought no pixels); KeyFrameRequestDue then
// says when to ask the capture for a key frame, so that the film mends soon.
bool WriteVideoMessage(FilmIO* writer, int compression, CaptureMessage& message,
                       uint32_t* lastFrame, FilmPictureState* picture = nullptr);

// A data packet (kind 2) goes out as a sound block and is released; anything else is ignored.
void WriteSoundPacket(FilmIO* writer, int compression, SoundPacket& packet);

// The sound rate code of the stored frequency index 1..4 (8, 11, 22, 44); 8 for any other.
uint8_t SoundRateCode(int frequency);

// The header of a new movie: rectangle 0, 0 and the screen size (reduced to resolutionvalue
// percent when usefullresolution is 0), the frame rate and start time given, and the sound
// fields when soundOn.
FilmHeaderRecord MakeMovieHeader(int screenWidth, int screenHeight, const VideoSettings& video,
                                 const SoundSettings& sound, bool soundOn, uint32_t frameRate,
                                 uint32_t startTime);
