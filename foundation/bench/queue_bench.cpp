// A backed-up record queue must drain in linear time: the cost per record of draining 100,000
// queued records against that of draining 1,000 (about 1 when linear; the larger queue leaves the
// caches, so the goal allows for that and still catches a drain that grows with the backlog).
#include "bench.h"
#include "yqueue.h"

namespace {

struct Rec {
  int words[16];
};

void FillAndDrain(int n) {
  YQueueC<Rec> q;
  Rec r{};
  for (int i = 0; i < n; i++) {
    r.words[0] = i;
    q.Push(r);
  }
  while (q.Pop(&r)) {
  }
}

}  // namespace

int main() {
  brivo::ReportRatio("queue_drain_per_record", "100,000 backed-up records vs 1,000, per record",
                     [] { FillAndDrain(100000); },
                     [] {
                       for (int i = 0; i < 100; i++) FillAndDrain(1000);
                     },
                     7, 5);
  return 0;
}
