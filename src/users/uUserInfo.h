#pragma once
// The full user profile: a user with its place in a user list (which reads and saves its file)
// and, once the organised results tree is in, its organised results.

#include "users/uUserXML.h"

#include <QString>

#include <cstdint>

class QIODevice;
class tResultMemoryList;
class tResultSumBase;
class tUserInfo;

// The user list a profile belongs to (the user index and its lists implement it).
class tUserOwnerList
{
public:
  virtual ~tUserOwnerList() = default;
  // Reads the user's own file into aUser.
  virtual bool ReadUserFile(tUserInfo& aUser) = 0;
  // Writes the user's index entry and file.
  virtual bool SaveUser(tUserInfo& aUser) = 0;
  // Writes the user file to aDestFile (the default path when empty).
  virtual bool SaveUserMainFile(tUserInfo& aUser, const QString& aDestFile) = 0;
};

class tUserInfo : public tXMLuser
{
public:
  // Id -1, not fully loaded.
  tUserInfo() = default;
  explicit tUserInfo(int32_t aUserID);
  // Id -1 and the given fully-loaded flag.
  static std::unique_ptr<tUserInfo> CreateLoaded(bool aFullyLoaded);

  tUserOwnerList* OwnerList() const { return fOwnerList; }
  void SetOwnerList(tUserOwnerList* aOwnerList) { fOwnerList = aOwnerList; }

  bool ReLoadFromFile();
  // A user that is not fully loaded is never saved (an alert says so).
  bool SaveToFile() override;
  bool ExportToFile(tCloudApiVersion aCloudApiVersion, const QString& aFilepath);
  // Loads a user known only from its index entry before answering.
  double GetCloudLastSyncLocaltime() override;

  // Copies a whole profile through the user XML (local form, all sections) and the enrolled
  // classes.
  void Assign(tUserInfo& aUser);
  // Options, voice range, custom range and clef, visible courses and preferences.
  void AssignSettings(const tUserInfo& aUser);
  bool IsSettingsChanged(const tUserInfo& aUser) const;

  // The user's entry of the user index (users/uUserLists.cpp): writes the entry and returns the
  // bytes written (clears the index-data changed flag); reads one, false when the entry's bytes
  // run out or a code is out of range (the profile is then unchanged).
  int SaveToIndexStream(QIODevice& aStream);
  bool LoadFromIndexStream(QIODevice& aStream);
  void DeCompressUserfile(const QString& /*aFilename*/) {}

  // The user's results as a list; this profile has none (reported), cached students have.
  virtual tResultMemoryList* GetResultList();
  // The node of the organised results the user has selected; nullptr when none.
  virtual tResultSumBase* GetSelectedResult() { return fSelectedRootItem; }
  void SetSelectedRootItem(tResultSumBase* aValue) { fSelectedRootItem = aValue; }

private:
  tUserOwnerList* fOwnerList = nullptr;
  tResultSumBase* fSelectedRootItem = nullptr;  // not owned
};
