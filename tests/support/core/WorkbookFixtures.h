#pragma once
// Workbooks that tests write themselves: with the program's own writer, with a Python library
// (openpyxl for .xlsx, xlwt for .xls, under the Debian /usr/bin/python3), or entry by entry as a
// hand-made zip package.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// Runs the script with the arguments; true when it exited 0 (the error output in *error).
bool RunPython(const QString& script, const QStringList& args, QString* error = nullptr);
// A one-sheet .xlsx written by XlsxWriter: a QString cell as text, a number as a number, a null
// QVariant left empty. True when written.
bool WriteSheetFile(const QString& fileName, const QList<QVariantList>& rows);
// A zip package of the given entries, stored in that order.
bool WriteZipEntries(const QString& fileName, const QList<QPair<QString, QByteArray>>& entries);
// The first `bytes` bytes of a file, written to another.
bool WriteTruncatedCopy(const QString& source, const QString& target, qint64 bytes);
// A minimal .xlsx package of one sheet "S" whose <sheetData> holds the given XML.
bool WriteSheetDataPackage(const QString& fileName, const QByteArray& sheetData);

// Workbooks a hostile sender could make: small on disk, and each far too much for the program.
enum class HostileWorkbook {
  DeepNesting,  // the header row, then elements nested a million deep
  HugeCell,     // the header row, then one cell of 64 MB
  ManyRows,     // the header row, then the sheet's other 1,048,575 rows, three cells each
};
bool WriteHostileWorkbook(const QString& fileName, HostileWorkbook kind);
// The damaged .xls files that crash libfreexl (tests/data/hostile-xls).
QStringList CrashingXlsFiles();
