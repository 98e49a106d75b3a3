/*
 * Zips one file into an archive by writing it with libzip under a unique temporary name beside the
 * target, then restricting it to the owner and renaming it onto the target. Each failing step
 * stores its message through SetError and undoes what it made: the open archive is discarded, and
 * the temporary file is removed once it may exist on disk.
 */
#include "platform/ZipWriter.h"

#include <zip.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>

namespace {

QString ZipErrorText(zip_t* archive) {
  return QString::fromLocal8Bit(zip_strerror(archive));
}

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

}  // namespace

bool WriteSingleFileZip(const QString& sourceFile, const QString& zipName, const QString& entryName, QString* error) {
  if (!QFileInfo(sourceFile).isFile()) {
    SetError(error, QStringLiteral("文件不存在: %1").arg(sourceFile));
    return false;
  }
  // The temporary name is the target plus a dot, the first 12 characters of a fresh UUID's hex
  // form and ".tmp". It lies in the target's directory, so the final rename only has to change the
  // name.
  const QString tempName = zipName + QStringLiteral(".") +
                           QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".tmp");
  int code = 0;
  // ZIP_EXCL makes the open fail when a file of that name already exists, so an existing file is
  // never taken over as the archive.
  zip_t* archive = zip_open(QFile::encodeName(tempName).constData(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, code);
    SetError(error, QString::fromLocal8Bit(zip_error_strerror(&reason)) + QStringLiteral(": ") + tempName);
    zip_error_fini(&reason);
    return false;
  }
  // Offset 0 with length -1 takes the whole file; libzip reads its bytes only when the archive is
  // closed, so read errors show up at zip_close.
  zip_source_t* source = zip_source_file(archive, QFile::encodeName(sourceFile).constData(), 0, -1);
  if (!source) {
    SetError(error, ZipErrorText(archive));
    zip_discard(archive);
    return false;
  }
  // When adding fails the archive has not taken the source, so it is freed here; once added, the
  // archive owns it.
  if (zip_file_add(archive, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
    SetError(error, ZipErrorText(archive));
    zip_source_free(source);
    zip_discard(archive);
    return false;
  }
  // A failed close leaves the archive open and may leave a partial temporary file, so both are
  // cleaned up.
  if (zip_close(archive) != 0) {
    SetError(error, ZipErrorText(archive));
    zip_discard(archive);
    QFile::remove(tempName);
    return false;
  }
  // Private before it gets its final name; rename() replaces an older archive of that name at once.
  if (!QFile::setPermissions(tempName, QFile::ReadOwner | QFile::WriteOwner) ||
      std::rename(QFile::encodeName(tempName).constData(), QFile::encodeName(zipName).constData()) != 0) {
    SetError(error, QStringLiteral("无法写入文件: %1").arg(zipName));
    QFile::remove(tempName);
    return false;
  }
  return true;
}
