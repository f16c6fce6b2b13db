// The player program's entry point: set-up, the command line, the main window and the message
// loop, and the tear-down after it.
#include "about_box.h"
#include "player_app.h"
#include "player_cmdline.h"
#include "player_messages.h"
#include "player_skin.h"
#include "player_windows.h"

#include <new>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int show) {
  InitPlayer(instance);
  // A failed allocation gives null, which skips straight to the tear-down; deleting null is
  // harmless.
  PlayerCmdLine* cmd = new (std::nothrow) PlayerCmdLine(commandLine ? commandLine : "");
  if (cmd) {
    cmd->DeclareOptions();
    const int result = cmd->ParseOptions();
    const PlayerStartPlan plan = PlanPlayerStart(result, cmd->options);
    if (plan.usage) {
      ShowPlayerUsage();
    } else {
      if (plan.splash)
        ShowAboutBox(instance, kPlayerAboutDialogId, nullptr, PlayerAboutLook(), ABOUT_MODE_SPLASH);
      HWND main = CreateWindowExA(WS_EX_APPWINDOW, PLAYER_CLASS_MAIN, kPlayerTitle,
                                  WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                  instance, nullptr);
      if (main) {
        if (plan.sendOptions)
          SendMessageA(main, SGPM_OPTIONS, 0, reinterpret_cast<LPARAM>(&cmd->options));
        ShowWindow(main, show);
        UpdateWindow(main);
        MSG msg;
        // GetMessageA returns 0 for WM_QUIT and -1 on an error, so testing for more than 0 ends
        // the loop on both.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
          // A true result means the dialog has already processed the message, so it must not be
          // translated or dispatched again.
          if (g_mainDialog && IsDialogMessageA(g_mainDialog, &msg)) continue;
          TranslateMessage(&msg);
          DispatchMessageA(&msg);
        }
      }
    }
  }
  delete cmd;
  ExitPlayer();
  return 0;
}
