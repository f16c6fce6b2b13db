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
};

// A change record (kind 1) goes out as a frame block (types 0..5) or a cursor block (type 6)
// and is released; anything else is neither written nor released. A frame marker that reached
// the file becomes *lastFrame. With picture, a changed rectangle after a lost picture record is
// dropped (and released) until a key frame was written. Answers true when this call lost a key
// frame or a rectangle (a failed write, or a grab that brought no pixels): the caller asks the
// capture for a key frame, so that the film mends soon.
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
