/*
 * Keeps user profiles in lists and stores the local users of an installation as a block index, its
 * mirror and one user file per id. tUserMemoryList holds the pointers, and tUserFileList makes
 * itself each listed user's owner list, so a profile's own save and reload calls come back here.
 * SaveUser gives a new user an id, then sends its entry through SaveToIndexStream and
 * WriteIndexUser into the index and then the mirror, and ends with the user file. Reading goes
 * through ReadNextIndexUser, which skips free and damaged blocks, and then LoadFromIndexStream.
 * DeleteUser works in steps that it undoes in reverse when one fails, and it removes the list
 * entry last.
 */
#include "users/uUserLists.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uCrc32.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "users/uFileCommon.h"
#include "users/uUserSettings.h"

#include <QBuffer>
#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// Builds the failure text from the program's string table, formatted with the name and the tag;
// when the table text or the formatted result is empty, it falls back to a fixed English sentence.
QString SaveUserMessage(const QString& aTag, const QString& aName)
{
  const QString text = gProgStr.Lines(5033);
  QString message = OSFormat(text + QStringLiteral("\r\n") + aTag, {aName});
  if (text.isEmpty() || message.isEmpty())
    message = QStringLiteral("Could not save user ") + aName;
  return message;
}

// A name for a file moved aside while a user is deleted.
QString AsideName(const QString& aFile)
{
  // Appends ".deleting", then ".deleting2", ".deleting3" and so on until no file has that name, so
  // a leftover from an earlier failed delete is never overwritten. Example: when
  // "User007.da6.deleting" exists, the result is "User007.da6.deleting2".
  QString aside = aFile + QStringLiteral(".deleting");
  for (int n = 2; QFileInfo::exists(aside); ++n)
    aside = aFile + QStringLiteral(".deleting") + QString::number(n);
  return aside;
}

}  // namespace

QString UserFileNameForID(int32_t aUserID)
{
  // The field width is a minimum: id 7 gives "User007.da6" and id 1234 gives "User1234.da6".
  return QStringLiteral("User") + QStringLiteral("%1").arg(aUserID, 3, 10, QLatin1Char('0')) + QStringLiteral(".da6");
}

// ---------------------------------------------------------------------------------------------
// The index entry of a profile

int tUserInfo::SaveToIndexStream(QIODevice& aStream)
{
  // Writes the fields in this order: id, local access byte, local name, online account and online
  // name, a zero marker, class list, first name, last name, online access byte. The online names
  // are written as empty strings unless the user is an online user.
  int written = StreamWriteInteger(aStream, fUserID);
  const char access = char(Ord(fLocalAccess));
  written += int(aStream.write(&access, 1));
  written += StreamWriteString(aStream, fLocalUsername);
  const bool cloud = HasOption(tUserOption::uoIsCloudUser);
  written += StreamWriteString(aStream, cloud ? fCloudAccountname : QString());
  written += StreamWriteString(aStream, cloud ? fCloudUsername : QString());
  // The zero marker lets LoadFromIndexStream tell this layout from the older one, in which the
  // class list comes directly after the names.
  written += StreamWriteInteger(aStream, 0);
  written += fClasses->SaveToStream(aStream);
  // The classes have just been written into the entry, so their changed flag is cleared along with
  // the index-data flag.
  fClasses->SetChanged(false);
  written += StreamWriteString(aStream, fFirstname);
  written += StreamWriteString(aStream, fLastname);
  const char cloudAccess = char(Ord(fCloudAccess));
  written += int(aStream.write(&cloudAccess, 1));
  fIndexDataChanged = false;
  return written;
}

bool tUserInfo::LoadFromIndexStream(QIODevice& aStream)
{
  kvAssert(!fIndexDataChanged, QStringLiteral("_ERR_tUserInfo.LoadFromIndexStream: Overwriting unsaved changes"));
  // Reads one access byte and fails when the stream has no byte left or the code is above
  // xsProUser.
  auto readAccess = [&aStream](tUserAccess& aAccess) {
    char code = 0;
    if (aStream.read(&code, 1) != 1 || uint8_t(code) > Ord(tUserAccess::xsProUser))
      return false;
    aAccess = tUserAccess(uint8_t(code));
    return true;
  };
  // The scalar fields are read into locals and are assigned only after the whole entry has been
  // read. The class list, however, is loaded directly into fClasses.
  int32_t id = 0;
  tUserAccess localAccess{};
  QString localName, account, cloudName;
  if (!StreamReadInteger(aStream, id) || !readAccess(localAccess) || !StreamReadString(aStream, localName) ||
      !StreamReadString(aStream, account) || !StreamReadString(aStream, cloudName))
    return false;
  // The position is kept so the stream can be rewound when the value turns out not to be a marker.
  const qint64 markerPos = aStream.pos();
  int32_t marker = 0;
  if (!StreamReadInteger(aStream, marker))
    return false;
  bool olderLayout = false;
  // A positive value can only be the start of an older entry's class list, because the current
  // layout always writes 0 here.
  if (marker > 0) {
    // The older layout has no marker: the class list starts here and one value follows it.
    aStream.seek(markerPos);
    olderLayout = true;
  }
  if (!fClasses->LoadFromStream(aStream))
    return false;
  // The older layout stores one more integer after the class list; it is read only to step past
  // it.
  if (olderLayout) {
    int32_t dropped = 0;
    if (!StreamReadInteger(aStream, dropped))
      return false;
  }
  QString first, last;
  tUserAccess cloudAccess{};
  if (!StreamReadString(aStream, first) || !StreamReadString(aStream, last) || !readAccess(cloudAccess))
    return false;
  fUserID = id;
  fLocalAccess = localAccess;
  fLocalUsername = localName;
  fCloudAccountname = account;
  fCloudUsername = cloudName;
  fFirstname = first;
  fLastname = last;
  fCloudAccess = cloudAccess;
  // An entry read in the older layout is marked changed, so the next SaveUser rewrites it in the
  // current layout.
  fIndexDataChanged = olderLayout;
  // A local name wins: any online names are cleared and the online flag is dropped.
  if (!fLocalUsername.isEmpty()) {
    // A user is either a local user or a user of an online account.
    fCloudAccountname.clear();
    fCloudUsername.clear();
    SetOption(tUserOption::uoIsCloudUser, false);
  } else if (!fCloudUsername.isEmpty()) {
    // Online names are stored only for users of an online account: an entry written back before
    // the user file is read (the repair from the mirror) must keep them.
    SetOption(tUserOption::uoIsCloudUser, true);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// tUserMemoryList

tUserMemoryList::tUserMemoryList(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

tUserMemoryList::~tUserMemoryList()
{
  // Only an owning list frees its users; a non-owning list just drops its pointers.
  if (fOwnsObjects)
    for (tUserInfo* user : fItems)
      delete user;
}

int tUserMemoryList::IndexOf(const tUserInfo* aUser) const
{
  // Compares pointers, not names, so an equal but separate profile is not found.
  const auto it = std::find(fItems.begin(), fItems.end(), aUser);
  return it == fItems.end() ? -1 : int(it - fItems.begin());
}

int tUserMemoryList::Add(tUserInfo* aUser)
{
  fItems.push_back(aUser);
  // Notify runs after the pointer has been stored, so an override already sees the user in the
  // list.
  Notify(aUser, true);
  return int(fItems.size()) - 1;
}

void tUserMemoryList::Delete(int aIndex)
{
  // at() throws for an index out of range before anything has been removed. Notify runs before the
  // delete so that an override still gets a live user.
  tUserInfo* user = fItems.at(size_t(aIndex));
  fItems.erase(fItems.begin() + aIndex);
  Notify(user, false);
  if (fOwnsObjects)
    delete user;
}

std::unique_ptr<tUserInfo> tUserMemoryList::Extract(tUserInfo* aUser)
{
  const int index = IndexOf(aUser);
  if (index < 0)
    return nullptr;
  fItems.erase(fItems.begin() + index);
  Notify(aUser, false);
  // A list that does not own its users has nothing to hand over.
  return fOwnsObjects ? std::unique_ptr<tUserInfo>(aUser) : nullptr;
}

void tUserMemoryList::Clear()
{
  // Each removal goes through Delete, so every user is notified and an owning list frees it;
  // taking the last one avoids shifting the vector.
  while (!fItems.empty())
    Delete(Count() - 1);
}

void tUserMemoryList::Notify(tUserInfo* /*aUser*/, bool /*aAdded*/) {}

tUserInfo* tUserMemoryList::FindLocalUsername(const QString& aLocalUsername) const
{
  // The loop does not stop at a match, so the last match wins. An empty name matches every user
  // with an empty local name, which includes users of online accounts.
  const QString name = aLocalUsername.toLower();
  tUserInfo* found = nullptr;
  for (tUserInfo* user : fItems)
    if (user->LocalUsername().toLower() == name)
      found = user;
  return found;
}

tUserInfo* tUserMemoryList::FindCloudUsername(const QString& aCloudAccountName, const QString& aCloudUsername) const
{
  const QString account = aCloudAccountName.toLower();
  const QString name = aCloudUsername.toLower();
  // Unlike FindLocalUsername, this returns the first match.
  for (tUserInfo* user : fItems)
    if (user->CloudUsername().toLower() == name && user->CloudAccountname().toLower() == account)
      return user;
  return nullptr;
}

void tUserMemoryList::Sort()
{
  // QCollator uses the default locale; stable_sort keeps users with equal names in their current
  // order.
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(fItems.begin(), fItems.end(), [&collator](const tUserInfo* a, const tUserInfo* b) {
    return collator.compare(a->FirstLastName(), b->FirstLastName()) < 0;
  });
}

// ---------------------------------------------------------------------------------------------
// tUserFileList

void tUserFileList::Notify(tUserInfo* aUser, bool aAdded)
{
  // Adding makes this list the user's owner, so tUserInfo's save and reload route here; removing
  // clears the link so a freed or extracted user does not point back.
  aUser->SetOwnerList(aAdded ? this : nullptr);
}

bool tUserFileList::DeleteUser(tUserInfo* aUser)
{
  // A missing file counts as deleted. A failed remove leaves the user listed and answers false; a
  // user that is not in the list still answers true once its file is gone.
  const QString file = GetUserFilename(*aUser);
  if (QFileInfo::exists(file) && !QFile::remove(file))
    return false;
  const int index = IndexOf(aUser);
  if (index >= 0)
    Delete(index);
  return true;
}

bool tUserFileList::SaveUserMainFile(tUserInfo& aUser, const QString& aDestFile)
{
  // An empty path means the user has no valid file name (GetUserFilename in tUserFileListV61 gives
  // one for ids below 1).
  QString dest = aDestFile.isEmpty() ? GetUserFilename(aUser) : aDestFile;
  if (dest.isEmpty())
    return false;
  dest = OSMakeValidFilePath(dest);
  auto file = tSharedFiles::OpenForWrite(
      dest, SaveUserMessage(QStringLiteral("[tUserFileList.SaveUserMainFile]"), aUser.FirstLastName()), true);
  if (!file)
    return false;
  tUserXMLSections sections = tUserXMLSections::All();
  // Users other than the login user are saved without their class data and user data sections.
  if (!aUser.IsLoginUser()) {
    sections.Exclude(tUserXMLSection::uxClassData);
    sections.Exclude(tUserXMLSection::uxUserData);
  }
  bool written = false;
  // An exception is reported and treated like a failed write. Discard then leaves the previous
  // file in place, and only Commit lets the new content replace it.
  try {
    written = aUser.SaveToXMLStream(tCloudApiVersion::cavApi12, sections, false, tXMLMode::xmlLocal, *file, true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tUserFileList.SaveUserMainFile"), e);
  }
  if (!written) {
    file->Discard();
    return false;
  }
  return file->Commit();
}

bool tUserFileList::LoadUser(tUserInfo& aUser)
{
  const QString file = GetUserFilename(aUser);
  if (file.isEmpty())
    return false;
  if (!QFileInfo::exists(file)) {
    // A user with an index entry but no file is usable with its defaults.
    aUser.SetFullyLoaded(true);
    // The online flag is taken from the account name, because no user file exists to supply it.
    aUser.SetOption(tUserOption::uoIsCloudUser, !aUser.CloudAccountname().isEmpty());
    return false;
  }
  try {
    return aUser.LoadUserFile(file);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tUserFileList.LoadUser: LoadFromXMLStream"), e);
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// tUserFileListV61

tUserFileListV61::tUserFileListV61(tScoreLibraryBase* aScoreLibrary, const QString& aUserIndexFile,
                                   const QString& aUserIndexMirrorFile, const QString& aUserFolder)
    : tUserFileList(true), fUserFolder(aUserFolder), fFilename(aUserIndexFile), fMirrorFilename(aUserIndexMirrorFile),
      fScoreLibrary(aScoreLibrary)
{
  // A trailing slash is added once here so that GetUserFilename can simply concatenate.
  if (!fUserFolder.isEmpty() && !fUserFolder.endsWith(QLatin1Char('/')))
    fUserFolder += QLatin1Char('/');
}

QString tUserFileListV61::GetUserFilename(const tUserInfo& aUser)
{
  kvAssert(aUser.UserID() >= 1,
           QStringLiteral("tUserFileListV61.GetUserFilename: UserID<1. Users name=") + aUser.FirstLastName());
  // For ids below 1 the empty name makes SaveUserMainFile and LoadUser fail.
  if (aUser.UserID() < 1)
    return QString();
  return fUserFolder + UserFileNameForID(aUser.UserID());
}

bool tUserFileListV61::ReadNextIndexUser(QIODevice& aStream, tUserInfo& aUser, bool& aCrcError, QByteArray* aBlock)
{
  try {
    for (;;) {
      // An empty read means the end of the stream.
      const QByteArray block = aStream.read(cUserIndexBlockSize);
      if (block.isEmpty())
        return false;
      const auto* bytes = reinterpret_cast<const uchar*>(block.constData());
      // The block count is the first u16; a value above 1 is only warned about, because an entry
      // is always read from this one block.
      const uint16_t count = qFromLittleEndian<uint16_t>(bytes);
      if (count > 1)
        kvWarnInternal(QStringLiteral("tUserFileListV61.ReadNextIndexUser: UserBucket BlockCount=") +
                       QString::number(count));
      // A tail shorter than a whole block ends reading, just as the end of the stream does.
      if (block.size() < cUserIndexBlockSize)
        return false;
      // Count 0 marks a freed block: it is skipped, and reading goes on with the next block.
      if (count == 0)
        continue;
      const uint32_t stored = qFromLittleEndian<uint32_t>(bytes + 508);
      // The CRC-32 covers bytes 0 to 507 and is stored at 508. A mismatch is reported through
      // aCrcError and reading goes on, so one damaged block does not hide the users after it.
      if (Crc32(bytes, 508) != stored) {
        aCrcError = true;
        continue;
      }
      // The entry data is bytes 4 to 507; the zero padding after the entry is part of the buffer.
      QByteArray data = block.mid(4, cUserIndexEntryMax);
      QBuffer entry(&data);
      entry.open(QIODevice::ReadOnly);
      // The flag is cleared first because LoadFromIndexStream asserts that no unsaved changes are
      // overwritten; an older-layout entry sets it again.
      aUser.SetIndexDataChanged(false);
      if (!aUser.LoadFromIndexStream(entry)) {
        // A block whose CRC fits but whose entry does not read is as good as damaged.
        aCrcError = true;
        continue;
      }
      if (aBlock)
        *aBlock = block;
      return true;
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tUserFileListV61.ReadNextIndexUser"), e);
    return false;
  }
}

bool tUserFileListV61::WriteIndexUser(QIODevice& aStream, const QByteArray& aEntry, bool aDelete)
{
  // The data must fit the 504 bytes between the 4-byte head and the CRC, because an entry never
  // spans blocks.
  if (aEntry.size() > cUserIndexEntryMax) {
    OSShowMessage(tOSMessageType::omtAlert, 1, QStringLiteral("tUserFileListV61.WriteIndexUser: Unable to save user"),
                  QStringLiteral("Size of name or username is too big"));
    return false;
  }
  QByteArray block(cUserIndexBlockSize, '\0');
  auto* bytes = reinterpret_cast<uchar*>(block.data());
  // Count 1 marks a used block and 0 a freed one. A freed block still carries the entry and a
  // valid CRC, and the block index is always 0.
  qToLittleEndian<uint16_t>(aDelete ? 0 : 1, bytes);
  qToLittleEndian<uint16_t>(0, bytes + 2);
  std::copy(aEntry.begin(), aEntry.end(), block.begin() + 4);
  qToLittleEndian<uint32_t>(Crc32(bytes, 508), bytes + 508);
  return aStream.write(block) == cUserIndexBlockSize;
}

bool tUserFileListV61::SaveUserToIndexFile(tUserInfo& aUser, bool aMirror, bool aDelete)
{
  // Scans the chosen file for a block with the user's id; on a match it seeks back one block so
  // the write replaces that block in place.
  const QString path = aMirror ? fMirrorFilename : fFilename;
  auto file = tSharedFiles::OpenForWrite(
      path, SaveUserMessage(QStringLiteral("[tUserFileListV61.SaveUserToIndexFile]"), aUser.FirstLastName()), false);
  if (!file)
    return false;
  bool found = false;
  {
    tUserFileRead probe;
    bool crcError = false;
    while (ReadNextIndexUser(*file, probe, crcError)) {
      if (probe.UserID() == aUser.UserID()) {
        found = true;
        file->seek(file->pos() - cUserIndexBlockSize);
        break;
      }
      probe.ClearIndexDataChanged();
    }
  }
  if (!found) {
    // Freeing an entry that is not in the file writes nothing: a miss in the index answers false
    // with a warning, and a miss in the mirror answers true.
    if (aDelete) {
      if (!aMirror)
        kvWarnInternal(QStringLiteral(
            "tUserFileListV61.SaveUserToIndexFile: Deleting users, but user was not found in Index file"));
      file->Discard();
      return aMirror;
    }
    // New entries go after the last whole block: a cut-short tail would leave the new block and
    // every later one out of step with the readers.
    const qint64 whole = file->size() / cUserIndexBlockSize * cUserIndexBlockSize;
    if (whole != file->size())
      kvWarnInternal(OSFormat(QStringLiteral("tUserFileListV61.SaveUserToIndexFile: %d bytes after the last whole "
                                             "block of %s dropped"),
                              {int64_t(file->size() - whole), path}));
    file->seek(whole);
  }
  QBuffer entry;
  entry.open(QIODevice::WriteOnly);
  // SaveToIndexStream clears the changed flag, so each failure sets it back and a later SaveUser
  // tries the entry again.
  aUser.SaveToIndexStream(entry);
  if (!WriteIndexUser(*file, entry.data(), aDelete)) {
    aUser.SetIndexDataChanged(true);
    file->Discard();
    return false;
  }
  if (!file->Commit()) {
    aUser.SetIndexDataChanged(true);
    return false;
  }
  return true;
}

bool tUserFileListV61::SaveUser(tUserInfo& aUser)
{
  // A negative id means a new user: it gets the next id and is marked changed, so its entry is
  // written. An id of 0 is refused.
  if (aUser.UserID() < 0) {
    aUser.SetUserID(gFileCommonV7.GetNextID(2));
    aUser.SetIndexDataChanged(true);
  }
  if (aUser.UserID() < 1)
    return false;
  if (aUser.IndexDataChanged()) {
    // A failed index write stops before the mirror and the user file are written.
    if (!SaveUserToIndexFile(aUser, false, false))
      return false;
    // The mirror gets the same entry; a failure there leaves the entry marked for the next save.
    aUser.SetIndexDataChanged(true);
    if (!SaveUserToIndexFile(aUser, true, false))
      return false;
  }
  // The user file is written on every save, even when the index entry was already up to date.
  return SaveUserMainFile(aUser, QString());
}

bool tUserFileListV61::DeleteUser(tUserInfo* aUser)
{
  if (!aUser)
    return false;
  const int32_t id = aUser->UserID();
  if (id < 1)
    return false;

  // 1. Move the user file and the result files aside, so that they can be put back.
  std::vector<std::pair<QString, QString>> moved;
  // Renames back in reverse order of the moves.
  auto putBack = [&moved]() {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
      QFile::rename(it->second, it->first);
  };
  QStringList files{GetUserFilename(*aUser)};
  // The second results file has the same name with its last four characters replaced, so a name
  // ending ".abc" gives ".da8".
  const QString results = gPath.GetResultsFile(id);
  if (!results.isEmpty()) {
    files << results;
    QString twin = results;
    twin.replace(twin.size() - 4, 4, QStringLiteral(".da8"));
    files << twin;
  }
  for (const QString& file : files) {
    // Files that do not exist are skipped, so a user whose files are already gone can still be
    // deleted.
    if (!QFileInfo::exists(file))
      continue;
    const QString aside = AsideName(file);
    if (!QFile::rename(file, aside)) {
      putBack();
      OSShowMessage(tOSMessageType::omtAlert, 1,
                    OSFormat(QStringLiteral("tUserFileListV61.DeleteUser: %s could not be deleted."), {file}),
                    QString());
      return false;
    }
    moved.emplace_back(file, aside);
  }

  // 2. Free the index entries: the index, then the mirror.
  if (!SaveUserToIndexFile(*aUser, false, true)) {
    putBack();
    return false;
  }
  // When the mirror fails, the user's entry is written back to the index as used. A freed block is
  // skipped by ReadNextIndexUser, so the restored entry is appended after the last whole block
  // rather than reusing its old place. The result of this write is not checked.
  if (!SaveUserToIndexFile(*aUser, true, true)) {
    aUser->SetIndexDataChanged(true);
    SaveUserToIndexFile(*aUser, false, false);
    putBack();
    return false;
  }

  // 3. The settings record; its failure puts the entries and files back.
  tUserSettings settings;
  // Restores both entries (again appended, as above) and the moved files before answering false.
  if (!settings.DeleteSettings(id)) {
    aUser->SetIndexDataChanged(true);
    SaveUserToIndexFile(*aUser, false, false);
    aUser->SetIndexDataChanged(true);
    SaveUserToIndexFile(*aUser, true, false);
    putBack();
    return false;
  }

  // 4. The user is gone: remove what was moved aside and the list entry.
  for (const auto& [file, aside] : moved)
    if (!QFile::remove(aside))
      kvWarnInternal(QStringLiteral("tUserFileListV61.DeleteUser: could not remove ") + aside);
  // An owning list frees aUser here, so the caller must not use the pointer afterwards.
  const int index = IndexOf(aUser);
  if (index >= 0)
    Delete(index);
  return true;
}

tUserInfo* tUserFileListV61::SearchFile(const QString& aFile, const QString& aCloudAccount, const QString& aUsername,
                                        tUserInfo* aUser, bool& aFound)
{
  // aFound reports a match even when its entry then fails to load, so SearchLoadIndexUser does not
  // fall back to the mirror in that case.
  aFound = false;
  auto file = tSharedFiles::OpenForRead(aFile, false);
  if (!file)
    return nullptr;
  if (file->size() > cMaxIndexBytes) {
    kvWarnInternal(QStringLiteral("tUserFileListV61.SearchLoadIndexUser: index file too large: ") + aFile);
    return nullptr;
  }
  tUserFileRead probe;
  bool crcError = false;
  QByteArray block;
  while (ReadNextIndexUser(*file, probe, crcError, &block)) {
    // aUsername and aCloudAccount arrive lower-cased from SearchLoadIndexUser; only the stored
    // names are lower-cased here.
    const bool match = aCloudAccount.isEmpty() ? probe.LocalUsername().toLower() == aUsername
                                               : probe.CloudUsername().toLower() == aUsername &&
                                                     probe.CloudAccountname().toLower() == aCloudAccount;
    probe.ClearIndexDataChanged();
    if (!match)
      continue;
    aFound = true;
    // The entry is read again from the raw block into the result, because the probe is a
    // temporary. A profile created here is freed when that load fails and is handed to the caller
    // by release() when it succeeds.
    std::unique_ptr<tUserInfo> created;
    tUserInfo* result = aUser;
    if (!result) {
      created = std::make_unique<tUserInfo>();
      result = created.get();
    }
    QByteArray data = block.mid(4, cUserIndexEntryMax);
    QBuffer entry(&data);
    entry.open(QIODevice::ReadOnly);
    result->SetIndexDataChanged(false);
    if (!result->LoadFromIndexStream(entry))
      return nullptr;
    result->SetOwnerList(this);
    created.release();
    return result;
  }
  return nullptr;
}

tUserInfo* tUserFileListV61::SearchLoadIndexUser(const QString& aCloudAccount, const QString& aUsername,
                                                 tUserInfo* aUser)
{
  if (aUsername.isEmpty())
    return nullptr;
  try {
    const QString account = aCloudAccount.toLower();
    const QString name = aUsername.toLower();
    bool found = false;
    tUserInfo* result = SearchFile(fFilename, account, name, aUser, found);
    if (found)
      return result;
    result = SearchFile(fMirrorFilename, account, name, aUser, found);
    // Writing the entry back clears the changed flag through SaveToIndexStream, so the flag the
    // mirror's entry had is restored afterwards.
    if (result) {
      // The index lost this entry (a damaged or missing block): write it back.
      const bool changed = result->IndexDataChanged();
      SaveUserToIndexFile(*result, false, false);
      result->SetIndexDataChanged(changed);
    }
    return result;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tUserFileListV61.SearchLoadIndexUser"), e);
    return nullptr;
  }
}

int32_t tUserFileListV61::HighestIndexedUserID()
{
  int32_t highest = 0;
  // Files that cannot be opened or exceed cMaxIndexBytes are skipped, and so are free or damaged
  // blocks, so their ids do not count toward the highest.
  for (const QString& path : {fFilename, fMirrorFilename}) {
    auto file = tSharedFiles::OpenForRead(path, false);
    if (!file || file->size() > cMaxIndexBytes)
      continue;
    tUserFileRead probe;
    bool crcError = false;
    while (ReadNextIndexUser(*file, probe, crcError)) {
      highest = std::max(highest, probe.UserID());
      probe.ClearIndexDataChanged();
    }
  }
  return highest;
}
