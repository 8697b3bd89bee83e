/*
 * Implements the lock-and-rename scheme for data files. OpenForWrite retries
 * tSafeWriteFile::Create, which locks an existing target through a read-only descriptor, creates a
 * hidden temporary file beside it and may copy the content into it; from then on the stream owns
 * that descriptor. Commit flushes, syncs, closes and renames the temporary file over the target,
 * and every other ending passes through Discard. OpenForRead retries a shared lock on the file
 * itself. Encryption hands the streams to tAESHandler with a key assembled at run time.
 */
#include "foundation/uSharedFiles.h"

#include "foundation/uAES.h"
#include "foundation/uOSDialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int cOpenAttempts = 10;
// This is atomic so that retry loops on other threads see a new pause without a lock. Ten attempts
// mean at most 9 pauses, about 1.8 s at 200 ms.
std::atomic<int> gRetryPauseMs{200};

// The container key, as four words joined into 32 hexadecimal digits at run time.
constexpr uint32_t cKeyWords[4] = {0x5E2A9C17u, 0xB4073DE6u, 0x19F58A2Cu, 0xC6D3407Bu};

// Each word becomes exactly 8 upper-case digits, zero-padded on the left (0xABC gives 00000ABC),
// so the key always has 32 digits.
QString ProgramHexKey()
{
  QString key;
  for (uint32_t word : cKeyWords)
    key += QString::number(word, 16).rightJustified(8, QLatin1Char('0')).toUpper();
  return key;
}

QString SystemErrorText(int aErrno)
{
  return QString::fromLocal8Bit(std::strerror(aErrno));
}

// Waits aMs milliseconds; on the main thread the application keeps processing its events.
void WaitProcessingEvents(int aMs)
{
  QCoreApplication* app = QCoreApplication::instance();
  const bool mainThread = app && QThread::currentThread() == app->thread();
  QDeadlineTimer deadline(aMs);
  while (!deadline.hasExpired()) {
    if (mainThread)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Sleeps in slices of 1 to 10 ms, so events are handled about every 10 ms; a 200 ms wait takes
    // some 20 slices.
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(10, std::max<qint64>(1, deadline.remainingTime()))));
  }
}

// True when the open file aFd is still the file the path names (not replaced by a writer's
// rename after it was opened).
bool IsSameFile(int aFd, const QString& aPath)
{
  struct stat byFd
  {
  }, byPath{};
  if (::fstat(aFd, &byFd) != 0 || ::stat(QFile::encodeName(aPath).constData(), &byPath) != 0)
    return false;
  // Device and inode together identify a file, and a rename over the path gives the path a new
  // inode.
  return byFd.st_dev == byPath.st_dev && byFd.st_ino == byPath.st_ino;
}

void ShowWriteAlert(const QString& aErrorString, const QString& aErrorText, const QString& aFileName)
{
  const QString message = aErrorString.isEmpty() ? QString() : aErrorString + QStringLiteral("\r\n");
  const QString hint = aErrorText + QStringLiteral("\r\n") + aFileName;
  OSShowMessageHint(tOSMessageType::omtAlert, message, hint);
}

}  // namespace

// ---- tSafeWriteFile -------------------------------------------------------------------------

tSafeWriteFile::tSafeWriteFile(const QString& aTempName, const QString& aTarget, int aLockFd)
    : QFile(aTempName), fTarget(aTarget), fLockFd(aLockFd)
{}

std::unique_ptr<tSafeWriteFile> tSafeWriteFile::Create(const QString& aFileName, bool aKeepContent, QString& aError)
{
  aError.clear();
  QFileInfo info(aFileName);
  const bool exists = info.exists();
  // A symbolic link is resolved so that the rename in Commit replaces the file it points to rather
  // than the link itself.
  const QString target = exists && info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();

  int lockFd = -1;
  if (exists) {
    lockFd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
    if (lockFd < 0) {
      aError = SystemErrorText(errno);
      return nullptr;
    }
    // Non-blocking: a lock already held by someone else fails at once, and OpenForWrite does the
    // waiting.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
      aError = SystemErrorText(errno);
      ::close(lockFd);
      return nullptr;
    }
    // A commit by another writer between open and flock would leave this lock on a file that the
    // path no longer names.
    if (!IsSameFile(lockFd, target)) {
      aError = QStringLiteral("The file was replaced while it was being opened");
      ::close(lockFd);
      return nullptr;
    }
  }

  const QFileInfo targetInfo(target);
  // Placing the file in the target's folder keeps the rename within one file system; for /d/a.xml
  // a name looks like /d/.a.xml.3fa2c1.tmp.
  const QString prefix =
      targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + targetInfo.fileName() + QLatin1Char('.');
  std::unique_ptr<tSafeWriteFile> result;
  for (int attempt = 0; attempt < 100 && !result; ++attempt) {
    const QString tempName =
        prefix + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16) + QStringLiteral(".tmp");
    std::unique_ptr<tSafeWriteFile> candidate(new tSafeWriteFile(tempName, target, lockFd));
    if (candidate->QFile::open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
      result = std::move(candidate);
    } else {
      aError = candidate->errorString();
      candidate->fLockFd = -1;  // the lock stays with this function until a stream owns it
      // With fDone set, the candidate's destructor neither removes the name, which may belong to
      // another file, nor touches the lock.
      candidate->fDone = true;
      // Only a name that already exists is retried; any other open failure ends the loop with its
      // error.
      if (QFileInfo::exists(tempName))
        continue;  // name taken: try another
      break;
    }
  }
  if (!result) {
    if (lockFd >= 0)
      ::close(lockFd);
    return nullptr;
  }

  if (exists) {
    // Only an existing target passes on its permissions; a new file keeps those the temporary file
    // was created with.
    result->setPermissions(QFile::permissions(target));
    if (aKeepContent) {
      QFile original(target);
      bool ok = original.open(QIODevice::ReadOnly);
      while (ok && !original.atEnd()) {
        const QByteArray chunk = original.read(1 << 20);
        ok = original.error() == QFileDevice::NoError && result->write(chunk) == chunk.size();
      }
      if (!ok) {
        aError = original.error() != QFileDevice::NoError ? original.errorString() : result->errorString();
        // The stream owns the lock now, so Discard releases it along with the temporary file.
        result->Discard();
        return nullptr;
      }
      // The caller starts at position 0 over the copy, so content shorter than the copy needs a
      // resize to drop the old tail.
      if (!result->seek(0)) {
        aError = result->errorString();
        result->Discard();
        return nullptr;
      }
    }
  }
  return result;
}

tSafeWriteFile::~tSafeWriteFile()
{
  Discard();
}

void tSafeWriteFile::ReleaseLock()
{
  if (fLockFd >= 0) {
    ::close(fLockFd);  // releases the lock
    fLockFd = -1;
  }
}

qint64 tSafeWriteFile::writeData(const char* aData, qint64 aCount)
{
  // Cleared so that, after a short write, a nonzero errno comes from this write.
  errno = 0;
  const qint64 written = QFile::writeData(aData, aCount);
  // Only the first failure is kept; writing 1024 of 4096 bytes gives "Only 1024 of 4096 bytes
  // could be written" plus the system text.
  if (written != aCount && !fWriteFailed) {
    fWriteFailed = true;
    if (written < 0)
      fWriteError = errorString();
    else
      fWriteError = QStringLiteral("Only %1 of %2 bytes could be written").arg(written).arg(aCount) +
                    (errno != 0 ? QStringLiteral(": ") + SystemErrorText(errno) : QString());
  }
  return written;
}

bool tSafeWriteFile::resize(qint64 aSize)
{
  const bool ok = QFile::resize(aSize);
  if (!ok && !fWriteFailed) {
    fWriteFailed = true;
    fWriteError = errorString();
  }
  return ok;
}

void tSafeWriteFile::close()
{
  Discard();
}

void tSafeWriteFile::Discard()
{
  if (fDone)
    return;
  fDone = true;
  if (isOpen())
    QFile::close();
  QFile::remove(fileName());
  ReleaseLock();
}

bool tSafeWriteFile::Commit()
{
  if (fDone) {
    fCommitError = QStringLiteral("The stream was already closed");
    return false;
  }
  QString reason;
  bool ok = isOpen();
  if (!ok)
    reason = QStringLiteral("The stream is not open");
  if (ok && fWriteFailed) {
    // A write was refused earlier (for example the disk was full): the content is incomplete.
    ok = false;
    reason = fWriteError;
  }
  if (ok && !flush()) {
    ok = false;
    reason = errorString();
  }
  // fsync puts the content on disk before the rename makes it the target.
  if (ok && ::fsync(handle()) != 0) {
    ok = false;
    reason = SystemErrorText(errno);
  }
  if (ok) {
    QFile::close();
    if (QFile::error() != QFileDevice::NoError) {
      ok = false;
      reason = errorString();
    }
  }
  // rename replaces the target in one step, so readers see either the old file or the new one,
  // never a partial one.
  if (ok && ::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(fTarget).constData()) != 0) {
    ok = false;
    reason = SystemErrorText(errno);
  }
  if (ok) {
    // fDone is set first, so the destructor's Discard does nothing after the rename.
    fDone = true;
    ReleaseLock();
    fCommitError.clear();
    return true;
  }
  Discard();
  fCommitError = reason;
  if (fAlertMessage)
    ShowWriteAlert(*fAlertMessage, reason, fTarget);
  return false;
}

// ---- tSharedFiles ---------------------------------------------------------------------------

int tSharedFiles::SetRetryPauseMs(int aMs)
{
  return gRetryPauseMs.exchange(aMs);
}

bool tSharedFiles::CreateEmptyFile(const QString& aFileName)
{
  QString error;
  std::unique_ptr<tSafeWriteFile> file = tSafeWriteFile::Create(aFileName, false, error);
  // Committing an empty temporary file gives an existing file length 0; this fails while another
  // process holds a lock on it.
  return file && file->Commit();
}

std::unique_ptr<QFile> tSharedFiles::OpenForRead(const QString& aFileName, bool aAutoCreate)
{
  if (aFileName.isEmpty())
    return nullptr;  // no path: nothing to read, and nothing is created in the working directory
  // A missing file gives null unless aAutoCreate is set, in which case it is created empty first.
  if (!QFileInfo::exists(aFileName) && (!aAutoCreate || !CreateEmptyFile(aFileName)))
    return nullptr;
  for (int attempt = 1; attempt <= cOpenAttempts; ++attempt) {
    if (QFileInfo::exists(aFileName)) {
      auto file = std::make_unique<QFile>(aFileName);
      // The shared lock fails while a writer holds its exclusive one, and the same-file check
      // rejects a file replaced by a commit after the open. A failed QFile is destroyed, which
      // closes its descriptor.
      if (file->open(QIODevice::ReadOnly) && ::flock(file->handle(), LOCK_SH | LOCK_NB) == 0 &&
          IsSameFile(file->handle(), aFileName))
        return file;
    }
    if (attempt < cOpenAttempts)
      WaitProcessingEvents(gRetryPauseMs.load());
  }
  return nullptr;
}

std::unique_ptr<tSafeWriteFile> tSharedFiles::OpenForWrite(const QString& aFileName, const QString& aErrorString,
                                                           bool aClear)
{
  if (aFileName.isEmpty()) {
    // A caller without a path (no account, no user): an internal fault, not a full disk.
    kvWarnInternal(QStringLiteral("tSharedFiles.OpenForWrite: no file name"));
    return nullptr;
  }
  QString errorText;
  std::unique_ptr<tSafeWriteFile> result;
  if (!QFileInfo::exists(aFileName) && !CreateEmptyFile(aFileName)) {
    errorText = QStringLiteral("Error creating file");
  } else {
    for (int attempt = 1; attempt <= cOpenAttempts && !result; ++attempt) {
      QString error;
      // aClear selects an empty stream; otherwise Create copies the current content.
      result = tSafeWriteFile::Create(aFileName, !aClear, error);
      if (!result) {
        errorText = error;
        if (attempt < cOpenAttempts)
          WaitProcessingEvents(gRetryPauseMs.load());
      }
    }
  }
  if (!result) {
    ShowWriteAlert(aErrorString, errorText, aFileName);
    return nullptr;
  }
  // Stored only after success, so a later failing Commit shows the same alert text.
  result->fAlertMessage = aErrorString;
  return result;
}

void tSharedFiles::Encrypt(QIODevice& aPlainInput, QIODevice& aEncryptedOutput)
{
  // Each call uses a fresh handler keyed with the program's hex key.
  tAESHandler handler;
  handler.SetAESHexKey(ProgramHexKey());
  handler.EncodeAES(aPlainInput, aEncryptedOutput);
}

bool tSharedFiles::Decrypt(QIODevice& aEncryptedInput, QIODevice& aPlainOutput)
{
  tAESHandler handler;
  handler.SetAESHexKey(ProgramHexKey());
  return handler.DecodeAES(aEncryptedInput, aPlainOutput);
}

bool tSharedFiles::IsEncrypted(QIODevice& aStream)
{
  char first = 0;
  const bool gotByte = aStream.getChar(&first);
  aStream.seek(0);
  return !(gotByte && first == '<');
}
