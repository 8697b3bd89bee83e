#pragma once
// The user XML: one vocabulary for a user profile in the user's own file (local form, in the
// encrypted container, apiversion "1.2"), in the cached copies of online students (the same
// local form) and in the records exchanged with the online teacher service (cloud form, plain,
// with an optional timestamp line before the user element). The reader accepts the elements in
// any order and keeps preference entries it does not know, so that they are written back as
// they were.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "foundation/uXmlDef.h"
#include "users/uUserProfile.h"

#include <QDomElement>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QIODevice;

enum class tUserXMLSection : uint8_t {
  uxEmail,
  uxTimestamp,
  uxClasses,
  uxClassData,
  uxTeacherData,
  uxAssignments,
  uxAssignmentstates,
  uxUserData
};
KV_ENUM_LAST(tUserXMLSection, uxUserData)
using tUserXMLSections = tSet<tUserXMLSection>;

enum class tUserProfileState : uint8_t { upsActive, upsInactive };
KV_ENUM_LAST(tUserProfileState, upsInactive)

struct tXmlNameValuePair
{
  QString Name;
  QString Value;
};
using tXmlNameValuePairList = std::vector<tXmlNameValuePair>;

// Name tables of the vocabulary.
extern const tEnumArray<tToneRangeOption, const char*> cVoiceRangeXmlNames;
extern const tEnumArray<tUserOption, const char*> cUserOptionXmlNames;

class tXMLuser : public tCloudUser
{
public:
  tXMLuser() = default;

  // The login user answers true; assignments, class data and the preferences are read only into
  // the login user.
  virtual bool IsLoginUser() const { return false; }
  // Restores an instrument voice range from the custom range and fills the visible courses not
  // yet set for the preferences' language.
  virtual void AfterLoad();

  bool FullyLoaded() const { return fFullyLoaded; }
  void SetFullyLoaded(bool aValue) { fFullyLoaded = aValue; }

  // Writes the user. The document is built completely before anything reaches aStream: a
  // failure is reported and answered false with nothing written. The local form holds the
  // passwords, so it is never written as plain text into a file.
  bool SaveToXMLStream(tCloudApiVersion aCloudApiVersion, tUserXMLSections aSections, bool aAllowOverride,
                       tXMLMode aXMLMode, QIODevice& aStream, bool aEncrypted);
  // Reads a user from the stream's start (cavDetect: the local document's "apiversion" decides).
  // False, with the profile unchanged and not counted as fully loaded, when the document cannot
  // be read.
  bool LoadFromXMLStream(tCloudApiVersion aCloudApiVersion, tXMLMode aXMLMode, QIODevice& aStream, bool aEncrypted);
  void ReadXMLUserNodes(tCloudApiVersion aCloudApiVersion, const QDomElement& aUserNode, tXMLMode aXMLMode);
  static tUserProfileState GetUserState(const QDomElement& aUserNode, QString& aUsername, int64_t& aLastModified);

  // The user's own file (local form, encrypted), written through a temporary file that replaces
  // the old one only when everything was written.
  bool SaveUserFile(const QString& aFileName, tUserXMLSections aSections);
  // Reads the user's own file. A file that cannot be read is kept aside as "<file>.damaged"
  // ("…damaged2", …) and reported; the user then counts as loaded with default values, which can
  // be saved without touching the damaged data. When it cannot be kept aside, the user stays
  // not fully loaded and is never saved over it.
  bool LoadUserFile(const QString& aFileName);
  // Where the last unreadable user file was kept (empty when none).
  const QString& DamagedFileKeptAs() const { return fDamagedFileKeptAs; }

  tXmlNameValuePairList GetUserPrefsList(tCloudApiVersion aCloudApiVersion, tXMLMode aXMLMode, bool aAsXmlState);
  std::array<QString, 3> GetCloudUserDataChangedValues(tCloudApiVersion aCloudApiVersion);
  bool IsCloudUserDataChanged(tCloudApiVersion aCloudApiVersion, bool aOnExit, bool aCheckChanged, bool aReset,
                              const QString& aCaller);
  void ResetCloudUserDataChanged(tCloudApiVersion aCloudApiVersion);
  bool IsEqualCloudUserDataChangedValues(const std::array<QString, 3>& aValues) const;

  const QStringList& XMLuserPrefNames() const { return fXMLuserPrefName; }
  const QStringList& XMLuserPrefTexts() const { return fXMLuserPrefText; }

  // Bound of a user document as stored.
  static constexpr int64_t cMaxUserXmlBytes = 4 * 1024 * 1024;

protected:
  bool fFullyLoaded = false;
  QStringList fXMLuserPrefName;
  QStringList fXMLuserPrefText;

private:
  void WriteXMLUserNodes(tCloudApiVersion aVersion, tUserXMLSections aSections, bool aAllowOverride, tXMLMode aXMLMode,
                         QDomElement& aRoot);
  void WriteXMLUserPrefNodes(tCloudApiVersion aVersion, tXMLMode aXMLMode, QDomElement& aRoot);
  void ReadXMLClassDataNodes(tCloudApiVersion aVersion, const QDomElement& aNode, tXMLMode aXMLMode);
  void ReadXMLTeacherPrefNodes(tCloudApiVersion aVersion, const QDomElement& aNode, tXMLMode aXMLMode);
  void ReadXMLUserPrefNodes(tCloudApiVersion aVersion, const QDomElement& aNode, tXMLMode aXMLMode);
  void ProcessXMLUserPrefNode(tCloudApiVersion aVersion, const QString& aName, const QString& aText, tXMLMode aXMLMode);
  tAssignmentIsForMeInfo IsForMeInfo() const;
  QString SaveString(const tCourseState* aState, bool aAsXmlState) const;

  QSet<int> fStatesSetFromCurrentName;
  QString fDamagedFileKeptAs;
};
