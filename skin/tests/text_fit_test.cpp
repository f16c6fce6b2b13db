// The text-fit helper on one control at a time: what it measures, what does not fit, what it
// passes over, and the controls with text it cannot measure, which fail a dialog's check.
#include "text_fit.h"

#include "skin_controls.h"
#include "skin_messages.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for the skinned classes: they answer the room kept in their user data.
LRESULT CALLBACK SkinStandIn(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The unknown class and the parent share this procedure and would answer too, so the case for a
  // class the helper does not know turns on the class name, not on a message left unanswered.
  if (msg == SKM_GETTEXTWIDTH) return GetWindowLongPtrA(hwnd, GWLP_USERDATA);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr const char* kUnknownClass = "BrivoTextFitUnknown";

void RegisterClasses() {
  // Registering a name twice in one process fails, so later calls return early. The flag is set
  // before the loop, so a failed registration is not tried again.
  static bool done = false;
  if (done) return;
  done = true;
  for (const char* name :
       {SKIN_CLASS_STATIC, SKIN_CLASS_IMAGE_BUTTON, kUnknownClass, "BrivoTextFitParent"}) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SkinStandIn;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    ASSERT_TRUE(RegisterClassA(&wc)) << name;
  }
}

TEST(TextFit, MeasuresLabelsAndFailsOnTextItCannotMeasure) {
  RegisterClasses();
  const struct {
    const char* name;
    const char* cls;  // null: the parent has no child
    DWORD style;
    const char* text;
    int width;
    // The two skinned label rows set this against the width: 10 wide with room 200 must fit, 200
    // wide with room 0 must not, so the answered room decides and not the window's size.
    LONG_PTR skinRoom;  // what a skinned stand-in answers
    // A misfit counts as measured too (1, 1, 0); a control passed over leaves all three at 0, and
    // one with unreadable text gives 0, 0, 1.
    int measured, misfits, unmeasured;
  } cases[] = {
      {"no control at all", nullptr, 0, "", 0, 0, 0, 0, 0},
      {"a label that fits", "Static", SS_LEFT, "Frame:", 200, 0, 1, 0, 0},
      {"a label too narrow", "Static", SS_LEFT, "Total frames:", 10, 0, 1, 1, 0},
      {"a check box", "Button", BS_AUTOCHECKBOX, "Enable", 200, 0, 1, 0, 0},
      {"a push button too narrow", "Button", BS_PUSHBUTTON, "Browse...", 8, 0, 1, 1, 0},
      {"a skinned label", SKIN_CLASS_STATIC, 0, "Sound frequency:", 10, 200, 1, 0, 0},
      {"a skinned label with no room left", SKIN_CLASS_STATIC, 0, "Frame:", 200, 0, 1, 1, 0},
      {"a skinned button showing pictures", SKIN_CLASS_IMAGE_BUTTON, 0, "Play", 20, 0, 0, 0, 0},
      {"an edit, whose text scrolls", "Edit", 0, "a long path that scrolls", 5, 0, 0, 0, 0},
      {"a filled rectangle", "Static", SS_BLACKRECT, "unshown", 32, 0, 0, 0, 0},
      {"a group box", "Button", BS_GROUPBOX, "Options", 200, 0, 0, 0, 1},
      {"an owner-drawn button", "Button", BS_OWNERDRAW, "Play", 200, 0, 0, 0, 1},
      {"a class the helper does not know", kUnknownClass, 0, "Hello", 200, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh parent for each row keeps the counts to one control. It is never shown, so
    // IsWindowVisible is false for the child despite its WS_VISIBLE style.
    HWND parent = CreateWindowExA(0, "BrivoTextFitParent", "", WS_OVERLAPPED, 0, 0, 400, 100,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, parent);
    if (c.cls) {
      // For a child window the menu argument carries the control ID, here 7.
      HWND child = CreateWindowExA(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, 0, 0,
                                   c.width, 20, parent, reinterpret_cast<HMENU>(7),
                                   GetModuleHandleA(nullptr), nullptr);
      ASSERT_NE(nullptr, child);
      SetWindowLongPtrA(child, GWLP_USERDATA, c.skinRoom);
    }
    const TextFit fit = MeasureTexts(parent, [](HWND) { return HFONT(nullptr); });
    EXPECT_EQ(c.measured, fit.measured);
    EXPECT_EQ(size_t(c.misfits), fit.misfits.size());
    EXPECT_EQ(size_t(c.unmeasured), fit.unmeasured.size());
    EXPECT_EQ(c.misfits + c.unmeasured == 0, Describe(fit).empty()) << Describe(fit);
    // Destroys the child along with it.
    DestroyWindow(parent);
  }
}

}  // namespace
