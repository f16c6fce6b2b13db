// The software mirror through the same protocol client that the capture code uses, with a
// screen source whose pixels the test sets.
#include "software_mirror.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "mirror_protocol.h"

namespace {

// Grab and Paint hold the same lock, so a grab sees either all of a painted rectangle or none of
// it.
class FakeScreen : public ScreenSource {
public:
  FakeScreen(int w, int h) : m_w(w), m_h(h), m_pixels(w * h, 0x202020) {}
  void Size(int* w, int* h) override {
    *w = m_w;
    *h = m_h;
  }
  bool Grab(std::vector<uint32_t>* pixels, int* w, int* h) override {
    std::lock_guard<std::mutex> hold(m_lock);
    *pixels = m_pixels;
    *w = m_w;
    *h = m_h;
    return true;
  }
  // Right and bottom are exclusive: Paint(70, 40, 90, 45) fills 20 by 5 pixels. Nothing is
  // clipped, so callers must keep the rectangle inside the screen.
  void Paint(int l, int t, int r, int b, uint32_t colour) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) m_pixels[y * m_w + x] = colour;
  }

private:
  std::mutex m_lock;
  int m_w, m_h;
  std::vector<uint32_t> m_pixels;
};

std::string GlobalEventName() {
  char name[128];
  snprintf(name, sizeof name, kMirrorGlobalEventFormat, kMirrorEventName);
  return name;
}

class SoftwareMirrorTest : public ::testing::Test {
protected:
  // The interval of 0 leaves frames to the tests' own Tick calls, which is what makes exact record
  // counts possible.
  void SetUp() override {
    screen = new FakeScreen(200, 100);
    mirror.reset(new SoftwareMirror(screen, 0));
    client.reset(new MirrorClient(mirror.get()));
    ASSERT_TRUE(client->OpenDevice());
    ASSERT_TRUE(client->Connect());
  }
  size_t Fetch() { return client->FetchChanges(records); }

  FakeScreen* screen;  // owned by mirror
  // Declared before client, so it is destroyed after the client, which works through a plain
  // pointer to it.
  std::unique_ptr<SoftwareMirror> mirror;
  std::unique_ptr<MirrorClient> client;
  // Constructed with the fixture, hence before SetUp connects the client; the thread test below
  // also makes its event before Connect.
  YEventC notify{GlobalEventName().c_str()};
  MirrorChangeRecord records[kMirrorMaxRecords];
};

TEST_F(SoftwareMirrorTest, FramesCountFromOneAndChangesCoverThePaintedArea) {
  EXPECT_EQ(SEM_TIMEOUT, notify.Wait(0));
  mirror->Tick();
  EXPECT_EQ(SEM_EVENT, notify.Wait(0));
  // The first tick yields its marker alone: with no earlier picture in play, no change record is
  // expected.
  ASSERT_EQ(1u, Fetch());
  EXPECT_EQ(MIRROR_KIND_SCREEN, records[0].kind);
  EXPECT_EQ(MIRROR_OP_NEW_FRAME, records[0].operation);
  EXPECT_EQ(1u, records[0].frameNumber);
  EXPECT_EQ(SEM_TIMEOUT, notify.Wait(0));  // the fetch emptied the list

  screen->Paint(70, 40, 90, 45, 0xFF00FF);
  mirror->Tick();
  ASSERT_EQ(2u, Fetch());
  EXPECT_EQ(2u, records[0].frameNumber);
  const MirrorChangeRecord& c = records[1];
  EXPECT_EQ(2, c.operation);
  EXPECT_EQ(2u, c.frameNumber);
  // Inequalities, because a reported rectangle may be larger than the painted one: 64, 32, 96, 48
  // would pass here, while one that cuts off a painted pixel would not.
  EXPECT_LE(c.left, 70);
  EXPECT_LE(c.top, 40);
  EXPECT_GE(c.right, 90);
  EXPECT_GE(c.bottom, 45);

  mirror->Tick();  // nothing changed: a marker alone
  ASSERT_EQ(1u, Fetch());
  EXPECT_EQ(3u, records[0].frameNumber);
}

TEST_F(SoftwareMirrorTest, LongListsComeInFetchesOf256WithMoreData) {
  // 300 frames of one marker each wait: more than one fetch holds.
  for (int i = 0; i < 300; ++i) mirror->Tick();
  EXPECT_EQ(256u, Fetch());
  EXPECT_EQ(SEM_EVENT, notify.Wait(0));  // the rest still waits
  EXPECT_EQ(44u, Fetch());
  // The second fetch begins with frame 257, so index 43 holds frame 257 + 43 = 300, the last one.
  EXPECT_EQ(301u - 1, records[43].frameNumber);
  EXPECT_EQ(SEM_TIMEOUT, notify.Wait(0));
}

TEST_F(SoftwareMirrorTest, PendingListStaysBounded) {
  for (int i = 0; i < 5000; ++i) {
    // Every tick changes a pixel: a column comes round again after 200 ticks, by then with a
    // colour 200 higher. As nothing is fetched, only the mirror's own limit can hold the list
    // down.
    screen->Paint(i % 200, 0, i % 200 + 1, 1, static_cast<uint32_t>(i));
    mirror->Tick();
  }
  EXPECT_LE(mirror->PendingCount(), kPendingChangeLimit);
}

TEST_F(SoftwareMirrorTest, StopEmptiesTheListAndQueryFollowsEnable) {
  mirror->Tick();
  EXPECT_TRUE(client->Stop());
  EXPECT_EQ(0u, mirror->PendingCount());
  EXPECT_EQ(SEM_TIMEOUT, notify.Wait(0));
  mirror->Tick();  // stopped: no frames
  EXPECT_EQ(0u, Fetch());
  // Starts at 9 so that the 0 expected below must have been written by the query.
  unsigned char answer = 9;
  uint32_t returned = 0, error = 0;
  ASSERT_TRUE(mirror->Control(IOCTL_MIRROR_QUERY, nullptr, 0, &answer, 1, &returned, &error));
  EXPECT_EQ(0, answer);
  // Enabling again counts frames from 1.
  ASSERT_TRUE(client->Connect());
  mirror->Tick();
  ASSERT_EQ(1u, Fetch());
  EXPECT_EQ(1u, records[0].frameNumber);
}

TEST_F(SoftwareMirrorTest, BadControlCallsFailCleanly) {
  unsigned char out[8];
  // Starts at 7, so the 0 expected after the first call shows that a failing call resets the
  // count.
  uint32_t returned = 7, error = 0;
  EXPECT_FALSE(mirror->Control(0x123456, nullptr, 0, out, 8, &returned, &error));
  EXPECT_EQ(0u, returned);
  // From here the codes are valid and the arguments are wrong: an output of 3 bytes, a missing
  // input, then a name of 5000 bytes with no terminator.
  EXPECT_FALSE(mirror->Control(IOCTL_MIRROR_GET_CHANGE_COUNT, nullptr, 0, out, 3, &returned, &error));
  EXPECT_FALSE(mirror->Control(IOCTL_MIRROR_GET_CHANGES, nullptr, 0, out, 8, &returned, &error));
  std::vector<char> longName(5000, 'x');
  EXPECT_FALSE(mirror->Control(IOCTL_MIRROR_SET_EVENT, longName.data(), 5000, out, 1, &returned, &error));
  // A buffer of room for one record gets one record and ERROR_MORE_DATA.
  mirror->Tick();
  mirror->Tick();
  // Little-endian 256, far above the two markers queued, so it is the output size that limits the
  // answer.
  unsigned char max[4] = {0, 1, 0, 0};
  unsigned char small[2 + 30];
  // A false result can still carry data: with ERROR_MORE_DATA the whole 32 bytes are filled and
  // reported, 2 ahead of one record of 30. A caller must read them before asking again.
  EXPECT_FALSE(mirror->Control(IOCTL_MIRROR_GET_CHANGES, max, 4, small, sizeof small, &returned, &error));
  EXPECT_EQ(MIRROR_ERROR_MORE_DATA, error);
  EXPECT_EQ(sizeof small, returned);
}

TEST_F(SoftwareMirrorTest, AttachesWithoutTouchingTheDisplay) {
  EXPECT_TRUE(client->Attach(true));
  EXPECT_TRUE(client->Attach(false));
  MirrorDisplayMode mode;
  ASSERT_TRUE(mirror->CurrentMode(&mode));
  EXPECT_EQ(200u, mode.pelsWidth);
  EXPECT_EQ(100u, mode.pelsHeight);
}

// Here the mirror makes frames by itself. One wake-up may bring several markers, so the test
// checks that numbers run on without a gap across fetches, not how many come each time. The screen
// is never painted, so any record other than a marker is an error.
TEST(SoftwareMirrorThread, SignalsFramesAtItsInterval) {
  SoftwareMirror mirror(new FakeScreen(64, 64), 10);
  MirrorClient client(&mirror);
  ASSERT_TRUE(client.OpenDevice());
  YEventC notify(GlobalEventName().c_str());
  ASSERT_TRUE(client.Connect());
  MirrorChangeRecord records[kMirrorMaxRecords];
  uint32_t lastFrame = 0;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(SEM_EVENT, notify.Wait(10000));
    const size_t n = client.FetchChanges(records);
    for (size_t k = 0; k < n; ++k) {
      ASSERT_EQ(MIRROR_OP_NEW_FRAME, records[k].operation);
      EXPECT_EQ(lastFrame + 1, records[k].frameNumber);
      lastFrame = records[k].frameNumber;
    }
  }
  EXPECT_GE(lastFrame, 5u);
  EXPECT_TRUE(client.Stop());
}

}  // namespace
