/*
 * Turns the command line into a PlayerOptions record and then into a decision about start-up.
 * DeclareOptions ties option names to fields and handlers, so it has to run before ParseOptions,
 * whose parse fills the record through them. PlanPlayerStart works only from the parse result and
 * the record, and touches no window itself.
 */
#include "player_cmdline.h"

#include "cmdline_text.h"

const char kPlayerUsageText[] =
    "Usage:\nbrivoplayer.exe [options]\nvalid options:\n  --file  <file_name>\n"
    "  --begin <frame_number>\n  --end <frame_number>\n  --full\n  --exit\n  --noplay\n"
    "  --nosplash\n";
const char kPlayerUsageCaption[] = "Brivola Player                          ";

namespace {

// A frame number: the whole text must be a decimal integer that fits an int.
bool FrameNumber(const char* text, int* value) {
  // "12x" fails the first test, 99999999999 the second.
  return IsIntegerText(text) && IntTextValue(text, value) == INT_TEXT_OK;
}

}  // namespace

PlayerCmdLine::~PlayerCmdLine() { options.file.Free(); }

int PlayerCmdLine::OnArgument(const char*, int) { return USER_ERROR; }

void PlayerCmdLine::DeclareOptions() {
  FlagOption(&options.noplay, "noplay", 0);
  FlagOption(&options.loop, "loop", 0);
  FlagOption(&options.full, "full", 0);
  FlagOption(&options.exit, "exit", 0);
  StringCallbackOption(static_cast<StringCallbackT>(&PlayerCmdLine::OnFile), "file");
  StringCallbackOption(static_cast<StringCallbackT>(&PlayerCmdLine::OnBegin), "begin");
  StringCallbackOption(static_cast<StringCallbackT>(&PlayerCmdLine::OnEnd), "end");
  FlagOption(&options.nosplash, "nosplash", 0);
  // Four spellings share one field, so whichever is given leads to the usage box.
  FlagOption(&options.help, "?", 0);
  FlagOption(&options.help, "h", 0);
  FlagOption(&options.help, "help", 0);
  FlagOption(&options.help, "usage", 0);
  IntOption(&options.debug, "debug");
}

int PlayerCmdLine::ParseOptions() {
  const int result = Parse();
  // Other results pass unchanged, so NO_ARGUMENT stays distinct from an error for PlanPlayerStart.
  return result == OK && ValueMissing() ? USER_ERROR : result;
}

int PlayerCmdLine::OnFile(const char* value, int) {
  if (options.fileGiven) return USER_ERROR;
  options.file = value;
  options.fileGiven = 1;
  return OK;
}

int PlayerCmdLine::OnBegin(const char* value, int) {
  if (options.beginGiven || !FrameNumber(value, &options.begin)) return USER_ERROR;
  options.beginGiven = 1;
  // The options come in either order, so whichever handler runs second compares them. With "--end
  // 5 --begin 5", OnEnd only stores 5 and the error arises here, since begin must be below end.
  if (options.endGiven && options.begin >= options.end) return USER_ERROR;
  return OK;
}

int PlayerCmdLine::OnEnd(const char* value, int) {
  if (options.endGiven || !FrameNumber(value, &options.end)) return USER_ERROR;
  options.endGiven = 1;
  if (options.beginGiven && options.begin >= options.end) return USER_ERROR;
  return OK;
}

PlayerStartPlan PlanPlayerStart(int parseResult, const PlayerOptions& options) {
  const bool parsed = parseResult == YCmdLineC::OK;
  const bool empty = parseResult == YCmdLineC::NO_ARGUMENT;
  PlayerStartPlan plan = {false, false, false};
  // Help wins even over a valid parse, while an empty command line is no error.
  if ((!parsed && !empty) || options.help) {
    plan.usage = true;
    return plan;
  }
  // An empty command line gives splash without sendOptions; a parsed "--nosplash" gives the
  // reverse.
  plan.splash = empty || !options.nosplash;
  plan.sendOptions = parsed;
  return plan;
}
