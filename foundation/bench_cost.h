// A figure measured by callgrind instead of the clock, for a ratio whose two sides load the
// machine differently: under load, memory-bound work slows more than compute-bound work, so a
// timed ratio of the two answers by how busy the machine is. Callgrind counts the instructions
// each side executes and simulates a cache (tools/bench sizes its last level as the machine's),
// and the figure is the usual cycle estimate: instructions, plus 10 per first-level miss and 100
// per last-level miss. The same code gives the same figure on a quiet machine and a loaded one,
// and memory traffic still counts; time spent in the kernel (reading a file) does not.
//
// tools/bench runs a benchmark under callgrind when brivo_add_bench names it CALLGRIND, with
// BRIVO_CALLGRIND_OUT naming the output file; the benchmark's own run outside callgrind prints
// the timed ratio for information. Native builds only.
#pragma once

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench.h"

namespace brivo {

inline bool UnderCallgrind() { return RUNNING_ON_VALGRIND != 0; }

// The cycle estimate of one dump: its "events:" names and "summary:" counts.
inline double CycleEstimate(const std::string& dumpPath, const char* bench) {
  FILE* f = fopen(dumpPath.c_str(), "r");
  Check(f != nullptr, bench, "reading callgrind's output");
  std::vector<std::string> names;
  std::vector<double> counts;
  char line[4096];
  while (fgets(line, sizeof line, f)) {
    const bool events = strncmp(line, "events:", 7) == 0;
    const bool summary = strncmp(line, "summary:", 8) == 0;
    if (!events && !summary) continue;
    char* rest = line + (events ? 7 : 8);
    for (char* word = strtok(rest, " \t\n"); word; word = strtok(nullptr, " \t\n")) {
      if (events) names.push_back(word);
      else counts.push_back(strtod(word, nullptr));
    }
  }
  fclose(f);
  double estimate = 0;
  bool instructions = false;
  // Trailing zero counts are left out of the summary line.
  for (size_t i = 0; i < names.size() && i < counts.size(); ++i) {
    const std::string& n = names[i];
    if (n == "Ir") {
      estimate += counts[i];
      instructions = true;
    } else if (n == "I1mr" || n == "D1mr" || n == "D1mw") {
      estimate += 10 * counts[i];
    } else if (n == "ILmr" || n == "DLmr" || n == "DLmw") {
      estimate += 100 * counts[i];
    }
  }
  Check(instructions, bench, "callgrind's output has no instruction count");
  return estimate;
}

// The estimated cycles of one call of fn, after one call that warms caches and allocations.
inline double EstimatedCycles(const char* bench, const std::function<void()>& fn) {
  static int dumps = 0;
  const char* out = getenv("BRIVO_CALLGRIND_OUT");
  Check(out && *out, bench, "BRIVO_CALLGRIND_OUT is not set");
  fn();
  CALLGRIND_START_INSTRUMENTATION;
  CALLGRIND_ZERO_STATS;
  fn();
  CALLGRIND_DUMP_STATS;
  CALLGRIND_STOP_INSTRUMENTATION;
  return CycleEstimate(std::string(out) + "." + std::to_string(++dumps), bench);
}

// Under callgrind: "NAME: RATIO (goal <= G)" of the estimated cycles measured / reference.
// Outside it: the timed round ratio (bench.h), printed as "NAME_timed: RATIO" for information.
inline void ReportCostRatio(const char* name, const char* what,
                            const std::function<void()>& measured,
                            const std::function<void()>& reference, int rounds, double goal) {
  if (UnderCallgrind()) {
    const double m = EstimatedCycles(name, measured);
    const double r = EstimatedCycles(name, reference);
    Check(r > 0, name, "the reference cost nothing");
    PrintFigure(name, m / r, goal, what);
    return;
  }
  const std::string timed = std::string(name) + "_timed";
  PrintInfo(timed.c_str(), RoundRatio(measured, reference, rounds),
            (std::string(what) + " (timed, for information; the goal is on the estimated cycles)")
                .c_str());
}

}  // namespace brivo
