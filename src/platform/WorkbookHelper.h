#pragma once
// Reading a workbook the program may safely meet: ReadWorkbook runs in the helper process
// "WorkbookReader" beside the executable (src/app/workbook.cpp), which answers with the cells over
// a pipe. The helper gets `maxSeconds` of wall-clock time and `maxMemoryBytes` of address space;
// the reader itself keeps the size, row, column, cell-length and cell-count limits. A crash of the
// helper (a damaged .xls can crash libfreexl) or an answer that does not decode is reported as
// "工作簿已损坏", a limit as what was exceeded; the program goes on either way.

#include <functional>

#include "platform/WorkbookReader.h"

// `keepWaiting` is called every few dozen milliseconds while the helper runs (the caller lets its
// painting through, or looks at its 取消); when it answers false the helper is ended at once and
// the result is `cancelled`. The call blocks until the helper ends, a limit stops it or the caller
// does.
WorkbookReadResult ReadWorkbookApart(const QString& fileName, const WorkbookLimits& limits = {},
                                     const std::function<bool()>& keepWaiting = {});

// Starts a helper ahead of the read, while the user chooses the file, so that the read does not
// wait for it to load; the next ReadWorkbookApart takes it (its limits are set then). One at a
// time; Drop ends one that is not needed after all. Wait is for measurements: true once the
// prepared helper is loaded.
void PrepareWorkbookReader();
void DropPreparedWorkbookReader();
bool WaitForPreparedWorkbookReader(int timeoutMs);

// The helper beside the executable. Tests may start another program in its place (empty restores
// the real one); returns the one used before.
QString WorkbookHelperProgram();
QString SetWorkbookHelperProgram(const QString& program);
