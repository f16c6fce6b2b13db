// A small benchmark harness: each figure is the ratio of a measured piece of work to a reference
// measured in the same run, so the noise of a shared machine moves both sides alike. Figures print
// as "NAME: RATIO (goal <= G)  what"; tools/bench --check fails the run when one misses its goal.
// A benchmark whose own steps fail ends with an error instead of printing a figure.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace brivo {

inline double Seconds(const std::function<void()>& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median wall time in seconds of `runs` calls of fn.
inline double MedianSeconds(const std::function<void()>& fn, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(Seconds(fn));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Ends the benchmark: one of its steps failed, so no figure would mean anything.
[[noreturn]] inline void Fail(const char* bench, const char* what) {
  fprintf(stderr, "%s: failed: %s\n", bench, what);
  fflush(stderr);
  exit(1);
}

inline void Check(bool ok, const char* bench, const char* what) {
  if (!ok) Fail(bench, what);
}

// Prints a figure with its goal: at most `goal` (lower is better).
inline void PrintFigure(const char* name, double value, double goal, const char* what) {
  printf("%s: %.3f (goal <= %g)  %s\n", name, value, goal, what);
  fflush(stdout);
}

// A figure without a goal, printed for information.
inline void PrintInfo(const char* name, double value, const char* what) {
  printf("%s: %.3f  %s\n", name, value, what);
  fflush(stdout);
}

// The median over `runs` rounds of each round's ratio measured / reference. A round runs the two
// sides back to back, so a burst of load lands on both halves of one ratio, and the median leaves
// out the rounds it hit unevenly.
inline double RoundRatio(const std::function<void()>& measured,
                         const std::function<void()>& reference, int runs) {
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    const double m = Seconds(measured);
    const double r = Seconds(reference);
    if (r > 0) ratios.push_back(m / r);
  }
  return Median(ratios);
}

// Prints "NAME: RATIO (goal <= G)  what" with the round ratio, and answers it.
inline double ReportRatio(const char* name, const char* what, const std::function<void()>& measured,
                          const std::function<void()>& reference, int runs, double goal) {
  const double ratio = RoundRatio(measured, reference, runs);
  PrintFigure(name, ratio, goal, what);
  return ratio;
}

}  // namespace brivo
