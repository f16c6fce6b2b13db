// A screen source for the engine's tests that counts the grabs it has answered, so that a test
// waits for the mirror to have seen a change instead of guessing how long that takes on a
// loaded machine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "software_mirror.h"

namespace enginetest {

class CountingScreenSource : public ScreenSource {
public:
  CountingScreenSource(ScreenSource* inner, std::atomic<int>* grabs) : m_inner(inner), m_grabs(grabs) {}
  void Size(int* width, int* height) override { m_inner->Size(width, height); }
  bool Grab(std::vector<uint32_t>* pixels, int* width, int* height) override {
    const bool ok = m_inner->Grab(pixels, width, height);
    if (ok) ++*m_grabs;
    return ok;
  }

private:
  std::unique_ptr<ScreenSource> m_inner;
  std::atomic<int>* m_grabs;
};

}  // namespace enginetest
