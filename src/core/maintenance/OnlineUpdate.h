#pragma once
// The online update without a window: the GetUpdateList call of the update service (SOAP 1.1,
// written and read by hand), the update list with the checks every entry must pass, the local
// file dates, the folders, and the updater written out of the program's resources.
//
// Updates are safe only over https with the certificate checked, for plain file names, and for
// files whose bytes match the SHA-256 the list gives; an entry without all of it is refused.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

inline constexpr int UpdateProductID = 8;
// The XML namespace of the service's messages; the SOAP action is it followed by the operation.
extern const QString UpdateServiceNamespace;
// The updater's file name, beside the program.
inline constexpr const char* UpdaterName = "Update";

// The text that names this installation to the service: a random UUID made once and kept in the
// user's settings (never a hardware identifier).
QString MachineCode();

// ---- Folders ----
// The folder of the program file (with "/"): what an update replaces, where the updater lies.
QString UpdateProgramFolder();
// The running program file, started again by the updater.
QString UpdateProgramFile();
// Tests put the program elsewhere; empty restores the real one.
void SetUpdateProgramFolder(const QString& folder, const QString& programFile = {});
// AppPath + "Update/": where the downloads wait for the updater ("UpdateFiles/" when AppPath is the
// program folder, where "Update" names the updater).
QString UpdateDownloadFolder();
// UpdateProgramFolder() + "Update".
QString UpdaterFile();

// ---- The service call ----
QString GetUpdateListSoapAction();
// The request envelope: GetUpdateList with ProductID 8, the machine code and an empty VerifyCode.
QByteArray BuildGetUpdateListRequest(const QString& machineCode);
// The text of UpdateList in a response envelope; false with a reason for a fault or a response
// that is not one.
bool ReadGetUpdateListResponse(const QByteArray& body, QString* updateList, QString* error);

// ---- The update list ----
struct UpdateFileInfo {
  QString fileName;
  QString description;
  QDate updateDate;
  QString downAddress;
  QByteArray sha256;  // lower-case hexadecimal
  int isUpdate = 0;   // 1: the local file is missing or older than updateDate
};

struct UpdateList {
  QList<UpdateFileInfo> files;  // the entries that passed every check, in list order
  QStringList refused;          // names of the entries left out
};

// The date part of an UpdateDate: the text before the first blank (the first 10 characters without
// one), "/" read as "-", one-digit month and day accepted. Invalid when it is no date.
QDate ParseUpdateDate(const QString& text);
// The last change of a local file in local time; invalid when there is no such file.
QDateTime GetLocalFileDate(const QString& fileName);
// 1 when the local file is missing or was last changed before midnight of updateDate, else 0.
int IsUpdate(const QString& localFile, const QDate& updateDate);
// Reads an update list: every FileInfo child of the root, its children in any order, unknown
// elements ignored; IsUpdate against the files of programFolder. False with a reason when the text
// is no XML document or a date cannot be read.
bool ParseUpdateList(const QString& xml, const QString& programFolder, UpdateList* list, QString* error);
bool HasUpdates(const QList<UpdateFileInfo>& files);
// The information text naming refused entries.
QString RefusedFilesMessage(const QStringList& names);

// ---- Files ----
// Removes the plain files of a folder (subfolders stay); creates the folder when missing.
bool ClearFolder(const QString& folder, QString* error = nullptr);
// Writes the updater carried by the program to folder + "Update" with mode 0755 when no such file
// exists; an existing one is never replaced. False when nothing could be written.
bool ExtractUpdater(const QString& folder);
