#pragma once
// Lists of user profiles, and the local users of an installation: the user index (one 512-byte
// block per user, written to the index and then to its mirror, each block with its CRC-32) and
// one user file per user (the user XML in the encrypted container).
//
// Index block: block count (u16, 0 = free), block index (u16), 504 bytes of entry data
// (zero-padded), CRC-32 of the first 508 bytes (u32). All little-endian. An entry never spans
// blocks: entries of 505 bytes or more are refused.

#include "users/uUserInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class tScoreLibraryBase;

inline constexpr int cUserIndexBlockSize = 512;
inline constexpr int cUserIndexEntryMax = 504;

// Reads one index entry (the entry data of a block) into aUser; see tUserInfo::LoadFromIndexStream.
// Writes the entry; see tUserInfo::SaveToIndexStream.

class tUserMemoryList
{
public:
  explicit tUserMemoryList(bool aOwnsObjects);
  virtual ~tUserMemoryList();
  tUserMemoryList(const tUserMemoryList&) = delete;
  tUserMemoryList& operator=(const tUserMemoryList&) = delete;

  int Count() const { return int(fItems.size()); }
  tUserInfo* Items(int aIndex) const { return fItems.at(size_t(aIndex)); }
  tUserInfo* operator[](int aIndex) const { return Items(aIndex); }
  bool OwnsObjects() const { return fOwnsObjects; }
  int IndexOf(const tUserInfo* aUser) const;
  // Appends; an owning list takes the user over.
  int Add(tUserInfo* aUser);
  // Removes the user at aIndex; an owning list frees it.
  void Delete(int aIndex);
  // Removes aUser without freeing it; an owning list hands it over to the caller. Null when it
  // is not listed or the list does not own it.
  std::unique_ptr<tUserInfo> Extract(tUserInfo* aUser);
  void Clear();

  // Compares the local user names in lower case; the last match wins.
  tUserInfo* FindLocalUsername(const QString& aLocalUsername) const;
  // The first user whose online user name and account name both match (lower case).
  tUserInfo* FindCloudUsername(const QString& aCloudAccountName, const QString& aCloudUsername) const;
  // By FirstLastName, case-insensitive and locale-aware.
  void Sort();

  bool ForceCloudMode() const { return fForceCloudMode; }

protected:
  // The object list's item notification: aAdded on addition, false on every removal.
  virtual void Notify(tUserInfo* aUser, bool aAdded);

  std::vector<tUserInfo*> fItems;
  bool fOwnsObjects;
  bool fForceCloudMode = false;
};

class tUserFileList : public tUserMemoryList, public tUserOwnerList
{
public:
  explicit tUserFileList(bool aOwnsObjects) : tUserMemoryList(aOwnsObjects) {}

  // ---- Virtual operations ----
  virtual QString GetUserFilename(const tUserInfo& aUser) = 0;
  bool SaveUser(tUserInfo& aUser) override = 0;
  // Deletes the user's file; only then is the user taken out of the list (and freed by an
  // owning list). A file that is already missing counts as deleted.
  virtual bool DeleteUser(tUserInfo* aUser);

  // Reads the user's file. A missing file leaves the user usable with its defaults (fully
  // loaded, online flag from its account name) and answers false.
  bool LoadUser(tUserInfo& aUser);
  // Writes the user file (to aDestFile, or to GetUserFilename when empty) through a temporary
  // file that replaces the old one only when everything was written: false when anything failed.
  bool SaveUserMainFile(tUserInfo& aUser, const QString& aDestFile) override;
  bool ReadUserFile(tUserInfo& aUser) override { return LoadUser(aUser); }

protected:
  void Notify(tUserInfo* aUser, bool aAdded) override;
};

// The raw block last read from the index, with the profile read from it.
class tUserFileRead : public tUserInfo
{
public:
  tUserFileRead() = default;
  void ClearIndexDataChanged() { fIndexDataChanged = false; }
};

class tUserFileListV61 : public tUserFileList
{
public:
  tUserFileListV61(tScoreLibraryBase* aScoreLibrary, const QString& aUserIndexFile, const QString& aUserIndexMirrorFile,
                   const QString& aUserFolder);

  // "User" + the id padded to three digits + ".da6" in the user folder.
  QString GetUserFilename(const tUserInfo& aUser) override;
  // A new id when the user has none; the index entry (index, then mirror) when it changed; then
  // the user file.
  bool SaveUser(tUserInfo& aUser) override;
  // The user is deleted completely or not at all: the user file and the result files are first
  // moved aside, the index entries freed (index, then mirror), the settings record deleted; a
  // failure puts back what was done. Only then are the moved files removed and the user taken
  // out of the list. A user whose file is already missing is deleted and answers true.
  bool DeleteUser(tUserInfo* aUser) override;

  // Looks a user up in the index (and in the mirror when the index has no match; a match found
  // only there is written back into the index). aCloudAccount empty: by local user name. The
  // result is aUser when given, else a new profile the caller owns; null when not found.
  tUserInfo* SearchLoadIndexUser(const QString& aCloudAccount, const QString& aUsername, tUserInfo* aUser);

  // The block layer.
  // Reads blocks from the stream's position until a used block with a good CRC-32, whose entry
  // is read into aUser (aBlock receives the raw block). False at the end of the stream.
  bool ReadNextIndexUser(QIODevice& aStream, tUserInfo& aUser, bool& aCrcError, QByteArray* aBlock = nullptr);
  // Writes aEntry as one block at the stream's position (free when aDelete); refuses entries
  // longer than 504 bytes with an alert.
  bool WriteIndexUser(QIODevice& aStream, const QByteArray& aEntry, bool aDelete);
  bool SaveUserToIndexFile(tUserInfo& aUser, bool aMirror, bool aDelete);

  // The highest user id listed in the index and its mirror (0 when none).
  int32_t HighestIndexedUserID();

  const QString& UserFolder() const { return fUserFolder; }
  const QString& Filename() const { return fFilename; }
  const QString& MirrorFilename() const { return fMirrorFilename; }
  tScoreLibraryBase* ScoreLibrary() const { return fScoreLibrary; }

  // Bound of an index file as read (about 260 000 users).
  static constexpr int64_t cMaxIndexBytes = 128 * 1024 * 1024;

private:
  tUserInfo* SearchFile(const QString& aFile, const QString& aCloudAccount, const QString& aUsername, tUserInfo* aUser,
                        bool& aFound);

  QString fUserFolder;
  QString fFilename;
  QString fMirrorFilename;
  tScoreLibraryBase* fScoreLibrary;
};

// "User" + aUserID padded with zeros to three digits + ".da6".
QString UserFileNameForID(int32_t aUserID);
