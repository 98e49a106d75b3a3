#pragma once
// What the workbook helper process and the program say to each other. The program starts the
// helper with the file and the limits as arguments; the helper runs ReadWorkbook and writes the
// result to its standard output as one binary answer, which the program decodes. The answer comes
// from a process that has just read a hostile file, so the decoder trusts nothing in it: every
// length, row, column and count is checked against the limits before anything is allocated.

#include <QByteArray>
#include <QStringList>

#include "platform/WorkbookReader.h"

QStringList WorkbookHelperArguments(const QString& fileName, const WorkbookLimits& limits);
// False for arguments the helper does not understand.
bool ParseWorkbookHelperArguments(const QStringList& arguments, QString* fileName, WorkbookLimits* limits);

QByteArray EncodeWorkbookResult(const WorkbookReadResult& result);
// False when the data is not one whole, well-formed answer within the limits.
bool DecodeWorkbookResult(const QByteArray& data, const WorkbookLimits& limits, WorkbookReadResult* result);

// The helper's whole work: reads the file the arguments name, writes the answer to standard
// output and ends the process with status 0 (also when the workbook could not be read: the answer
// says why). Returns the exit status only when no answer could be written.
int RunWorkbookHelper(const QStringList& arguments);
