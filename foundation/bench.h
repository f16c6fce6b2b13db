// A small benchmark harness: each figure is the ratio of a measured piece of work to a reference
// measured in the same run, so the noise of a shared machine moves both sides alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace brivo {

// The median wall time in seconds of `runs` calls of fn.
inline double MedianSeconds(const std::function<void()>& fn, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Prints "NAME: RATIO  what" and answers the ratio measured / reference. Runs alternate between
// the two sides so that a burst of load hits both.
inline double ReportRatio(const char* name, const char* what, const std::function<void()>& measured,
                          const std::function<void()>& reference, int runs = 7) {
  double m = 0;
  double r = 0;
  std::vector<double> ms;
  std::vector<double> rs;
  for (int i = 0; i < runs; ++i) {
    ms.push_back(MedianSeconds(measured, 1));
    rs.push_back(MedianSeconds(reference, 1));
  }
  std::sort(ms.begin(), ms.end());
  std::sort(rs.begin(), rs.end());
  m = ms[ms.size() / 2];
  r = rs[rs.size() / 2];
  const double ratio = r > 0 ? m / r : 0;
  printf("%s: %.3f  %s\n", name, ratio, what);
  fflush(stdout);
  return ratio;
}

}  // namespace brivo
