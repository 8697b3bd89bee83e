#pragma once
// The installation-wide counters in the common data file: the next user id, a second id
// counter, the version that last ran and sixteen option bits. Every read-modify-write runs
// between BeginUpdate and EndUpdate, which hold the file open exclusively, so that several
// program instances sharing the data folder hand out distinct ids.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class tSafeWriteFile;

// The older form of the common data (272 bytes), read only while the newer file is rebuilt.
struct tFileCommonV6
{
  static constexpr int cSize = 272;
  uint8_t b0 = 1, b1 = 1;
  uint16_t NextUserIDhi = 0;
  uint8_t b4 = 1, b5 = 1;
  uint16_t Options = 0x3F80;
  uint16_t NextID = 1;
  uint16_t NextUserIDlow = 2;
  uint16_t w12 = 0;
  uint8_t b14 = 0, b15 = 1;
  QByteArray Text = QByteArray(256, '\0');

  // aFileName empty: the installation's file.
  bool Load(const QString& aFileName = QString());
  bool Save(bool aReset);
  int GetNextUserID() const { return int32_t(uint32_t(NextUserIDlow) | (uint32_t(NextUserIDhi) << 16)); }
  void SetNextUserID(int aValue);

  QByteArray ToBytes() const;
  bool FromBytes(const QByteArray& aBytes);
};

struct tFileCommonV7
{
  static constexpr int cSize = 28;
  static constexpr uint16_t cDefaultOptions = 0x3F80;

  uint16_t Options = cDefaultOptions;
  int32_t NextUserID = 2;
  int32_t NextID = 1;
  uint32_t LastRunVersion = 0;
  bool Loaded = false;
  int32_t FirstRunAfterUpgrade = -1;

  tFileCommonV7();
  ~tFileCommonV7();

  bool Load();
  void BeginUpdate();
  void EndUpdate();
  int32_t GetNextID(int aIDKind);
  bool IsFirstRunAfterUpgrade();
  bool GetOption(int aBit) const;
  void SetOption(int aBit, bool aValue);

  // Back to "not loaded" with the rebuild defaults (a new run; tests).
  void Reset();

  QByteArray ToBytes() const;
  // Takes the counters, the version and the options from a complete record.
  bool FromBytes(const QByteArray& aBytes);

  // The highest user id the user index knows (0 when none); installed by the user index. A
  // rebuilt counter starts above it and above every id the data files show.
  static std::function<int32_t()> fHighestIndexedUserID;
  // The highest user id of the user files, result files and settings records (0 when none).
  static int32_t HighestUserIDInDataFiles();

private:
  void SetRebuildDefaults();
  std::unique_ptr<tSafeWriteFile> fStream;
};

extern tFileCommonV7 gFileCommonV7;
