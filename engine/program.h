// The programs' common entry: each game's main sets its edition and calls RunProgram.
#pragma once

// Turns argv into a Windows-style command line and runs WinMain; returns its exit code.
int RunProgram(int argc, char** argv);

// What the process needs before anything else runs (done by RunProgram): the end signals are
// caught, SIGXFSZ and SIGPIPE ignored.
void PrepareProcess();
