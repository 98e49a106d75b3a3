/*
 * Supports the online update. MachineCode names the installation, and the request and response
 * functions write and read the SOAP envelope of GetUpdateList by hand. ParseUpdateList turns the
 * returned list text into entries, refusing those without a plain name, a valid SHA-256 or an
 * https address with a host. It marks each kept entry for update by comparing its UpdateDate with
 * the local file's modification time. The folder functions place the program, the downloads and
 * the updater, and a test override of the program folder replaces both folder and file.
 */
#include "core/maintenance/OnlineUpdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

#include "core/base/Common.h"
#include "core/base/Storage.h"
#include "platform/update/UpdateInstall.h"

const QString UpdateServiceNamespace = QStringLiteral("http://update.kestrin-soft.com/onlineupdate/");

namespace {
const QString SoapEnvelopeNamespace = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
// Both overrides are set together by SetUpdateProgramFolder; an empty folder override means the
// real application paths are used.
QString programFolderOverride;
QString programFileOverride;
}  // namespace

QString MachineCode() {
  const QString name = QStringLiteral("MachineCode");
  // Made once and stored, so later calls return the same code; a code that reads back empty is
  // replaced by a new UUID.
  QString code = RegReadString(name);
  if (code.isEmpty()) {
    code = QUuid::createUuid().toString(QUuid::WithoutBraces);
    RegWriteString(name, code);
  }
  return code;
}

// ---- Folders ----

QString UpdateProgramFolder() {
  if (!programFolderOverride.isEmpty()) return programFolderOverride;
  return WithTrailingSlash(QCoreApplication::applicationDirPath());
}

QString UpdateProgramFile() {
  // Keyed on the folder override: when a folder is set without a file, SetUpdateProgramFolder has
  // already filled the file as the folder followed by "Varlo".
  if (!programFolderOverride.isEmpty()) return programFileOverride;
  return QCoreApplication::applicationFilePath();
}

void SetUpdateProgramFolder(const QString& folder, const QString& programFile) {
  programFolderOverride = WithTrailingSlash(folder);
  programFileOverride = programFile.isEmpty() && !folder.isEmpty() ? programFolderOverride + QStringLiteral("Varlo")
                                                                   : programFile;
}

QString UpdateDownloadFolder() {
  // When the data folder is the program folder (a portable copy), "Update" there is the updater
  // itself, so the downloads wait in a folder of another name.
  if (QDir(AppPath) == QDir(UpdateProgramFolder())) return AppPath + QStringLiteral("UpdateFiles/");
  return AppPath + QStringLiteral("Update/");
}

QString UpdaterFile() { return UpdateProgramFolder() + QLatin1String(UpdaterName); }

// ---- The service call ----

QString GetUpdateListSoapAction() { return UpdateServiceNamespace + QStringLiteral("GetUpdateList"); }

QByteArray BuildGetUpdateListRequest(const QString& machineCode) {
  QByteArray body;
  QXmlStreamWriter xml(&body);
  xml.writeStartDocument();
  // The envelope prefix is declared before the first element, so Envelope and Body are written
  // with the "soap" prefix. The service namespace becomes the default only inside Body, so
  // GetUpdateList and its children carry no prefix.
  xml.writeNamespace(SoapEnvelopeNamespace, QStringLiteral("soap"));
  xml.writeStartElement(SoapEnvelopeNamespace, QStringLiteral("Envelope"));
  xml.writeStartElement(SoapEnvelopeNamespace, QStringLiteral("Body"));
  xml.writeDefaultNamespace(UpdateServiceNamespace);
  xml.writeStartElement(UpdateServiceNamespace, QStringLiteral("GetUpdateList"));
  xml.writeTextElement(UpdateServiceNamespace, QStringLiteral("ProductID"), QString::number(UpdateProductID));
  xml.writeTextElement(UpdateServiceNamespace, QStringLiteral("MachineCode"), machineCode);
  xml.writeTextElement(UpdateServiceNamespace, QStringLiteral("VerifyCode"), QString());
  // Closes every open element: GetUpdateList, Body and Envelope.
  xml.writeEndDocument();
  return body;
}

bool ReadGetUpdateListResponse(const QByteArray& body, QString* updateList, QString* error) {
  QXmlStreamReader xml(body);
  bool found = false;
  while (!xml.atEnd()) {
    // Only start elements matter; text, end elements and the rest are passed over.
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // A SOAP Fault anywhere ends the reading at once, with its flattened text as the reason, even
    // after an UpdateList was found.
    if (xml.name() == QStringLiteral("Fault") && xml.namespaceUri() == SoapEnvelopeNamespace) {
      const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
      if (error) *error = QStringLiteral("服务返回错误: ") + text;
      return false;
    }
    // Matched by local name in any namespace; only the first UpdateList is taken.
    if (xml.name() == QStringLiteral("UpdateList") && !found) {
      *updateList = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      found = true;
    }
  }
  // A parse error gives false even when the list text has already been written.
  if (xml.hasError()) {
    if (error) *error = xml.errorString();
    return false;
  }
  if (!found && error) *error = QStringLiteral("服务的应答中没有UpdateList");
  return found;
}

// ---- The update list ----

QDate ParseUpdateDate(const QString& text) {
  const int blank = text.indexOf(QLatin1Char(' '));
  // For example, "yyyy/m/d hh:mm" keeps "yyyy/m/d", which then reads as "yyyy-m-d".
  QString datePart = blank >= 0 ? text.left(blank) : text.left(10);
  datePart.replace(QLatin1Char('/'), QLatin1Char('-'));
  const QStringList parts = datePart.split(QLatin1Char('-'));
  if (parts.size() != 3) return {};
  int numbers[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    numbers[i] = parts.at(i).toInt(&ok);
    // The year may have up to 4 digits, month and day up to 2. A month or day out of range passes
    // here, and QDate then yields an invalid date.
    if (!ok || parts.at(i).size() > (i == 0 ? 4 : 2)) return {};
  }
  return QDate(numbers[0], numbers[1], numbers[2]);
}

QDateTime GetLocalFileDate(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.exists()) return {};
  return info.lastModified().toLocalTime();
}

int IsUpdate(const QString& localFile, const QDate& updateDate) {
  const QDateTime modified = GetLocalFileDate(localFile);
  if (!modified.isValid()) return 1;
  // Compared with midnight at the start of updateDate in local time: a file changed any time on
  // that day counts as current (0), one changed the day before as older (1).
  return modified < QDateTime(updateDate, QTime(0, 0)) ? 1 : 0;
}

namespace {

// An entry that can be updated safely: a plain name, a hash, an https address.
bool IsSafeEntry(const UpdateFileInfo& entry) {
  // The hash is already empty when ReadFileInfo found it malformed, so this also refuses a bad
  // hash.
  if (!IsPlainUpdateFileName(entry.fileName) || entry.sha256.isEmpty()) return false;
  const QUrl url(entry.downAddress, QUrl::StrictMode);
  // StrictMode rejects a malformed address rather than repairing it, and an address without a host
  // is refused even with the https scheme.
  return url.isValid() && url.scheme() == QStringLiteral("https") && !url.host().isEmpty();
}

// One FileInfo element, its children in any order; the reader stands on its start.
UpdateFileInfo ReadFileInfo(QXmlStreamReader& xml, QString* updateDateText) {
  UpdateFileInfo entry;
  QString sha;
  // Returns false at FileInfo's end element, leaving the reader there so the caller's loop goes on
  // with the next sibling.
  while (xml.readNextStartElement()) {
    const auto name = xml.name();
    // SkipChildElements keeps only the direct text of a child and ignores elements nested inside
    // it.
    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
    if (name == QStringLiteral("FileName")) entry.fileName = text.trimmed();
    else if (name == QStringLiteral("Description")) entry.description = text;
    else if (name == QStringLiteral("UpdateDate")) *updateDateText = text;
    else if (name == QStringLiteral("DownAddress")) entry.downAddress = text.trimmed();
    else if (name == QStringLiteral("SHA256")) sha = text.trimmed();
  }
  // A hash that fails IsSha256Hex leaves sha256 empty; a valid one is stored in lower case.
  if (IsSha256Hex(sha)) entry.sha256 = sha.toLower().toLatin1();
  return entry;
}

}  // namespace

bool ParseUpdateList(const QString& text, const QString& programFolder, UpdateList* list, QString* error) {
  list->files.clear();
  list->refused.clear();
  QXmlStreamReader xml(text);
  // The root element is not checked by name; of its children only FileInfo is read, and any other
  // child is skipped whole.
  if (xml.readNextStartElement()) {
    while (xml.readNextStartElement()) {
      if (xml.name() != QStringLiteral("FileInfo")) {
        xml.skipCurrentElement();
        continue;
      }
      QString dateText;
      UpdateFileInfo entry = ReadFileInfo(xml, &dateText);
      // A refused entry is recorded by its name, which may be empty, and reading goes on;
      // RefusedFilesMessage shows an empty name as a placeholder.
      if (!IsSafeEntry(entry)) {
        list->refused << entry.fileName;
        continue;
      }
      entry.updateDate = ParseUpdateDate(dateText);
      // An unreadable date in a safe entry stops the parse, with the entry's name and raw date
      // text as the reason.
      if (!entry.updateDate.isValid()) {
        if (error) *error = QStringLiteral("文件%1的更新时间无法识别: %2").arg(entry.fileName, dateText);
        return false;
      }
      // The name is joined to programFolder, so the check is against the installed copy of the
      // same file.
      entry.isUpdate = IsUpdate(QDir(programFolder).filePath(entry.fileName), entry.updateDate);
      list->files << entry;
    }
  }
  // An XML error anywhere drops everything gathered so far, so a malformed document yields no
  // entries.
  if (xml.hasError()) {
    if (error) *error = xml.errorString();
    list->files.clear();
    list->refused.clear();
    return false;
  }
  return true;
}

bool HasUpdates(const QList<UpdateFileInfo>& files) {
  // Only isUpdate == 1 counts; an empty list gives false.
  return std::any_of(files.begin(), files.end(), [](const UpdateFileInfo& f) { return f.isUpdate == 1; });
}

QString RefusedFilesMessage(const QStringList& names) {
  QStringList shown;
  for (const QString& name : names) shown << (name.isEmpty() ? QStringLiteral("(无文件名)") : name);
  return QStringLiteral("以下文件无法安全更新:\n") + shown.join(QLatin1Char('\n'));
}

// ---- Files ----

bool ClearFolder(const QString& folder, QString* error) {
  QDir dir(folder);
  // A missing folder is created with MakePrivateFolder; an existing one is used as it is.
  if (!dir.exists() && !MakePrivateFolder(folder)) {
    if (error) *error = QStringLiteral("无法创建目录") + folder;
    return false;
  }
  // Hidden files are included and subfolders are not entered. The first file that cannot be
  // removed stops the loop, and the files removed before it stay removed.
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (!QFile::remove(entry.filePath())) {
      if (error) *error = QStringLiteral("无法删除文件") + entry.filePath();
      return false;
    }
  }
  return true;
}

bool ExtractUpdater(const QString& folder) {
  const QString target = QDir(folder).filePath(QLatin1String(UpdaterName));
  // A dangling symbolic link also counts as present (QFileInfo::exists is false for it), so
  // nothing is written through a link at that path.
  if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) return true;
  QFile resource(QStringLiteral(":/updater/Update"));
  if (!resource.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = resource.readAll();
  // QSaveFile writes to a temporary file and puts it at target only on commit, so a failed write
  // leaves no partial updater.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOther);
  return file.commit();
}
