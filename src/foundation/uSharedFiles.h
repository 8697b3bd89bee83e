#pragma once
// Opening data files, and the encrypted data-file container.
//
// Sharing between processes uses advisory locks (flock) on the data file: a reader holds a
// shared lock (other readers welcome, writers kept out), a writer an exclusive one. Opening
// retries up to 10 times 200 ms apart while the user interface keeps processing events, so
// event handlers may run inside these calls.
//
// A data file is never rewritten in place: a writer works on a temporary file in the same
// folder, and only Commit() renames it over the original. A crash, a kill or a full disk
// leaves the original as it was.

#include <QFile>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

// The stream a data file is rewritten through. It is a temporary file beside the target,
// opened for reading and writing at position 0 (holding a copy of the target's content when
// the writer asked to keep it), unbuffered so that every refused write is seen. Only Commit()
// replaces the target; destroying the stream, or closing it through a QIODevice reference,
// discards the new content.
class tSafeWriteFile : public QFile
{
public:
  // One attempt, no messages: locks an existing aFileName exclusively and creates the
  // temporary file (copying the existing content when aKeepContent). Null with aError set when
  // the target is locked by someone else or a file operation fails.
  static std::unique_ptr<tSafeWriteFile> Create(const QString& aFileName, bool aKeepContent, QString& aError);

  ~tSafeWriteFile() override;
  tSafeWriteFile(const tSafeWriteFile&) = delete;
  tSafeWriteFile& operator=(const tSafeWriteFile&) = delete;

  // Flushes the content to disk and renames it over the target. False, with the target left
  // as it was and the temporary file removed, when anything failed before (a refused write, a
  // full disk) or during the commit; streams from tSharedFiles::OpenForWrite then show an
  // alert. The stream is closed afterwards either way.
  bool Commit();
  // Closes and removes the temporary file; the target stays as it was.
  void Discard();
  // The file that Commit() replaces (symbolic links resolved).
  const QString& TargetFileName() const { return fTarget; }
  // The reason of the last failure of Commit().
  const QString& CommitError() const { return fCommitError; }

  // Every refused write or resize is remembered, so that Commit() refuses incomplete content
  // even when later operations succeed.
  bool resize(qint64 aSize) override;

protected:
  qint64 writeData(const char* aData, qint64 aCount) override;

private:
  tSafeWriteFile(const QString& aTempName, const QString& aTarget, int aLockFd);
  void ReleaseLock();
  // A plain close cannot tell a finished write from an abandoned one: it discards.
  void close() override;

  QString fTarget;
  int fLockFd = -1;
  bool fDone = false;
  bool fWriteFailed = false;
  QString fWriteError;
  QString fCommitError;
  std::optional<QString> fAlertMessage;  // set by tSharedFiles::OpenForWrite

  friend class tSharedFiles;
};

class tSharedFiles
{
public:
  tSharedFiles() = delete;

  // Creates aFileName with length 0 (an existing file is replaced by an empty one). False when
  // it cannot be created or another process holds the file open.
  static bool CreateEmptyFile(const QString& aFileName);
  // The file opened for reading, others kept from writing while the stream lives; null when it
  // does not exist (aAutoCreate: it is created empty first; null when that fails) or cannot be
  // opened within 10 attempts, and for an empty name. Shows no message.
  static std::unique_ptr<QFile> OpenForRead(const QString& aFileName, bool aAutoCreate);
  // A stream for rewriting aFileName with exclusive access: empty when aClear, else holding the
  // file's current content; a missing file is created empty first. The caller writes and then
  // calls Commit(). Null after an alert (aErrorString, CR LF when not empty; hint: the system's
  // error text, CR LF, the file name) when the file cannot be created or opened within 10
  // attempts; null after an internal warning (no alert) for an empty name.
  static std::unique_ptr<tSafeWriteFile> OpenForWrite(const QString& aFileName, const QString& aErrorString,
                                                      bool aClear);

  // Writes the whole of aPlainInput as one container at the current position of
  // aEncryptedOutput, with the program's key. Plain data of 2^28 bytes or more is refused
  // (eStreamError); stream, compressor and cipher errors pass on.
  static void Encrypt(QIODevice& aPlainInput, QIODevice& aEncryptedOutput);
  // Reads one container into the empty aPlainOutput (left at position 0). False on an invalid
  // header (nothing written) or when the stored length differs from the decompressed size;
  // a damaged ciphertext or zlib stream raises.
  [[nodiscard]] static bool Decrypt(QIODevice& aEncryptedInput, QIODevice& aPlainOutput);
  // Reads one byte at the current position, then moves the stream to position 0 (always 0).
  // True unless that byte is "<" (plain XML); an empty stream gives True.
  static bool IsEncrypted(QIODevice& aStream);

  // The pause between two attempts to open a file (200 ms); tests shorten it so that waiting
  // out all attempts does not take seconds. Returns the pause it replaces.
  static int SetRetryPauseMs(int aMs);
};
