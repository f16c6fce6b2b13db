/*
 * Drives the writer side of a recording: settings become a film header, and captured video and
 * sound messages become blocks in a real file. The tests read that file back with ReadFilm and
 * compare its items in order. Besides the contents they check who owns each payload, since the
 * writers release what they take and clear the pointer. A film is written in the order create,
 * header, blocks, end block, finished header, close. The last tests cover recovery after a lost
 * picture, whose state has to live across messages.
 */
#include "movie_writing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "film_readback.h"

namespace {

using namespace enginetest;

// Full resolution ignores the percentage. Otherwise both sides are scaled and cut: 1280 * 33 / 100
// = 422.4 gives 422, and 1024 * 33 / 100 = 337.92 gives 337. Frequency settings 2, 3 and 4 select
// 11, 22 and 44 kHz, and the unknown 9 falls back to 8.
TEST(MovieHeader, FromSettings) {
  struct Case {
    int fullres, percent, stereo, frequency;
    bool sound;
    int32_t right, bottom;
    uint32_t soundKind, soundMode;
    uint8_t kHz;
  } cases[] = {
      {1, 50, 0, 1, false, 1280, 1024, 0, 0, 8},
      {0, 50, 0, 1, false, 640, 512, 0, 0, 8},
      {0, 33, 0, 1, false, 422, 337, 0, 0, 8},  // toward zero, as the capture scales
      {1, 100, 1, 3, true, 1280, 1024, 2, 2, 22},
      {1, 100, 0, 4, true, 1280, 1024, 2, 0, 44},
      {1, 100, 0, 2, true, 1280, 1024, 2, 0, 11},
      {1, 100, 0, 9, true, 1280, 1024, 2, 0, 8},
  };
  for (const Case& c : cases) {
    VideoSettings video;
    video.usefullresolution = c.fullres;
    video.resolutionvalue = c.percent;
    SoundSettings sound;
    sound.usesound = c.sound ? 1 : 0;
    sound.usestereo = c.stereo;
    sound.frequency = c.frequency;
    const FilmHeaderRecord h = MakeMovieHeader(1280, 1024, video, sound, c.sound, 5, 1234567);
    EXPECT_EQ(0, h.left);
    EXPECT_EQ(0, h.top);
    EXPECT_EQ(c.right, h.right) << c.percent;
    EXPECT_EQ(c.bottom, h.bottom) << c.percent;
    EXPECT_EQ(5u, h.frameRate);
    EXPECT_EQ(1234567u, h.startTime);
    // The last frame and end time are not known when recording starts; they stay 0 until the
    // header is finished.
    EXPECT_EQ(0u, h.lastFrame);
    EXPECT_EQ(0u, h.endTime);
    EXPECT_EQ(c.soundKind, h.soundKind);
    // Rows without sound check only the kind, so their mode and rate columns have no effect.
    if (c.sound) {
      EXPECT_EQ(c.soundMode, h.soundMode);
      EXPECT_EQ(c.kHz, h.soundKHz) << c.frequency;
    }
  }
}

// The payload has to come from AllocateCapturePayload because the writer releases it. Its bytes
// count up from fill, which lets a test recognise a picture by its first byte. With zero bytes the
// payload stays null, which is how the tests below describe a grab that brought no pixels.
CaptureMessage Change(uint32_t type, uint32_t frame, uint32_t bytes, uint8_t fill) {
  CaptureMessage m = {};
  m.kind = CAPTURE_KIND_CHANGE;
  m.type = type;
  m.frameNumber = frame;
  if (bytes) {
    m.payload = AllocateCapturePayload(bytes);
    for (uint32_t i = 0; i < bytes; ++i) m.payload[i] = uint8_t(fill + i);
    m.length = bytes;
  }
  return m;
}

class MovieWriting : public testing::Test {
protected:
  void SetUp() override {
    path_ = testing::TempDir() + "movie_writing_test.sgm";
    remove(path_.c_str());
  }
  // A failed test leaves its film on disk.
  void TearDown() override { if (!HasFailure()) remove(path_.c_str()); }
  // A new film at path_ with a 64x64 header.
  void Create(FilmIO& io, int formatVersion) {
    remove(path_.c_str());
    // A fatal assertion here only returns from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(io.Create(path_.c_str(), 0, 0, formatVersion));
    FilmHeaderRecord header;
    header.right = 64;
    header.bottom = 64;
    ASSERT_TRUE(io.WriteHeader(header));
  }
  std::string path_;
};

TEST_F(MovieWriting, RecordsBecomeBlocksAndAreReleased) {
  FilmIO io;
  ASSERT_NO_FATAL_FAILURE(Create(io, 2));
  uint32_t lastFrame = 0;

  // A status record is neither written nor released.
  unsigned char owned[4] = {};
  CaptureMessage status = {};
  status.payload = owned;
  WriteVideoMessage(&io, 1, status, &lastFrame);
  // The array lives on the stack, so releasing it would be an error; the unchanged pointer shows
  // that the writer left it alone.
  EXPECT_EQ(owned, status.payload);

  CaptureMessage marker = Change(CMT_FRAME_MARKER, 7, 0, 0);
  WriteVideoMessage(&io, 1, marker, &lastFrame);
  // Only a written marker moves lastFrame.
  EXPECT_EQ(7u, lastFrame);

  CaptureMessage key = Change(CMT_KEY_FRAME, 7, 48, 1);
  key.right = 4;
  key.bottom = 4;
  WriteVideoMessage(&io, 1, key, &lastFrame);
  EXPECT_EQ(nullptr, key.payload);

  CaptureMessage shape = Change(CMT_CURSOR, 7, 4, 9);
  shape.cursorX = 30;
  shape.cursorY = 40;
  shape.cursorVisible = 1;
  shape.shapeChanged = 1;
  WriteVideoMessage(&io, 1, shape, &lastFrame);
  EXPECT_EQ(nullptr, shape.payload);

  // Without a shape change the payload word is ignored (and not freed).
  CaptureMessage moved = Change(CMT_CURSOR, 7, 0, 0);
  moved.payload = owned;
  moved.length = 4;
  moved.cursorX = 31;
  WriteVideoMessage(&io, 1, moved, &lastFrame);
  EXPECT_EQ(owned, moved.payload);

  // This rectangle belongs to frame 8, but no marker for 8 is written, so the finished header must
  // still name 7.
  CaptureMessage rect = Change(CMT_RECT_OP4, 8, 300, 2);
  rect.left = 10;
  rect.top = 20;
  rect.right = 20;
  rect.bottom = 30;
  WriteVideoMessage(&io, 0, rect, &lastFrame);
  EXPECT_EQ(nullptr, rect.payload);

  SoundPacket ignored = {SOUND_KIND_STATUS, owned, 4, 0, 0};
  WriteSoundPacket(&io, 1, ignored);
  // Sound follows the same ownership rule as video: packets of another kind keep their data, while
  // data packets are released and their pointer cleared.
  EXPECT_EQ(owned, ignored.data);
  SoundPacket sound = {SOUND_KIND_DATA, AllocateCapturePayload(500), 500, 3, 99};
  for (int i = 0; i < 500; ++i) sound.data[i] = uint8_t(i % 7);
  WriteSoundPacket(&io, 1, sound);
  EXPECT_EQ(nullptr, sound.data);

  // The end block comes after the last item, and the header is finished while the film is still
  // open, now that lastFrame is known.
  ASSERT_TRUE(io.WriteEnd());
  ASSERT_TRUE(io.FinishHeader(int(lastFrame), 1234));
  ASSERT_TRUE(io.Close());

  const Film film = ReadFilm(path_);
  ASSERT_TRUE(film.headerOk);
  ASSERT_TRUE(film.endedCleanly);
  // Marker, key frame, two cursors, rectangle, sound and end block make seven; the status record
  // and the ignored sound packet left nothing behind.
  ASSERT_EQ(7u, film.items.size());  // the end block last
  EXPECT_EQ(kItemFrame, film.items[0].type);
  EXPECT_EQ(kMarker, film.items[0].kind);
  EXPECT_EQ(7u, film.items[0].number);
  EXPECT_EQ(kKeyFrame, film.items[1].kind);
  EXPECT_EQ(48u, film.items[1].payload.size());
  EXPECT_EQ(1u, film.items[1].payload[0]);
  EXPECT_EQ(kItemCursor2, film.items[2].type);
  EXPECT_EQ(30u, film.items[2].x);
  EXPECT_EQ(1u, film.items[2].shapeChanged);
  EXPECT_EQ((std::vector<uint8_t>{9, 10, 11, 12}), film.items[2].payload);
  EXPECT_EQ(31u, film.items[3].x);
  EXPECT_TRUE(film.items[3].payload.empty());
  EXPECT_EQ(kChangedRect, film.items[4].kind);
  EXPECT_EQ(8u, film.items[4].number);
  EXPECT_EQ(10, film.items[4].left);
  EXPECT_EQ(30, film.items[4].bottom);
  EXPECT_EQ(300u, film.items[4].payload.size());
  EXPECT_EQ(kItemSound, film.items[5].type);
  EXPECT_EQ(3u, film.items[5].number);
  EXPECT_EQ(500u, film.items[5].payload.size());
  EXPECT_EQ(7u, film.header.lastFrame);
}

// The writer takes over the payload even when the write fails, so it must release it then too, or
// each failed write would leak one.
TEST_F(MovieWriting, FailedWritesStillReleaseAndKeepTheLastFrame) {
  FilmIO closed;  // nothing open: every write fails
  uint32_t lastFrame = 5;
  CaptureMessage marker = Change(CMT_FRAME_MARKER, 6, 0, 0);
  WriteVideoMessage(&closed, 0, marker, &lastFrame);
  EXPECT_EQ(5u, lastFrame);  // the header names only markers that reached the file
  CaptureMessage rect = Change(CMT_RECT_OP2, 6, 40, 0);
  WriteVideoMessage(&closed, 0, rect, &lastFrame);
  EXPECT_EQ(nullptr, rect.payload);
  SoundPacket sound = {SOUND_KIND_DATA, AllocateCapturePayload(10), 10, 0, 0};
  WriteSoundPacket(&closed, 0, sound);
  EXPECT_EQ(nullptr, sound.data);
}

// A rectangle drawn over a picture that misses part of itself keeps the film wrong: after a lost
// key frame or rectangle, rectangles wait for the next key frame; markers and cursors go on.
TEST_F(MovieWriting, AfterALostPictureRectanglesWaitForTheNextKeyFrame) {
  const struct {
    const char* what;
    uint32_t lostType;
  } cases[] = {{"a rectangle whose grab brought no pixels", CMT_RECT_OP2},
               {"a key frame whose grab brought no pixels", CMT_KEY_FRAME}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FilmIO io;
    ASSERT_NO_FATAL_FAILURE(Create(io, 1));
    uint32_t lastFrame = 0;
    // One state serves all steps of a film: a loss recorded in step four decides what happens to
    // the rectangles after it.
    FilmPictureState picture;
    struct Step {
      CaptureMessage message;
      bool lost;
    } steps[] = {
        {Change(CMT_FRAME_MARKER, 1, 0, 0), false},
        {Change(CMT_KEY_FRAME, 1, 48, 1), false},
        {Change(CMT_RECT_OP2, 1, 12, 2), false},
        {Change(c.lostType, 2, 0, 0), true},
        {Change(CMT_RECT_OP3, 2, 12, 3), false},  // dropped
        {Change(CMT_FRAME_MARKER, 3, 0, 0), false},
        {Change(CMT_CURSOR, 3, 0, 0), false},
        {Change(CMT_RECT_OP2, 3, 12, 4), false},  // dropped
        {Change(CMT_KEY_FRAME, 3, 48, 5), false},
        {Change(CMT_RECT_OP2, 3, 12, 6), false},
    };
    for (Step& s : steps) {
      // True is returned only for the message that was itself lost. Rectangles dropped while
      // waiting return false, so they do not count as new losses, but their payloads are released
      // all the same.
      EXPECT_EQ(s.lost, WriteVideoMessage(&io, 0, s.message, &lastFrame, &picture));
      EXPECT_EQ(nullptr, s.message.payload) << "released, written or not";
    }
    ASSERT_TRUE(io.WriteEnd());
    ASSERT_TRUE(io.Close());

    const Film film = ReadFilm(path_);
    ASSERT_TRUE(film.endedCleanly);
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // kind, first payload byte of pictures
    for (const FilmItem& it : film.items) {
      // Markers have no payload and are noted as 0; 99 is this test's own code for a cursor.
      if (it.type == kItemFrame) seen.push_back({it.kind, it.payload.empty() ? 0u : it.payload[0]});
      if (it.type == kItemCursor1) seen.push_back({99, 0});
    }
    // The first bytes 3 and 4 are absent because those rectangles came between the loss and the
    // key frame starting with 5. The rectangle starting with 6 follows that key frame and is
    // written again.
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {kMarker, 0}, {kKeyFrame, 1}, {kChangedRect, 2}, {kMarker, 0}, {99, 0}, {kKeyFrame, 5},
        {kChangedRect, 6}};
    EXPECT_EQ(want, seen);
  }
}

}  // namespace

// A loss asks for a key frame at once; while the key frames asked for are lost too (the disk
// stays full), it asks again only every few frames, and not at all once one was written.
TEST(KeyFrameRequests, AskAtOnceThenEveryFewFramesUntilAKeyFrameIsIn) {
  // The second argument says whether a new frame has begun. The first request after a loss does
  // not wait for one, but repeats are spaced by counting frames, and the count starts over after
  // each request.
  FilmPictureState picture;
  EXPECT_FALSE(KeyFrameRequestDue(&picture, true)) << "nothing lost";
  picture.awaitingKeyFrame = true;  // a rectangle was lost
  EXPECT_TRUE(KeyFrameRequestDue(&picture, false));
  EXPECT_FALSE(KeyFrameRequestDue(&picture, false)) << "asked already";
  std::vector<int> askedAt;
  for (int frame = 1; frame <= 3 * kKeyFrameRequestFrames; ++frame) {
    if (KeyFrameRequestDue(&picture, true)) askedAt.push_back(frame);
  }
  const std::vector<int> want = {kKeyFrameRequestFrames, 2 * kKeyFrameRequestFrames,
                                 3 * kKeyFrameRequestFrames};
  EXPECT_EQ(want, askedAt);
  picture.awaitingKeyFrame = false;  // a key frame was written
  // Two whole intervals pass here, so a count left over from the waiting time would show itself as
  // a request.
  for (int frame = 0; frame < 2 * kKeyFrameRequestFrames; ++frame) {
    EXPECT_FALSE(KeyFrameRequestDue(&picture, true));
  }
}
