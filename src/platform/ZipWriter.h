#pragma once
// Writes a zip archive holding one file (libzip). The archive is written under a temporary name
// beside the target, made private to the user (mode 0600) and then renamed over the target, so a
// failure never leaves a half-written archive under the target's name.

#include <QString>

// Zips sourceFile into zipName as the one entry entryName (a plain file name; UTF-8 names are
// marked as such). False with the reason in *error when anything failed; the target is then left
// as it was.
bool WriteSingleFileZip(const QString& sourceFile, const QString& zipName, const QString& entryName, QString* error);
