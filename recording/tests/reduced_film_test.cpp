// Films of the desktop-like sequence at reduced resolutions, written as the recorder writes
// them (the change finder's tiles and merging, the capture's plans and scaling) and drawn back
// through the film reader: after every frame the picture drawn from the film equals a
// whole-screen grab of that frame's screen. A change to the tiles, the scaling or the merging
// that leaves stale pixels in films fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_sequence.h"
#include "film_picture.h"
#include "film_readback.h"

namespace {

using namespace enginetest;
using picturetest::FilmPicture;

TEST(ReducedFilm, EveryFrameDrawnFromChangesEqualsAWholeScreenGrab) {
  const struct {
    int percent;
    bool grey;
  } cases[] = {{78, false}, {78, true}, {50, false}, {99, false}};
  const std::string path = testing::TempDir() + "reduced_film_test.sgm";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.percent << "%" << (c.grey ? " grey" : ""));
    DesktopFilmOptions options;
    options.width = 801;
    options.height = 601;
    options.frames = 170;  // the first window drag comes at frame 150
    options.percent = c.percent;
    options.grey = c.grey;
    std::string failure;
    ASSERT_GT(WriteDesktopFilm(path, options, &failure), 0) << failure;
    const Film film = ReadFilm(path);
    ASSERT_TRUE(film.endedCleanly);

    // The same sequence again, one frame per marker, for the whole-screen grabs.
    DesktopSequence screen(options.width, options.height);
    FilmPicture picture(film.header.right, film.header.bottom);
    std::vector<uint8_t> whole;
    ScreenRect stored;
    uint32_t frame = 0, compared = 0, rects = 0;
    auto compare = [&]() {
      ASSERT_TRUE(GrabDesktop(screen.Pixels(), options.width, options.height, ScreenRect{0, 0, 0, 0},
                              c.percent, c.grey, &whole, &stored));
      int x = 0, y = 0;
      ASSERT_EQ(0u, picture.Differences(whole.data(), whole.size(), &x, &y))
          << "frame " << frame << ", first at " << x << "," << y;
      ++compared;
    };
    for (const FilmItem& it : film.items) {
      if (it.type != kItemFrame) continue;
      if (it.kind == kMarker) {
        if (frame) compare();
        if (frame) screen.Next();
        frame = it.number;
        continue;
      }
      rects += it.kind == kChangedRect;
      picture.Draw(it.left, it.top, it.right, it.bottom, it.payload.data(), it.payload.size());
    }
    compare();
    EXPECT_EQ(uint32_t(options.frames), compared);
    EXPECT_GT(rects, 100u) << "the sequence changes the screen";
  }
  remove(path.c_str());
}

}  // namespace
