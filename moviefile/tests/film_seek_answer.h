// How a seek answers, reduced to what a fresh reader's answer can be held against: shared by the
// seek tests and the fuzz target.
#pragma once

#include "film_io.h"
#include "film_test_support.h"

#include <zlib.h>

#include <sstream>
#include <string>

namespace filmtest {

inline std::string ItemText(bool ok, FilmIO& io, const Item& item) {
  std::ostringstream s;
  if (!ok) {
    s << "fails with " << io.Status();
  } else {
    s << "type " << item.type << " kind " << item.kind << " number " << item.number << " at "
      << item.x << "," << item.y << " crc "
      << crc32(0, item.payload.data(), uInt(item.payload.size()));
  }
  return s.str();
}

inline Item Next(FilmIO& io, bool* ok) {
  FilmReadItem read = {13, nullptr};
  *ok = io.ReadBlock(&read);
  return TakeItem(read);
}

// What a reader shows once it has read on to the end of frame n: the frame events since the last
// key frame, the last cursor sample, and what ended the frame; or the failure on the way.
inline std::string PictureOf(FilmIO& io, unsigned n) {
  std::string events, cursor;
  for (;;) {
    bool ok = false;
    const Item item = Next(io, &ok);
    if (!ok) return ItemText(ok, io, item);  // nothing of the frame can be shown
    if (item.type == kFilmEndBlock) return events + cursor + "; then the end";
    if (item.type == kFilmFrameBlock && item.kind == kFilmFrameMarker && item.number > n)
      return events + cursor + "; then marker " + std::to_string(item.number);
    if (item.type == kFilmFrameBlock && item.kind == kFilmKeyFrame) events.clear();
    if (item.type == kFilmFrameBlock && item.kind != kFilmFrameMarker)
      events += "[" + ItemText(true, io, item) + "]";
    if (item.type == kFilmCursorBlock || item.type == kFilmCursorBlock2)
      cursor = " cursor [" + ItemText(true, io, item) + "]";
  }
}

// A GoToFrame answers with the frame reached and the item that follows. A SeekKeyFrame may land
// on a later key frame than a fresh reader's (one it has just met going back), never after the
// frame: what counts is the picture of the frame once read on to its end.
struct Answer {
  std::string text;
  int landed = 0;         // the frame a SeekKeyFrame left the reader at
  bool showsNothing = false;  // reading on from a SeekKeyFrame failed before the frame's end

  // A later landing may pass by damage that stops a reader landing earlier.
  bool Matches(const Answer& fresh) const {
    return text == fresh.text || (fresh.showsNothing && !showsNothing && landed > fresh.landed);
  }
};

// How a seek answered: when it reached a key frame, with the picture once read on to the frame's
// end; when it reached a marker, with the frame and the item that follows.
inline Answer Answered(FilmIO& io, bool ok, bool keyFrame, unsigned n) {
  Answer answer;
  std::ostringstream s;
  s << (ok ? "reached" : "refused") << " with " << io.Status();
  if (ok && keyFrame) {
    answer.landed = io.CurrentFrame();
    const std::string picture = PictureOf(io, n);
    answer.showsNothing = picture.compare(0, 5, "fails") == 0;
    s << ", shows " << picture;
  } else if (ok) {
    s << ", frame " << io.CurrentFrame();
    bool read = false;
    const Item item = Next(io, &read);
    s << ", then " << ItemText(read, io, item);
  }
  answer.text = s.str();
  return answer;
}

inline Answer Seek(FilmIO& io, bool keyFrame, unsigned n) {
  return Answered(io, keyFrame ? io.SeekKeyFrame(int(n)) : io.GoToFrame(n), keyFrame, n);
}

// SeekKeyFrameUpTo answers as SeekKeyFrame does, also for a number that no marker carries.
inline Answer SeekUpTo(FilmIO& io, unsigned n) {
  return Answered(io, io.SeekKeyFrameUpTo(int(n)), true, n);
}

// GoToFrame to the frame being read keeps the reader's place: the answer it must give, taken from
// a twin reader in the same state.
inline Answer KeptPlace(FilmIO& twin) {
  Answer answer;
  const int frame = twin.CurrentFrame();
  bool ok = false;
  const Item item = Next(twin, &ok);
  answer.text = "reached with 0, frame " + std::to_string(frame) + ", then " +
                ItemText(ok, twin, item);
  return answer;
}

}  // namespace filmtest
