#pragma once
// The full user profile: a user with its place in a user list (which reads and saves its file)
// and, once the organised results tree is in, its organised results.

#include "users/uResultsReport.h"
#include "users/uResultsTree.h"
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
  // The organised results tree: built (BuildOrganizedResults) when forced or when there is none.
  tOrganizedResults* GetOrganizedResults(bool aForceRebuild);
  void ClearOrganizedResults();
  // The base build: stamps the time of the build and empties the tree (made with the customised
  // results permission on first use). The login user and the cached students fill it.
  virtual void BuildOrganizedResults();
  double LastBuildOrganizedResults() const { return fLastBuildOrganizedResults; }
  tResultViewPermission CustomizedResultsPermit() const { return fCustomizedResultsPermit; }

  // The node of the organised results the user has selected; nullptr when none.
  virtual tResultSumBase* GetSelectedResult() { return fSelectedRootItem; }
  void SetSelectedRootItem(tResultSumBase* aValue) { fSelectedRootItem = aValue; }
  // The text fields and percent bars of the selected node.
  void GetSelectedResultValues(tUserTextFields& aTextValues, tUserProcentBars& aPercentValues);

protected:
  std::unique_ptr<tOrganizedResults> fOrganizedResults;
  double fLastBuildOrganizedResults = -1.0;
  tResultViewPermission fCustomizedResultsPermit = tResultViewPermission::rvpNotSet;
  tResultSumBase* fSelectedRootItem = nullptr;  // not owned

private:
  tUserOwnerList* fOwnerList = nullptr;
};

// What the results report reads of a user profile (the profile itself is not changed).
class tUserInfoReportUser final : public iReportUser
{
public:
  explicit tUserInfoReportUser(tUserInfo& aUser) : fUser(aUser) {}
  QString FirstLastName() const override { return fUser.FirstLastName(); }
  QString CloudUsername() const override { return fUser.CloudUsername(); }
  tResultSumBase* GetSelectedResult() override { return fUser.GetSelectedResult(); }
  tOrganizedResults* GetOrganizedResults(bool aForceRebuild) override
  {
    return fUser.GetOrganizedResults(aForceRebuild);
  }

private:
  tUserInfo& fUser;
};
