/*
 * Sends every file or folder pick through one replaceable handler kept in a function-local static.
 * The three helpers fill a FileRequest and go through ChooseFile, which turns the answer's path to
 * "/" separators. Until a handler is set, or after an empty one is set, the default logs the
 * request and answers empty, which callers read as a cancel.
 */
#include "core/base/FileChooser.h"

#include <QDebug>
#include <QDir>

namespace {

FileAnswer DefaultChooser(const FileRequest& request) {
  // The returned FileAnswer has an empty path and filter.
  qWarning().noquote() << "file chooser without a window:" << request.caption << request.folder << request.proposedName;
  return {};
}

FileChooserHandler& CurrentChooser() {
  static FileChooserHandler handler = DefaultChooser;
  return handler;
}

}  // namespace

// The previous handler is copied out before replacing. An empty function is swapped for the
// default, so CurrentChooser is never empty when ChooseFile calls it.
FileChooserHandler SetFileChooser(FileChooserHandler handler) {
  FileChooserHandler previous = CurrentChooser();
  CurrentChooser() = handler ? std::move(handler) : FileChooserHandler(DefaultChooser);
  return previous;
}

FileAnswer ChooseFile(const FileRequest& request) {
  FileAnswer answer = CurrentChooser()(request);
  // Handlers may answer with native separators, and an empty path stays empty.
  answer.path = QDir::fromNativeSeparators(answer.path);
  return answer;
}

QString ChooseOpenFile(const QString& caption, const QString& folder, const QStringList& filters) {
  FileRequest request;
  request.kind = FileChoice::Open;
  request.caption = caption;
  request.folder = folder;
  request.filters = filters;
  return ChooseFile(request).path;
}

QString ChooseSaveFile(const QString& caption, const QString& folder, const QString& proposedName,
                       const QStringList& filters, const QString& defaultSuffix, QString* chosenFilter) {
  FileRequest request;
  request.kind = FileChoice::Save;
  request.caption = caption;
  request.folder = folder;
  request.proposedName = proposedName;
  request.filters = filters;
  request.defaultSuffix = defaultSuffix;
  const FileAnswer answer = ChooseFile(request);
  // This is written on a cancel too, as the empty filter.
  if (chosenFilter) *chosenFilter = answer.filter;
  return answer.path;
}

QString ChooseFolder(const QString& caption, const QString& folder) {
  FileRequest request;
  request.kind = FileChoice::Folder;
  request.caption = caption;
  request.folder = folder;
  return ChooseFile(request).path;
}
