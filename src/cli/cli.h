// The program's command line: verbs for scripts and scheduled jobs, run
// without any window before the toolkit starts.
#pragma once

// What RunCommandLine returns when the arguments ask for no verb: the windows
// start as usual.
inline constexpr int kNoCommandLine = -1;

// Runs the verb the arguments ask for and returns its exit status, or
// kNoCommandLine when they name none.
int RunCommandLine(int argc, char** argv);
