#pragma once
// Prepares a test process: offscreen platform, private settings and data folders.

#include <QTemporaryDir>

// Call before the application object is created. Keeps the folder alive for the process.
void PrepareTestEnvironment(QTemporaryDir& sandbox);
// Call after the application object exists.
void FinishTestEnvironment();
