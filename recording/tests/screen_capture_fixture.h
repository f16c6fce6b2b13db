// A capture object over the scripted mirror, connected and past its status record, that collects
// what it posts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "screen_capture.h"
#include "scripted_mirror.h"

const unsigned kGenerousMs = 10000;

class ScreenCaptureTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver = new ScriptedMirror;
    capture.reset(new SGR_ScreenCapture(2, driver));
    ASSERT_EQ(SEM_EVENT, capture->Wait(kGenerousMs));
    CaptureMessage status = {};
    ASSERT_TRUE(capture->PopMessage(&status));
    EXPECT_EQ(CAPTURE_KIND_STATUS, status.kind);
    EXPECT_EQ(CAPTURE_DEVICE_OPEN, status.deviceState);
    ASSERT_TRUE(capture->ConnectDriver());
  }
  void TearDown() override {
    for (CaptureMessage& m : got) m.Release();
  }

  // Waits for n more records.
  void Collect(size_t n) {
    const size_t want = got.size() + n;
    const DWORD start = GetTickCount();
    while (got.size() < want && GetTickCount() - start < kGenerousMs) {
      capture->Wait(200);
      CaptureMessage m;
      while (capture->PopMessage(&m)) got.push_back(m);
    }
    ASSERT_EQ(want, got.size());
  }
  // Waits until a record of this type has come, and takes what came with it.
  void CollectUntil(uint32_t type) {
    const size_t before = got.size();
    const DWORD start = GetTickCount();
    while ((got.size() == before || got.back().type != type) && GetTickCount() - start < kGenerousMs) {
      capture->Wait(200);
      CaptureMessage m;
      while (capture->PopMessage(&m)) got.push_back(m);
    }
    ASSERT_TRUE(got.size() > before && got.back().type == type);
  }
  // Records of one type among those collected.
  std::vector<CaptureMessage> OfType(uint32_t type) {
    std::vector<CaptureMessage> out;
    for (const CaptureMessage& m : got) {
      if (m.type == type) out.push_back(m);
    }
    return out;
  }

  ScriptedMirror* driver = nullptr;  // owned by capture
  std::unique_ptr<SGR_ScreenCapture> capture;
  std::vector<CaptureMessage> got;
};
