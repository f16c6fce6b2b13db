/*
 * Turns the command line into a RecorderOptions and then into one start action. DeclareOptions
 * must run before ParseOptions, because it ties each name to a field or callback that the parse
 * fills; ChooseStartAction then reads the result together with the options. SettingsPathFor stands
 * apart and only builds strings, leaving the folder's creation to its caller.
 */
#include "recorder_cmdline.h"

#include <cstring>

const char kRecorderUsageText[] =
    "Usage:\nbrivorecorder.exe [options]\nvalid options:\n  --file  <file_name>\n"
    "  --dir   <directory_name>\n  --record\n  --stop\n  --nosplash\n";
const char kRecorderUsageCaption[] = "Brivola Recorder                       ";

RecorderCmdLine::RecorderCmdLine(const char* commandLine) : YCmdLineC(commandLine) {}

RecorderCmdLine::~RecorderCmdLine() {
  options.file.Free();
  options.dir.Free();
}

int RecorderCmdLine::OnArgument(const char*, int) { return USER_ERROR; }

void RecorderCmdLine::DeclareOptions() {
  FlagOption(&options.record, "record", 0);
  FlagOption(&options.stop, "stop", 0);
  StringCallbackOption(static_cast<StringCallbackT>(&RecorderCmdLine::OnFile), "file");
  StringCallbackOption(static_cast<StringCallbackT>(&RecorderCmdLine::OnDir), "dir");
  FlagOption(&options.nosplash, "nosplash", 0);
  IntOption(&options.debug, "debug");
  // One-letter names get no short form.
  FlagOption(&options.help, "?", 0);
  FlagOption(&options.help, "h", 0);
  FlagOption(&options.help, "help", 0);
  FlagOption(&options.help, "usage", 0);
}

int RecorderCmdLine::ParseOptions() {
  const int result = Parse();
  return result == OK && ValueMissing() ? USER_ERROR : result;
}

int RecorderCmdLine::OnFile(const char* value, int) {
  // Both flags are tested, so '--file a --dir b' fails at the second option and the values from
  // the first stay.
  if (options.fileGiven || options.dirGiven) return USER_ERROR;
  options.fileGiven = 1;
  options.file = value;
  options.useFile = 1;
  return OK;
}

int RecorderCmdLine::OnDir(const char* value, int) {
  if (options.fileGiven || options.dirGiven) return USER_ERROR;
  options.dirGiven = 1;
  options.dir = value;
  options.useFile = 0;
  return OK;
}

RecorderStartAction ChooseStartAction(int parseResult, const RecorderOptions& options) {
  if ((parseResult != YCmdLineC::OK && parseResult != YCmdLineC::NO_ARGUMENT) || options.help) {
    return START_SHOW_USAGE;
  }
  // The order decides: errors and help have already won over stop, and stop wins over the rest, so
  // '--record --stop' only signals and starts no recording.
  if (parseResult == YCmdLineC::OK && options.stop) return START_SIGNAL_STOP;
  return parseResult == YCmdLineC::NO_ARGUMENT ? START_NORMAL : START_COMMAND_LINE;
}

YStringC SettingsPathFor(const char* appData, YStringC* folder) {
  *folder = YStringC();
  if (!appData || std::strlen(appData) <= 1) return YStringC("rozideva.ini");
  YStringC path(appData);
  // The length is at least 2 here, so the index is valid. An APPDATA of D:\Data, with or without a
  // closing backslash, gives the folder D:\Data\brivola.
  if (path.Text()[path.Length() - 1] != '\\') path += "\\";
  path += "brivola";
  *folder = path;
  path += "\\rozideva.ini";
  return path;
}
