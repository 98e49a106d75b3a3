#pragma once
// Copies of the books that this program writes under a scratch name before they take their place
// or while it checks them (a backup, the restore's copy, the mailed snapshot, the copy on which a
// crash's journal is played back for a check): hidden, private to the user from the first
// byte, and remembered under AppPath + "Temp/Scratch/" while they exist, so that a start after a
// crash or a kill removes what the killed run left, wherever it lay.

#include <QString>
#include <QStringList>
#include <functional>

// A scratch file beside a target: "<folder>/.<target name>.<32 hex digits>.<kind>". Created empty
// with mode 0600 and remembered by the constructor; removed with its journal and forgotten by the
// destructor unless Keep() was called after it took its place.
class ScratchFile {
 public:
  ScratchFile(const QString& target, const QString& kind);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // False when the file could not be created; Error() says why.
  bool Ok() const { return ok_; }
  const QString& Error() const { return error_; }
  const QString& Path() const { return path_; }
  // The file was renamed into its place: only the record goes.
  void Keep();

 private:
  QString path_;
  QString record_;
  QString error_;
  bool ok_ = false;
  bool kept_ = false;
};

// Whether a path names a scratch file of this program (of any kind).
bool IsScratchFileName(const QString& path);
// The target a scratch file stands for (its folder and the name inside it).
QString ScratchTarget(const QString& scratch);

// Writes a file's data and its folder's entry to the disk, so that a rename that follows is not
// lost in a power cut. False with the reason when the disk refuses.
bool SyncFile(const QString& path, QString* error = nullptr);
bool SyncFolder(const QString& folder);

// Copies the bytes of a file into another that is private to the user before its first byte:
// created with mode 0600 when missing (an existing one, such as a ScratchFile, is made 0600
// first). `started` runs once the first part is written. False with the reason.
bool CopyIntoPrivateFile(const QString& from, const QString& to, QString* error,
                         const std::function<void()>& started = {});

// A byte copy of a file that takes the target's name only when complete and on the disk, private
// to the user; an existing target is never replaced. False with the reason; nothing is left behind.
bool CopyFileAtomically(const QString& source, const QString& target, QString* error);

// A snapshot of a database (SnapshotDatabase) that takes the target's name only when complete and
// on the disk: written into a scratch file beside it, synced, then renamed to it (an existing
// target is replaced only when `replace`; else one that appeared meanwhile is left alone and the
// snapshot fails). False with the reason; nothing is left behind. A damaged set is not copied, and
// nothing replaced (*damaged, see SnapshotDatabase).
bool SnapshotDatabaseAtomically(const QString& source, const QString& target, bool replace, QString* error,
                                bool* damaged = nullptr);

// At start, before any set is opened: removes every scratch file a killed run left (those it
// remembered, and any in the data folder's Data/, Backup/ and Temp/), with their journals. A
// restore's copy whose set file is missing is put in its place when it is a sound database; any
// other restore's copy is removed and the set kept as it was. Returns what the user should be told.
QStringList RemoveStaleScratchFiles();
