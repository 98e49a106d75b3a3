#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/DataFolder.h"

QString SingleInstance::LockFileOf(const QString& dataFolder) {
  return QDir::cleanPath(dataFolder) + QStringLiteral("/Varlo.lock");
}

QString SingleInstance::DefaultLockFile() { return LockFileOf(StandardDataFolder()); }

SingleInstance::SingleInstance(const QString& lockFile) : file_(lockFile) {}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::TryAcquire() {
  if (fd_ >= 0) return true;
  heldByAnother_ = false;
  error_.clear();
  reason_.clear();
  const auto fail = [this](int failure) {
    reason_ = QString::fromLocal8Bit(std::strerror(failure));
    error_ = reason_ + QStringLiteral(": ") + file_;
    return false;
  };
  const QByteArray name = QFile::encodeName(file_);
  // Close-on-exec: a program started from this one (the updater, a calculator) must not keep the
  // lock alive after this process ended. No symlink is followed: the lock must never create,
  // empty or change a file outside the data folder.
  int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && errno == EACCES) {
    // A lock file this user may not write (left by an older version, or copied by another user):
    // a lock on a descriptor opened for reading is the same lock. When that fails too, the first
    // refusal is the reason (a folder that cannot be written has no file to read).
    const int refused = errno;
    fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return fail(refused);
  }
  if (fd < 0) return fail(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int failure = errno;
    ::close(fd);
    if (failure != EWOULDBLOCK) return fail(failure);
    heldByAnother_ = true;
    return false;
  }
  // What an older version wrote into the file (its process number) means nothing now. A file
  // opened only for reading stays as it is, and so does one with another name elsewhere (a hard
  // link): emptying it would empty that file too.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 && ::ftruncate(fd, 0) == 0)
    ::fchmod(fd, S_IRUSR | S_IWUSR);
  fd_ = fd;
  return true;
}

void SingleInstance::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // the lock goes with the last descriptor of the file
  fd_ = -1;
}
