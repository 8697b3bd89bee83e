#pragma once
// Whether the login user's files were written: every file of the users folder is set back an hour,
// and later the files modified since are counted.

#include "foundation/uOSCommon_Paths.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kvScreensTest {

inline void AgeUserFiles()
{
  QDirIterator it(gPath.UsersFolder(), QDir::Files, QDirIterator::Subdirectories);
  const QDateTime past = QDateTime::currentDateTime().addSecs(-3600);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadWrite))
      file.setFileTime(past, QFileDevice::FileModificationTime);
  }
}

inline int UserFilesWritten()
{
  int written = 0;
  QDirIterator it(gPath.UsersFolder(), QDir::Files, QDirIterator::Subdirectories);
  const QDateTime recent = QDateTime::currentDateTime().addSecs(-600);
  while (it.hasNext())
    written += QFileInfo(it.next()).lastModified() > recent;
  return written;
}

}  // namespace kvScreensTest
