// The recorder's command line: the option values and the parser that fills them. Any valid
// option puts the program into command-line mode (recorder_app.h).
#pragma once

#include "cmdline.h"
#include "ystring.h"

struct RecorderOptions {
  int record = 0;
  int stop = 0;
  int useFile = 0;    // 1 after file, 0 after dir
  int nosplash = 0;
  YStringC file;
  int fileGiven = 0;
  YStringC dir;
  int dirGiven = 0;
  int help = 0;       // ?, h, help, usage
  int debug = 0;      // accepted and kept, nothing more
};

class RecorderCmdLine : public YCmdLineC {
public:
  explicit RecorderCmdLine(const char* commandLine);
  ~RecorderCmdLine() override;

  // Every word that is not an option is an error.
  int OnArgument(const char* text, int item) override;

  // Declares the options in their fixed order (the short forms depend on it).
  void DeclareOptions();
  // Parse, where an option left without its value ('--file' at the end, or before an empty
  // argument) is a user error: recording elsewhere than asked would look like success.
  int ParseOptions();

  RecorderOptions options;

private:
  // file and dir exclude each other, and neither may repeat.
  int OnFile(const char* value, int item);
  int OnDir(const char* value, int item);
};

// What WinMain does after parsing, by the parser's result and the options.
enum RecorderStartAction {
  START_SHOW_USAGE,    // an error or a help option: the usage box, then end
  START_SIGNAL_STOP,   // only signal the running recorder
  START_NORMAL,        // no options: splash, normal mode
  START_COMMAND_LINE,  // options given: command-line mode
};
RecorderStartAction ChooseStartAction(int parseResult, const RecorderOptions& options);

extern const char kRecorderUsageText[];
// "Brivola Recorder" and 23 blanks: the usage box's caption.
extern const char kRecorderUsageCaption[];

// The settings database path for an APPDATA value (null when unset): "rozideva.ini" in the
// current directory, or in the folder "brivola" of APPDATA when that is longer than one
// character. *folder gets the folder to create first (empty when none).
YStringC SettingsPathFor(const char* appData, YStringC* folder);
