#pragma once
// 计算器 and 记事本 of the 系统功能 menu. The program named in the ini (CalcProgram,
// NotepadProgram) when it names one; else the first installed of a short list, since no single
// calculator or editor is on every desktop. 记事本 falls back to the desktop's own editor on a new
// empty text file. Programs start through the launcher seam.

#include <QString>
#include <QStringList>

// The programs looked for, in order.
const QStringList& CalculatorCandidates();
const QStringList& TextEditorCandidates();

// Start the program; on failure an error box with the designed text ("运行计算器失败！",
// "运行记事本失败！") and which ini key names another program. False when nothing was started.
bool StartCalculator();
bool StartNotepad();
