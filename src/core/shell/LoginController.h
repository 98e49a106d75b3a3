#pragma once
// What the sign-in dialog does, without its widgets: the account-set entries of the chooser (each
// with the key of its set), connecting to the chosen set, the valid users of its database, checking
// the password and filling the signed-in user's globals, and the first user and company row of a new
// set. The dialog shows what this holds and forwards the user's choices.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/shell/AccountCover.h"

// The sign-in's refusals (information boxes).
inline constexpr const char* NoUserNameMessage = "请选择用户名！";
inline constexpr const char* WrongPasswordMessage = "密码错误！";

class TLoginController {
 public:
  struct Entry {
    QString name;  // AccountCoverName shown in the chooser
    int id;        // its AccountCoverID
  };
  struct User {
    int userID;
    QString userName;
    QString loginName;
    QString passWord;  // as stored: a hash, or empty for no password
    int deptID;
    int userType;
  };

  explicit TLoginController(AccountCoverList& list);

  // ---- Account sets ----
  const std::vector<Entry>& Entries() const { return entries_; }
  int SelectedIndex() const { return selected_; }
  // The key of the selected entry, 0 when none.
  int SelectedID() const;
  QString SelectedName() const;
  // Rebuilds the entries from the list and selects the entry of selectID (0: the default row; the
  // last match wins; none: the first entry). Selecting connects as below.
  void FillAccountSets(int selectID);
  // Selects the first entry with that key; none: the selection stays.
  void SelectAccountSet(int id);
  // Rebuilds the entries, selecting the set created last in this run, else the default.
  void ReloadAccountSets();
  // The chooser's selection changed. Reconnects only when the chosen set is another one than the
  // connected one (the key decides, never the name), when its file path changed meanwhile (管理帐套),
  // or when its connect failed: moves the list to the row, points DBPath at its file (or at Data/ +
  // its file name when the file is gone) and connects; then reads the users.
  void SelectIndex(int index);
  // Connects to the selected set even when it is the connected one.
  void Reconnect();
  bool Connected() const { return connected_; }

  // ---- Users ----
  const std::vector<User>& Users() const { return users_; }
  QStringList LoginNames() const;
  // The entry preselected in the user list: the last one equal to the remembered login name,
  // else the first; -1 when there are none.
  int PreselectedUser() const;
  // A database without any valid user gets the first administrator (name and password from the
  // settings), then the user list is read again. Only after a successful connect.
  void EnsureFirstAdministrator();

  // Checks the password of the first user with exactly that login name (both texts trimmed) and,
  // on success, fills the globals of the signed-in user, remembers the login name, makes the
  // chosen set the only default and returns true. No name and a wrong password are refused
  // (NoUserNameMessage, WrongPasswordMessage); an unknown name gives false, and nothing is said.
  bool SignIn(const QString& loginName, const QString& password);
  void SaveDefaultAccountSet();

  // ---- New and added sets ----
  // Password of the operator of the set being created; kept (hashed) in memory only until the
  // first user is written.
  void SetPendingOperatorPassword(const QString& password);
  // The new set's operator becomes its first administrator when its database has no valid user.
  void EnsureFirstUser();
  // The new set's company name becomes the company row when the database has none.
  void EnsureCompanyInfo();
  // Adds an existing database file as an account set (after it proved to be one), makes it the
  // saved default, then returns to the set selected before when that one had opened (else the new
  // set stays selected). A backup is checked as a backup and the set gets a copy of it in Data/
  // (LiveSetFileOf), never the backup itself. False when nothing was added.
  bool AddExistingFile(const QString& fileName);

 private:
  void ReadUsers();
  void Connect();

  AccountCoverList& list_;
  std::vector<Entry> entries_;
  int selected_ = -1;
  int connectedID_ = 0;
  QString connectedPath_;
  bool connected_ = false;
  std::vector<User> users_;
  QString pendingPasswordHash_;
};
