// The player's command line: the options record it fills, the parser subclass that declares the
// options, and what start-up does with a parse's outcome. Platform-free.
#pragma once

#include "cmdline.h"
#include "ystring.h"

struct PlayerOptions {
  int noplay = 0;
  int full = 0;
  int loop = 0;  // the film starts again at its end, until the user stops or pauses
  int exit = 0;
  int nosplash = 0;
  int help = 0;
  int debug = 0;  // accepted and stored; nothing reads it
  int begin = 0;
  int end = 0;
  int beginGiven = 0;
  int endGiven = 0;
  YStringC file;
  int fileGiven = 0;
};

class PlayerCmdLine : public YCmdLineC {
public:
  explicit PlayerCmdLine(const char* commandLine) : YCmdLineC(commandLine) {}
  ~PlayerCmdLine() override;

  // Every plain argument is an error: a movie is named with --file.
  int OnArgument(const char* text, int item) override;

  // Declares the options in the order that fixes their short forms.
  void DeclareOptions();
  // Parse, where an option left without its value ('--file' at the end, or before an empty
  // argument) is a user error, as a non-numeric value is.
  int ParseOptions();

  PlayerOptions options;

private:
  int OnFile(const char* value, int item);
  int OnBegin(const char* value, int item);
  int OnEnd(const char* value, int item);
};

// What start-up does after a parse.
struct PlayerStartPlan {
  bool usage;        // show the usage box and end
  bool splash;       // show the splash before the main window
  bool sendOptions;  // hand the options to the main window
};
PlayerStartPlan PlanPlayerStart(int parseResult, const PlayerOptions& options);

extern const char kPlayerUsageText[];
extern const char kPlayerUsageCaption[];
