// Record-encoding traces: debug-log records under the module "ymsg".
#pragma once

enum : unsigned { YMSG_LOG_MASK = 0x800000 };

// Until the debug log joins the library the traces go nowhere.
inline void YMsgTraceOff(int, const char*, ...) {}
#define YMSG_TRACE(level, ...) YMsgTraceOff((level), __VA_ARGS__)
#define YMSG_TRACE_NO_MODULE(level, ...) YMsgTraceOff((level), __VA_ARGS__)
