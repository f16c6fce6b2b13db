// The debug allocator's own platform calls. It cannot use the foundation's sync classes: they
// allocate through the allocator itself.
#pragma once

// A recursive lock, ready for the first Enter on any thread; preparing it first is allowed and
// harmless.
void MemlibLockPrepare();
void MemlibLockEnter();
void MemlibLockLeave();

// The debugger output (stderr where there is no debugger channel).
void MemlibDebugOutput(const char* text);

// Sets the named memory-alert event for a monitor that holds it open.
void MemlibSignalMemoryAlert();
