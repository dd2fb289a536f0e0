// Back to a fresh program without ending the process, for tests and benchmarks
// that run the program many times in one process.
#pragma once

// A new AppContext, cipher, list, attachment and login state.
void ResetProgramState();
