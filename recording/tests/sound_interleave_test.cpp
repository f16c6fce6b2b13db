// The sound interleave as a table: records go in as tokens, the test sink logs what was written
// in the same tokens. "s3" sound packet 3, "x" a status packet, "m2" frame marker 2, "r2" a
// changed rectangle of frame 2, "k2" a key frame, "c2" a cursor sample.
#include "sound_interleave.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// Each record gets a block of its own, because each is released separately, by the sink or by
// Discard.
unsigned char* Payload() { return AllocateCapturePayload(12); }

// The sink takes over what it is handed and must release it after logging, or the payload leaks.
class LogSink : public MovieSinkC {
public:
  void WriteVideoMessage(CaptureMessage& m) override {
    const char* letter = m.type == CMT_FRAME_MARKER ? "m" : m.type == CMT_KEY_FRAME ? "k"
                         : m.type == CMT_CURSOR     ? "c"
                                                    : "r";
    Add(letter + std::to_string(m.frameNumber));
    m.Release();
  }
  void WriteSoundPacket(SoundPacket& p) override {
    Add("s" + std::to_string(p.sequence));
    p.Release();
  }
  std::string log;

private:
  // Puts a space between tokens but none in front, so the log compares directly with the table's
  // text.
  void Add(const std::string& w) { log += (log.empty() ? "" : " ") + w; }
};

// Turns each token into one record and adds it at once, so the order of the text is the order of
// arrival. The number after the letter becomes the sequence or frame number.
void Feed(SoundInterleaveC& interleave, const std::string& input) {
  for (const std::string& w : Split(input)) {
    if (w == "x") {
      interleave.AddSound(SoundPacket{SOUND_KIND_STATUS, nullptr, 0, 0, 0});
      continue;
    }
    const uint32_t n = uint32_t(std::stoul(w.substr(1)));
    if (w[0] == 's') {
      interleave.AddSound(SoundPacket{SOUND_KIND_DATA, Payload(), 12, n, 0});
      continue;
    }
    CaptureMessage m = {};
    m.kind = CAPTURE_KIND_CHANGE;
    m.frameNumber = n;
    switch (w[0]) {
      case 'm': m.type = CMT_FRAME_MARKER; break;
      case 'k': m.type = CMT_KEY_FRAME; break;
      case 'c': m.type = CMT_CURSOR; break;
      default: m.type = CMT_RECT_OP2; break;
    }
    // Markers travel without a payload; every other video record owns 12 bytes, so a missed
    // release shows up.
    if (m.type != CMT_FRAME_MARKER) {
      m.payload = Payload();
      m.length = 12;
      m.shapeChanged = 1;
    }
    interleave.AddVideo(m);
  }
}

// The two counts are what stays queued after the last token. In the second row m2 lets out s0 and
// s1, then the four video records ahead of it, and stays queued itself, so videoLeft is 1. In the
// row "the next marker tries again" m2 finds no sound and writes nothing; m3 then writes all three
// sounds and the video of both frames. In the unsigned row 4294967295 would pass as -1, below 2,
// if compared signed.
TEST(SoundInterleave, Table) {
  struct Case {
    const char* what;
    const char* input;
    const char* written;
    int videoLeft, soundLeft;
  } cases[] = {
      {"markers 0 and 1 write nothing", "s0 m0 r0 m1 k1 c1", "", 5, 1},
      {"marker 2 writes sound below 2, then the video ahead of it",
       "s0 s1 m1 k1 c1 r1 m2", "s0 s1 m1 k1 c1 r1", 1, 0},
      {"sound at or above N writes nothing", "s2 m1 r1 m2", "", 3, 1},
      {"an empty sound queue writes nothing", "m1 r1 r1 m2", "", 4, 0},
      {"the next marker tries again", "m1 r1 m2 r2 s0 s1 s2 m3",
       "s0 s1 s2 m1 r1 m2 r2", 1, 0},
      {"sound above the marker waits for a later one", "s0 s1 s2 s3 m1 c1 m2 c2",
       "s0 s1 m1 c1", 2, 2},
      {"status packets never join", "x x m1 m2", "", 2, 0},
      {"sequence numbers compare unsigned", "s4294967295 m1 m2", "", 2, 1},
      {"without markers nothing is written", "s0 s1 s2 r1 r1", "", 2, 3},
  };
  for (const Case& c : cases) {
    LogSink sink;
    // Declared after the sink, so it is destroyed first and its pointer stays valid throughout.
    SoundInterleaveC interleave(&sink);
    Feed(interleave, c.input);
    EXPECT_EQ(c.written, sink.log) << c.what;
    EXPECT_EQ(c.videoLeft, interleave.QueuedVideo()) << c.what;
    EXPECT_EQ(c.soundLeft, interleave.QueuedSound()) << c.what;
    // Whatever is left is released unwritten (the sanitizers see a leak or a double free).
    interleave.Discard();
    EXPECT_EQ(0, interleave.QueuedVideo()) << c.what;
    EXPECT_EQ(0, interleave.QueuedSound()) << c.what;
    EXPECT_EQ(c.written, sink.log) << c.what;
  }
}

}  // namespace
