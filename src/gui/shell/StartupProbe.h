#pragma once
// Timing the start: with the environment variable VARLO_STARTUP_PROBE set, the program writes one
// line to standard error once the sign-in dialog has been painted ("sign-in shown" with the
// process's CPU milliseconds so far) and then cancels the dialog, as the user's "取消" would, which
// ends a first start. bench/bench_startup.cpp reads that line. Without the variable it does nothing.

void InstallStartupProbe();
