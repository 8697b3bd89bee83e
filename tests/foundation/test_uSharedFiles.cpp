/*
 * Tests the encrypted container and shared access to data files. The container is written by
 * tAESHandler and by tSharedFiles::Encrypt with the program key: a header, the plain length as
 * LEB128, then compressed and block-encrypted data. Decrypt checks all of these and IsEncrypted
 * tells the formats apart. The file tests use a fresh Data folder under the temporary root and
 * tLockHolder descriptors that hold flock locks like another process would. They cover
 * OpenForRead, OpenForWrite streams that replace the file only on Commit, CreateEmptyFile,
 * retries, and the alerts caught by the recording dialogs and analytics.
 */
#include "foundation/uSharedFiles.h"

#include "foundation/uAES.h"
#include "support/kvShortRetryPause.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvStreamBytes.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 32 hex digits, that is 16 key bytes, for the known-answer and header tests that do not use the
// program key.
const char* const cFipsKey = "000102030405060708090a0b0c0d0e0f";

// The header of a container written by the program, plain length 4.
const char* const cHeaderKor4 = "24 4B 4F 52 01 61 65 73 7A 0A 04";
// "<a/>" compressed at level 9 (78 DA B3 49 D4 B7 03 00 02 B3 01 0B), zero-filled to one block
// and encrypted with the program's key. Files written by earlier runs of the program depend on
// this key: it must never change.
const char* const cCipherA = "58 D8 A9 C6 41 67 54 CC 6A 84 E2 28 07 89 EF B8";

// Copies the input because QBuffer needs a non-const QByteArray, then returns the whole container
// that Encrypt writes with the program key.
QByteArray EncryptBytes(const QByteArray& aPlain)
{
  QByteArray plain = aPlain;
  QBuffer in(&plain);
  in.open(QIODevice::ReadOnly);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  tSharedFiles::Encrypt(in, out);
  return out.data();
}

// Claims a size without holding the bytes.
class tHugeDevice : public QIODevice
{
public:
  // Opened at construction so it can be read at once, and sized without allocating, so Encrypt can
  // be handed an input exactly at the plain limit.
  explicit tHugeDevice(qint64 aSize) : fSize(aSize) { open(QIODevice::ReadOnly); }
  qint64 size() const override { return fSize; }
  // Not sequential, so size() is taken as the full length of the input.
  bool isSequential() const override { return false; }

protected:
  qint64 readData(char* aData, qint64 aMax) override
  {
    // Gives zeros up to the claimed end; at the end n is 0, which reads as end of data.
    const qint64 n = std::min(aMax, fSize - pos());
    std::memset(aData, 0, static_cast<size_t>(n));
    return n;
  }
  // Writes are refused with -1.
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  qint64 fSize;
};

}  // namespace

// ---- cipher and container ------------------------------------------------------------------

TEST(AESHandler, KnownAnswerOfTheBlockCipher)
{
  // FIPS-197, appendix C.1.
  tAESHandler handler;
  // A known-answer vector for one block, checked in both directions.
  ASSERT_TRUE(handler.SetAESHexKey(QString::fromLatin1(cFipsKey)));
  tReader plain(Hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF"));
  QBuffer cipher;
  cipher.open(QIODevice::ReadWrite);
  handler.EncryptStream(plain.Buffer, cipher);
  // Both sides are compared as spaced hex so that a mismatch prints readable bytes.
  EXPECT_EQ(cipher.data().toHex(' '), Hex("69 C4 E0 D8 6A 7B 04 30 D8 CD B7 80 70 B4 C5 5A").toHex(' '));
  // Writing left the position at the end, so the buffer is rewound before decrypting.
  cipher.seek(0);
  QBuffer back;
  back.open(QIODevice::WriteOnly);
  handler.DecryptStream(cipher, back);
  EXPECT_EQ(back.data(), plain.Buffer.data());
}

TEST(AESHandler, HexKeyMustBe32HexDigits)
{
  // Exactly 32 hex digits are accepted in either case. 31 or 33 digits, a non-hex character, a
  // space and an empty string are refused.
  const std::pair<QString, bool> cases[] = {
      {QString::fromLatin1(cFipsKey), true},
      {QString::fromLatin1(cFipsKey).toUpper(), true},
      {QString::fromLatin1(cFipsKey).left(31), false},
      {QString::fromLatin1(cFipsKey) + "0", false},
      {QString::fromLatin1(cFipsKey).replace(7, 1, "g"), false},
      {QString::fromLatin1(cFipsKey).replace(30, 1, " "), false},
      {QString(), false},
  };
  for (const auto& [key, ok] : cases) {
    tAESHandler handler;
    EXPECT_EQ(handler.SetAESHexKey(key), ok) << key.toStdString();
  }
  // A refused key leaves the handler with the all-zero key, not a half-set one.
  tAESHandler refused, zero;
  refused.SetAESHexKey(QString::fromLatin1(cFipsKey));
  refused.SetAESHexKey(QStringLiteral("zz"));
  // Equal plaintexts give equal ciphertexts only if the refused handler encrypts with the same key
  // as a fresh handler.
  tReader p1(QByteArray(16, 'p')), p2(QByteArray(16, 'p'));
  QBuffer c1, c2;
  c1.open(QIODevice::WriteOnly);
  c2.open(QIODevice::WriteOnly);
  refused.EncryptStream(p1.Buffer, c1);
  zero.EncryptStream(p2.Buffer, c2);
  EXPECT_EQ(c1.data(), c2.data());
}

TEST(AESContainer, EmptyInputGivesHeaderAndOneZeroFilledBlock)
{
  tAESHandler handler;
  ASSERT_TRUE(handler.SetAESHexKey(QString::fromLatin1(cFipsKey)));
  QByteArray empty;
  QBuffer in(&empty);
  in.open(QIODevice::ReadOnly);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  out.write("PRE");  // the container starts where the output stands
  handler.EncodeAES(in, out);
  // 78 DA 03 00 00 00 00 01 + 8 zero bytes, encrypted with the FIPS-197 key.
  EXPECT_EQ(
      out.data().toHex(' '),
      (QByteArray("PRE") + Hex("24 4B 4F 52 01 61 65 73 7A 0A 00  B3 1A 67 BC 00 1C 1B 9D 53 D7 E0 93 BA 1D B6 27"))
          .toHex(' '));

  // The three prefix bytes are dropped so that decoding starts at the header.
  QByteArray container = out.data().mid(3);
  QBuffer encrypted(&container);
  encrypted.open(QIODevice::ReadOnly);
  QBuffer plain;
  plain.open(QIODevice::ReadWrite);
  EXPECT_TRUE(handler.DecodeAES(encrypted, plain));
  // A whole encrypted block is stored, but the stored length of 0 decides how much comes out:
  // nothing.
  EXPECT_EQ(plain.size(), 0);
}

TEST(AESContainer, ProgramKeyMatchesTheStoredFiles)
{
  QByteArray plain("<a/>");
  QBuffer in(&plain);
  in.open(QIODevice::ReadOnly);
  in.seek(2);  // the whole input is stored whatever its position
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  tSharedFiles::Encrypt(in, out);
  // Two fixed inputs give a fixed container, so encoding with the program key does not vary
  // between runs.
  EXPECT_EQ(out.data().toHex(' '), (Hex(cHeaderKor4) + Hex(cCipherA)).toHex(' '));

  tReader stored(Hex(cHeaderKor4) + Hex(cCipherA));
  QBuffer back;
  back.open(QIODevice::ReadWrite);
  EXPECT_TRUE(tSharedFiles::Decrypt(stored.Buffer, back));
  EXPECT_EQ(back.data(), plain);
  // Decrypt leaves the output rewound to the start, ready to be read.
  EXPECT_EQ(back.pos(), 0);
}

TEST(AESContainer, PlainLengthIsStoredAsLeb128)
{
  // Seven bits per byte, low bits first, with the top bit set when more bytes follow. For example,
  // 300 has low bits 0x2C, which becomes AC with the top bit, and 300 >> 7 is 2, giving 02. 16384
  // is 2^14, so it takes two empty bytes and then 01.
  const std::pair<int, const char*> cases[] = {
      {0, "00"}, {1, "01"}, {127, "7F"}, {128, "80 01"}, {300, "AC 02"}, {16384, "80 80 01"},
  };
  for (const auto& [length, leb] : cases) {
    const QByteArray container = EncryptBytes(QByteArray(length, 'x'));
    const QByteArray expected = Hex(leb);
    // The length starts at byte 10, right after the ten header bytes before it.
    EXPECT_EQ(container.mid(10, expected.size()).toHex(' '), expected.toHex(' ')) << length;
    // Everything after the length is whole 16-byte blocks, whatever the plain length.
    EXPECT_EQ((container.size() - 10 - expected.size()) % 16, 0) << length;
  }
}

TEST(AESContainer, RoundTripsOfAnySize)
{
  // A fixed seed makes the data the same on every run. The sizes sit at and around one block and
  // well past one mebibyte.
  QRandomGenerator random(7);
  for (int size : {0, 1, 15, 16, 17, 4099, 1536 * 1024 + 5}) {
    QByteArray plain(size, Qt::Uninitialized);
    // Half random, half repetitive, so both compressible and incompressible data pass.
    for (int i = 0; i < size; ++i)
      plain[i] = static_cast<char>(i < size / 2 ? random.generate() : i % 7);
    const QByteArray container = EncryptBytes(plain);
    QByteArray copy = container;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    // ASSERT ends the loop at the first size that fails to decode.
    ASSERT_TRUE(tSharedFiles::Decrypt(in, out)) << size;
    EXPECT_EQ(out.data(), plain) << size;
  }
}

TEST(AESContainer, HeaderChecks)
{
  // One header followed by the same valid ciphertext block.
  struct tCase
  {
    const char* fName;
    const char* fHeader;
    bool fResult;
    // fResult is what Decrypt returns.
    bool fDecoded;  // the plain bytes were written
  };
  // The first magic is taken only with version 1 and the second only with version 2. 84 00 is a
  // non-minimal 4 and is accepted. A length that disagrees with the data, even the four-byte
  // largest 2^28 - 1, returns false after the bytes are written. A fifth length byte carrying a
  // value is refused before any decoding.
  const tCase cases[] = {
      {"program header", cHeaderKor4, true, true},
      {"second magic with version 2", "24 42 58 4D 02 61 65 73 7A 0A 04", true, true},
      {"first magic with version 2", "24 4B 4F 52 02 61 65 73 7A 0A 04", false, false},
      {"second magic with version 1", "24 42 58 4D 01 61 65 73 7A 0A 04", false, false},
      {"unknown magic", "24 4B 4F 58 01 61 65 73 7A 0A 04", false, false},
      {"wrong inner magic", "24 4B 4F 52 01 61 65 73 79 0A 04", false, false},
      {"wrong separator", "24 4B 4F 52 01 61 65 73 7A 0B 04", false, false},
      {"non-minimal length bytes", "24 4B 4F 52 01 61 65 73 7A 0A 84 00", true, true},
      {"length differs from the data", "24 4B 4F 52 01 61 65 73 7A 0A 05", false, true},
      {"largest length", "24 4B 4F 52 01 61 65 73 7A 0A FF FF FF 7F", false, true},
      {"fifth value-carrying length byte", "24 4B 4F 52 01 61 65 73 7A 0A 80 80 80 80 01", false, false},
  };
  for (const tCase& c : cases) {
    tReader in(Hex(c.fHeader) + Hex(cCipherA));
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    EXPECT_EQ(tSharedFiles::Decrypt(in.Buffer, out), c.fResult) << c.fName;
    EXPECT_EQ(out.data(), c.fDecoded ? QByteArray("<a/>") : QByteArray()) << c.fName;
  }
  // A stream that ends anywhere inside the header.
  const QByteArray header = Hex("24 4B 4F 52 01 61 65 73 7A 0A 80 01");
  // Every cut, from an empty stream up to one byte short, including one that splits the two-byte
  // length 80 01, returns false and writes nothing.
  for (int n = 0; n < header.size(); ++n) {
    tReader in(header.left(n));
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    EXPECT_FALSE(tSharedFiles::Decrypt(in.Buffer, out)) << n;
    EXPECT_TRUE(out.data().isEmpty()) << n;
  }
}

TEST(AESContainer, DamagedCiphertextRaises)
{
  const QByteArray good = Hex(cHeaderKor4) + Hex(cCipherA);
  QByteArray flipped = good;
  // Byte 14 lies in the first cipher block, past the 11 header bytes. A flipped bit makes the
  // block decrypt to data that zlib rejects.
  flipped[14] = static_cast<char>(flipped[14] ^ 0x40);
  struct tCase
  {
    const char* fName;
    QByteArray fData;
    bool fCipherError;  // else a zlib error
  };
  // A stream one byte short of a whole block raises the cipher error. A damaged block, or a header
  // with no block at all, raises the zlib error.
  const tCase cases[] = {
      {"not a whole block", good.chopped(1), true},
      {"block damaged", flipped, false},
      {"no ciphertext", Hex(cHeaderKor4), false},
  };
  for (const tCase& c : cases) {
    tReader in(c.fData);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    if (c.fCipherError)
      EXPECT_THROW((void)tSharedFiles::Decrypt(in.Buffer, out), eAESError) << c.fName;
    else
      EXPECT_THROW((void)tSharedFiles::Decrypt(in.Buffer, out), eZlibError) << c.fName;
    // No output is left behind, whichever error is raised.
    EXPECT_TRUE(out.data().isEmpty()) << c.fName;
  }
}

TEST(AESContainer, WriterRefusesWhatTheReaderWouldRefuse)
{
  // A size equal to cAESContainerPlainLimit is already refused, and Encrypt throws before writing
  // anything.
  tHugeDevice huge(cAESContainerPlainLimit);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_THROW(tSharedFiles::Encrypt(huge, out), eStreamError);
  EXPECT_TRUE(out.data().isEmpty());
}

TEST(AESContainer, IsEncryptedLooksAtOneByteAndRewinds)
{
  struct tCase
  {
    QByteArray fData;
    qint64 fStart;
    bool fEncrypted;
  };
  // Only the byte at the current position counts. A '<' there means plain; any other byte, or none
  // at all, counts as encrypted.
  const tCase cases[] = {
      {"<?xml version=\"1.0\"?><u/>", 0, false},
      {"ab<c", 2, false},  // the byte at the current position decides
      {Hex(cHeaderKor4), 0, true},
      {Hex(cHeaderKor4), 3, true},
      {QByteArray(), 0, true},
  };
  for (const tCase& c : cases) {
    tReader in(c.fData);
    in.Buffer.seek(c.fStart);
    EXPECT_EQ(tSharedFiles::IsEncrypted(in.Buffer), c.fEncrypted) << c.fData.toStdString();
    // The position goes back to 0, not to where it was before the call.
    EXPECT_EQ(in.Buffer.pos(), 0);
  }
}

// ---- opening data files --------------------------------------------------------------------

namespace {

// Another holder of a data file: its own open file description with an advisory lock, as a
// second process would have.
class tLockHolder
{
public:
  // A separate descriptor of its own, so that its flock competes with the program's locks as
  // another process would. LOCK_NB keeps the test from blocking, and fLocked stays false if either
  // the open or the lock fails.
  tLockHolder(const QString& aPath, int aOperation)
  {
    fFd = ::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_CLOEXEC);
    fLocked = fFd >= 0 && ::flock(fFd, aOperation | LOCK_NB) == 0;
  }
  ~tLockHolder() { Release(); }
  bool Locked() const { return fLocked; }
  // Closing the descriptor drops the lock. Resetting it to -1 makes a second Release, or the one
  // in the destructor, do nothing.
  void Release()
  {
    if (fFd >= 0)
      ::close(fFd);
    fFd = -1;
  }

private:
  int fFd = -1;
  bool fLocked = false;
};

}  // namespace

// Each test gets a new Data folder inside its own temporary root.
class SharedFiles : public tTempRootTest
{
protected:
  QString fFolder;
  void SetUp() override
  {
    tTempRootTest::SetUp();
    fFolder = fRoot->FilePath("Data");
    ASSERT_TRUE(QDir().mkpath(fFolder));
  }
  QString Path(const QString& aName) const { return fFolder + "/" + aName; }
  // Every entry of the data folder, temporary files included.
  QStringList Entries() const
  {
    // Hidden entries are listed too, so a temporary file left by a rewrite would show up in the
    // comparisons.
    return QDir(fFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

TEST_F(SharedFiles, OpenForReadMissingFile)
{
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(tSharedFiles::OpenForRead(Path("Setting.da6"), false), nullptr);
  EXPECT_LT(timer.elapsed(), 150);  // no retries for a file that is not there
  EXPECT_FALSE(QFile::exists(Path("Setting.da6")));

  // With creation allowed, the missing file is made empty and opened readable.
  auto stream = tSharedFiles::OpenForRead(Path("Setting.da6"), true);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->isReadable());
  EXPECT_EQ(stream->size(), 0);
  EXPECT_EQ(Entries(), QStringList({"Setting.da6"}));

  // Even with creation allowed, a missing folder gives null.
  EXPECT_EQ(tSharedFiles::OpenForRead(fRoot->FilePath("NoFolder/x.da6"), true), nullptr);
}

TEST_F(SharedFiles, OpenForReadWaitsForAWriterWhileEventsRun)
{
  ASSERT_TRUE(WriteFileBytes(Path("Common.da7"), "content"));
  // An exclusive lock, held the way a writer in another process would hold it.
  auto holder = std::make_unique<tLockHolder>(Path("Common.da7"), LOCK_EX);
  ASSERT_TRUE(holder->Locked());
  // The holder lets go from an event, which only runs because the retries process events.
  QTimer::singleShot(300, [&] { holder->Release(); });
  QElapsedTimer timer;
  timer.start();
  auto stream = tSharedFiles::OpenForRead(Path("Common.da7"), false);
  ASSERT_NE(stream, nullptr);
  // OpenForRead kept retrying until the timer released the lock after 300 ms.
  EXPECT_GE(timer.elapsed(), 300);
  EXPECT_EQ(stream->readAll(), "content");

  // While the reader holds the file, writers are kept out; readers are not.
  QString error;
  // tSafeWriteFile::Create fails and gives a reason while the reader's stream is open. A shared
  // lock from another holder still succeeds, so the reader holds a shared lock.
  EXPECT_EQ(tSafeWriteFile::Create(Path("Common.da7"), true, error), nullptr);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(tLockHolder(Path("Common.da7"), LOCK_SH).Locked());
  EXPECT_FALSE(tSharedFiles::CreateEmptyFile(Path("Common.da7")));
  // Closing the reader's stream lets the writer in.
  stream.reset();
  EXPECT_NE(tSafeWriteFile::Create(Path("Common.da7"), true, error), nullptr);
}

TEST_F(SharedFiles, RewriteKeepingTheContentReplacesTheFileOnlyOnCommit)
{
  ASSERT_TRUE(WriteFileBytes(Path("Confact.da6"), "hello world"));
  ASSERT_TRUE(QFile::setPermissions(Path("Confact.da6"), QFile::ReadOwner | QFile::WriteOwner));
  const QFile::Permissions permissions = QFile::permissions(Path("Confact.da6"));
  // Opening with false keeps the old content and starts at position 0, so the file can be read and
  // then rewritten.
  auto stream = tSharedFiles::OpenForWrite(Path("Confact.da6"), "Cannot save", false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->pos(), 0);
  EXPECT_EQ(stream->readAll(), "hello world");
  ASSERT_TRUE(stream->seek(0));
  EXPECT_EQ(stream->write("HELLO"), 5);
  EXPECT_EQ(ReadFileBytes(Path("Confact.da6")), "hello world");  // untouched until the commit
  // Others are kept out while the rewrite is under way.
  EXPECT_FALSE(tLockHolder(Path("Confact.da6"), LOCK_SH).Locked());

  EXPECT_TRUE(stream->Commit());
  EXPECT_EQ(ReadFileBytes(Path("Confact.da6")), "HELLO world");
  // The replacement keeps the permissions of the old file and leaves no temporary file behind.
  EXPECT_EQ(QFile::permissions(Path("Confact.da6")), permissions);
  EXPECT_EQ(Entries(), QStringList({"Confact.da6"}));
  EXPECT_TRUE(tLockHolder(Path("Confact.da6"), LOCK_EX).Locked());  // the lock is gone
  EXPECT_FALSE(stream->Commit());                                   // once only

  // Emptying the stream and writing anew, as a read-modify-write caller does.
  stream = tSharedFiles::OpenForWrite(Path("Confact.da6"), QString(), false);
  ASSERT_NE(stream, nullptr);
  // Emptying the stream first matters because the old content stays in it; writing without it
  // would leave the tail of the old text.
  ASSERT_TRUE(stream->resize(0));
  stream->write("short");
  ASSERT_TRUE(stream->Commit());
  EXPECT_EQ(ReadFileBytes(Path("Confact.da6")), "short");
}

TEST_F(SharedFiles, RewriteClearedAndMissingFiles)
{
  ASSERT_TRUE(WriteFileBytes(Path("Class.da6"), "old content"));
  auto stream = tSharedFiles::OpenForWrite(Path("Class.da6"), QString(), true);
  ASSERT_NE(stream, nullptr);
  // Opening with true starts the stream empty, so the old content never comes back.
  EXPECT_EQ(stream->size(), 0);
  stream->write("new");
  ASSERT_TRUE(stream->Commit());
  EXPECT_EQ(ReadFileBytes(Path("Class.da6")), "new");

  // A missing file is created empty first.
  auto created = tSharedFiles::OpenForWrite(Path("Chord.da7"), QString(), false);
  ASSERT_NE(created, nullptr);
  // The missing file exists as soon as the stream opens, before any commit.
  EXPECT_TRUE(QFile::exists(Path("Chord.da7")));
  EXPECT_EQ(created->size(), 0);
  created->write("TL70");
  ASSERT_TRUE(created->Commit());
  EXPECT_EQ(ReadFileBytes(Path("Chord.da7")), "TL70");
}

TEST_F(SharedFiles, AbandonedRewriteLeavesTheOriginal)
{
  ASSERT_TRUE(WriteFileBytes(Path("Userindx.da6"), "users"));
  {
    // Destroying the stream, or closing it through its QIODevice base, both discard the new bytes.
    auto stream = tSharedFiles::OpenForWrite(Path("Userindx.da6"), QString(), true);
    ASSERT_NE(stream, nullptr);
    stream->write("half of the new");
  }  // destroyed without a commit, as on an exception
  {
    auto stream = tSharedFiles::OpenForWrite(Path("Userindx.da6"), QString(), true);
    ASSERT_NE(stream, nullptr);
    stream->write("half of the new");
    QIODevice& device = *stream;
    device.close();  // a plain close is not a commit
    // After a plain close, Commit has nothing left to commit and fails.
    EXPECT_FALSE(stream->Commit());
  }
  EXPECT_EQ(ReadFileBytes(Path("Userindx.da6")), "users");
  EXPECT_EQ(Entries(), QStringList({"Userindx.da6"}));
}

TEST_F(SharedFiles, KilledWriterLeavesTheOriginalAndNoLock)
{
  ASSERT_TRUE(WriteFileBytes(Path("Setting.da6"), "settings"));
  // A child process starts a rewrite and dies by SIGKILL, so no destructor or cleanup runs; _exit
  // is reached only if the signal is not delivered.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto stream = tSharedFiles::OpenForWrite(Path("Setting.da6"), QString(), true);
    if (stream)
      stream->write(QByteArray(100000, 'n'));
    ::raise(SIGKILL);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFileBytes(Path("Setting.da6")), "settings");
  // The kernel dropped the dead child's lock, so a new rewrite opens at once and sees the original
  // bytes.
  auto stream = tSharedFiles::OpenForWrite(Path("Setting.da6"), QString(), false);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->readAll(), "settings");
}

TEST_F(SharedFiles, RefusedWriteIsNeverCommitted)
{
  // A file-size limit stands in for a full disk: writes beyond it are refused.
  tRecordingDialogs dialogs;
  ASSERT_TRUE(WriteFileBytes(Path("Res007.da6"), "results"));
  auto stream = tSharedFiles::OpenForWrite(Path("Res007.da6"), "Cannot save the results", true);
  ASSERT_NE(stream, nullptr);

  struct rlimit old
  {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ is ignored so that a write past the limit fails with an error instead of killing the
  // test process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 200 KiB cannot fit under the 64 KiB limit, so this write comes back short.
  const qint64 written = stream->write(QByteArray(200 * 1024, 'r'));
  // Later operations that succeed do not hide the refused write.
  const bool seeked = stream->seek(0);
  const qint64 small1 = stream->write("x", 1);
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_NE(written, 200 * 1024);
  EXPECT_TRUE(seeked);
  EXPECT_EQ(small1, 1);
  // The refused write is remembered, so Commit fails even though later calls succeeded.
  // CommitError gives the reason and the original file is left as it was.
  EXPECT_FALSE(stream->Commit());
  EXPECT_FALSE(stream->CommitError().isEmpty());
  EXPECT_EQ(ReadFileBytes(Path("Res007.da6")), "results");
  EXPECT_EQ(Entries(), QStringList({"Res007.da6"}));
  // The failure is shown, not passed off as a save.
  ASSERT_EQ(dialogs.Count(), 1);
  // The dialog begins with the caller's text and a CRLF, and ends with a CRLF and the file path.
  EXPECT_TRUE(dialogs.Last().Text.startsWith(QStringLiteral("Cannot save the results\r\n")));
  EXPECT_TRUE(dialogs.Last().Text.endsWith(QStringLiteral("\r\n") + Path("Res007.da6")));
}

TEST_F(SharedFiles, OpenForWriteGivesUpAfterTenAttempts)
{
  ASSERT_TRUE(WriteFileBytes(Path("Assignment.da7"), "cache"));
  // A held exclusive lock makes every attempt fail.
  tLockHolder holder(Path("Assignment.da7"), LOCK_EX);
  ASSERT_TRUE(holder.Locked());
  tRecordingAnalytics analytics;
  tRecordingDialogs dialogs;
  // Shortens the pause between attempts to 20 ms while the object exists.
  const tShortRetryPause pause(20);
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(tSharedFiles::OpenForWrite(Path("Assignment.da7"), "Cannot save", false), nullptr);
  // Ten attempts with nine 20 ms pauses between them take at least 180 ms.
  EXPECT_GE(timer.elapsed(), 9 * 20);  // nine pauses between ten attempts
  EXPECT_EQ(ReadFileBytes(Path("Assignment.da7")), "cache");
  EXPECT_EQ(Entries(), QStringList({"Assignment.da7"}));
  // One alert: the caller's text and a line break, then the system's reason and the file.
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_EQ(analytics.Last().State, tAppStateChanged::ascMessageAlert);
  // The message text is the caller's text followed by CRLF; the system's reason and the path go
  // into the hint.
  EXPECT_EQ(analytics.Last().Info.Message.Text, QStringLiteral("Cannot save\r\n"));
  EXPECT_TRUE(analytics.Last().Info.Message.Hint.endsWith(QStringLiteral("\r\n") + Path("Assignment.da7")));

  // A file that cannot even be created: no attempts, the alert names the creation.
  dialogs.Clear();
  // The file cannot be created in a missing folder, so nothing is retried.
  EXPECT_EQ(tSharedFiles::OpenForWrite(fRoot->FilePath("Missing/x.da6"), QString(), true), nullptr);
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_EQ(analytics.Last().Info.Message.Hint,
            QStringLiteral("Error creating file\r\n") + fRoot->FilePath("Missing/x.da6"));
}

TEST_F(SharedFiles, RewriteThroughALinkReplacesTheLinkedFile)
{
  const QString real = fRoot->FilePath("elsewhere.da6");
  ASSERT_TRUE(WriteFileBytes(real, "linked"));
  // Common.da7 in the data folder becomes a symbolic link to a file outside it.
  ASSERT_TRUE(QFile::link(real, Path("Common.da7")));
  auto stream = tSharedFiles::OpenForWrite(Path("Common.da7"), QString(), true);
  ASSERT_NE(stream, nullptr);
  stream->write("through the link");
  ASSERT_TRUE(stream->Commit());
  // Commit writes through the link: the link stays a link and the file it points to gets the new
  // content.
  EXPECT_TRUE(QFileInfo(Path("Common.da7")).isSymLink());
  EXPECT_EQ(ReadFileBytes(real), "through the link");
}

TEST_F(SharedFiles, CreateEmptyFile)
{
  ASSERT_TRUE(WriteFileBytes(Path("Setting.da6"), "abc"));
  // An existing file is truncated to zero bytes in place.
  EXPECT_TRUE(tSharedFiles::CreateEmptyFile(Path("Setting.da6")));
  EXPECT_EQ(QFileInfo(Path("Setting.da6")).size(), 0);
  EXPECT_TRUE(tSharedFiles::CreateEmptyFile(Path("New.da6")));
  EXPECT_TRUE(QFile::exists(Path("New.da6")));
  // Fails when the folder is missing, or when another holder has the file locked exclusively.
  EXPECT_FALSE(tSharedFiles::CreateEmptyFile(fRoot->FilePath("Missing/x.da6")));
  {
    tLockHolder holder(Path("New.da6"), LOCK_EX);
    EXPECT_FALSE(tSharedFiles::CreateEmptyFile(Path("New.da6")));
  }
  // Neither the failed nor the successful calls leave extra entries behind.
  EXPECT_EQ(Entries(), QStringList({"New.da6", "Setting.da6"}));
}

TEST_F(SharedFiles, EncryptedFileRoundTrip)
{
  const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><users><user id=\"7\"/></users>";
  {
    auto stream = tSharedFiles::OpenForWrite(Path("Userindx.da6"), QString(), true);
    ASSERT_NE(stream, nullptr);
    QByteArray plain = xml;
    QBuffer in(&plain);
    in.open(QIODevice::ReadOnly);
    // The container is written into a rewriting stream and only becomes the file's content on
    // Commit.
    tSharedFiles::Encrypt(in, *stream);
    ASSERT_TRUE(stream->Commit());
  }
  auto stream = tSharedFiles::OpenForRead(Path("Userindx.da6"), false);
  ASSERT_NE(stream, nullptr);
  // The stored file opens with a byte other than '<', so it is seen as encrypted and decrypts back
  // to the same XML.
  EXPECT_TRUE(tSharedFiles::IsEncrypted(*stream));
  QBuffer plain;
  plain.open(QIODevice::ReadWrite);
  EXPECT_TRUE(tSharedFiles::Decrypt(*stream, plain));
  EXPECT_EQ(plain.data(), xml);
}
