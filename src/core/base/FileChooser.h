#pragma once
// One seam for every file and folder the user picks: open, save, folder, with filters. Core and GUI
// code ask through it; the GUI installs a handler that shows the file dialog
// (InstallGuiFileChooser), tests install FileChooserRecorder (tests/support/core/TestSupport.h),
// which records each request and answers with scripted paths.

#include <QString>
#include <QStringList>
#include <functional>

enum class FileChoice { Open, Save, Folder };

struct FileRequest {
  FileChoice kind = FileChoice::Open;
  QString caption;       // the dialog's title; empty: the platform's own
  QString folder;        // where the dialog starts; empty: the current folder
  QString proposedName;  // Save: the name (or path) proposed
  QStringList filters;   // "Excel文件(*.xlsx)"; the first is selected at start
  // Save: the suffix a typed name without one gets; when filters are given it follows the chosen
  // filter's first pattern.
  QString defaultSuffix;
};

struct FileAnswer {
  QString path;    // "/" separators; empty when the user cancelled
  QString filter;  // the filter chosen (one of the request's), empty when none
};

using FileChooserHandler = std::function<FileAnswer(const FileRequest&)>;

// Installs a handler and returns the one it replaces. An empty handler restores the default, which
// writes the request to the log and answers as a cancel (nothing is opened or written unasked).
FileChooserHandler SetFileChooser(FileChooserHandler handler);

FileAnswer ChooseFile(const FileRequest& request);
// An existing file to read; empty when cancelled.
QString ChooseOpenFile(const QString& caption, const QString& folder, const QStringList& filters);
// A file to write (the dialog asks before replacing one); empty when cancelled. The chosen filter
// goes to *chosenFilter when given.
QString ChooseSaveFile(const QString& caption, const QString& folder, const QString& proposedName,
                       const QStringList& filters, const QString& defaultSuffix = QString(),
                       QString* chosenFilter = nullptr);
// An existing folder; empty when cancelled.
QString ChooseFolder(const QString& caption, const QString& folder);
