#pragma once
// A user profile: ids, names, passwords, options, voice range, course states and preferences of
// one person (tBaseUser), and the online account it belongs to (tCloudUser). The user XML reader
// and writer (tXMLuser) and the full profile (tUserInfo) build on these.
//
// Passwords are held in their stored form (users/uUserPassword.h) and written to files only
// inside an encrypted container.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote.h"
#include "users/uClasses.h"
#include "users/uCourseMode.h"
#include "users/uUserPreferences.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class tCustomExSetupPresets;

enum class tUserAccess : uint8_t { xsGuest, xsStudent, xsTeacher, xsAdministrator, xsNotLocked, xsProUser };
KV_ENUM_LAST(tUserAccess, xsProUser)

enum class tUserOption : uint8_t { uoIsCloudUser, uoAutoCheckForUpdates, uoAutoDownloadUpdates };
KV_ENUM_LAST(tUserOption, uoAutoDownloadUpdates)
// One bit per option (bit n = ordinal n), one byte as stored.
using tUserOptions = uint8_t;

enum class tLastNotifiedUpdateOption : uint8_t { lnuoNone, lnuoRemindMeLater, lnuoSkipThisVersion };
KV_ENUM_LAST(tLastNotifiedUpdateOption, lnuoSkipThisVersion)

// Whether the main user list is in cloud mode (online accounts). The main user list installs it
// when it is created; until then the answer is false.
void SetMainUserListCloudModeProvider(std::function<bool()> aProvider);
bool MainUserListCloudMode();

class tBaseUser
{
public:
  tBaseUser();
  virtual ~tBaseUser();
  tBaseUser(const tBaseUser&) = delete;
  tBaseUser& operator=(const tBaseUser&) = delete;

  // Options, voice range, custom range and clef to their defaults; names, ids and passwords stay.
  void ResetToDefault();

  int32_t UserID() const { return fUserID; }
  void SetUserID(int32_t aNewUserID) { fUserID = aNewUserID; }
  // "first last" (the space always there). Writing trims the text and splits it at its first
  // space.
  QString FirstLastName() const;
  void SetFirstLastName(const QString& aValue);
  QString LastFirstName() const;
  const QString& Firstname() const { return fFirstname; }
  void SetFirstname(const QString& aValue);
  const QString& Lastname() const { return fLastname; }
  void SetLastname(const QString& aValue);
  const QString& Email() const { return fEmail; }
  void SetEmail(const QString& aValue) { fEmail = aValue; }
  const QString& LocalUsername() const { return fLocalUsername; }
  void SetLocalUsername(const QString& aValue);
  tUserAccess LocalAccess() const { return fLocalAccess; }
  void SetLocalAccess(tUserAccess aValue);
  QString Password() const;
  void SetPassword(const QString& aValue);
  const QByteArray& StoredPassword() const { return fPassword; }

  // Only options 0 to 7 exist in the stored byte; others test false and set nothing.
  bool HasOption(tUserOption aOption) const;
  void SetOption(tUserOption aUserOption, bool aNewValue);
  tUserOptions Options() const { return fOptions; }

  tToneRangeOption VoiceRange() const { return fVoiceRange; }
  void SetVoiceRange(tToneRangeOption aValue) { fVoiceRange = aValue; }
  tPitchRangeFileV6 CustomRange() const { return fCustomRange; }
  void SetCustomRange(tPitchRangeFileV6 aValue) { fCustomRange = aValue; }
  int8_t CustomRangeLo() const { return fCustomRange.Lo; }
  void SetCustomRangeLo(int8_t aValue) { fCustomRange.Lo = aValue; }
  int8_t CustomRangeHi() const { return fCustomRange.Hi; }
  void SetCustomRangeHi(int8_t aValue) { fCustomRange.Hi = aValue; }
  tCleffSettingV6 CustomClef() const { return fCustomClef; }
  void SetCustomClef(tCleffSettingV6 aValue) { fCustomClef = aValue; }

  tCourseMode& CourseMode() const { return *fCourseMode; }
  tUserPreferences& Preferences() const { return *fPreferences; }
  // The logged-in user's presets; nullptr for every other user.
  virtual tCustomExSetupPresets* CustomExPresets() const { return nullptr; }
  const QString& CustomExSetupBase64() const { return fCustomExSetupBase64; }
  void SetCustomExSetupBase64(const QString& aValue) { fCustomExSetupBase64 = aValue; }

  // The update check's bookkeeping, by build-id key.
  int32_t GetLastNotifiedUpdateBuild(const QString& aBuildIDStr) const;
  void SetLastNotifiedUpdateBuild(const QString& aBuildIDStr, int32_t aValue);
  double GetLastNotifiedUpdateTime(const QString& aBuildIDStr) const;
  void SetLastNotifiedUpdateTime(const QString& aBuildIDStr, double aValue);
  tLastNotifiedUpdateOption GetLastNotifiedUpdateOption(const QString& aBuildIDStr) const;
  void SetLastNotifiedUpdateOption(const QString& aBuildIDStr, tLastNotifiedUpdateOption aValue);

  bool FirstRunAfterUpgrade() const { return fFirstRunAfterUpgrade; }
  void SetFirstRunAfterUpgrade(bool aValue) { fFirstRunAfterUpgrade = aValue; }
  const QString& LastAvailableCoursesInLanguage() const { return fLastAvailableCoursesInLanguage; }
  void SetLastAvailableCoursesInLanguage(const QString& aValue) { fLastAvailableCoursesInLanguage = aValue; }
  void SetIndexDataChanged(bool aValue) { fIndexDataChanged = aValue; }

protected:
  int32_t fUserID = -1;
  tUserAccess fLocalAccess = tUserAccess::xsStudent;
  QString fLocalUsername;
  QByteArray fPassword;
  QString fFirstname;
  QString fLastname;
  QString fEmail;
  std::unique_ptr<tCourseMode> fCourseMode;
  tUserOptions fOptions = 0;
  tToneRangeOption fVoiceRange = tToneRangeOption::trMezzoSoprano;
  tPitchRangeFileV6 fCustomRange;
  tCleffSettingV6 fCustomClef = tCleffSettingV6::csAutoGF;
  std::unique_ptr<tUserPreferences> fPreferences;
  QString fCustomExSetupBase64;
  QString fLastNotifiedUpdateBuilds;
  QString fLastNotifiedUpdateTimes;
  QString fLastNotifiedUpdateOptions;
  bool fFirstRunAfterUpgrade = true;
  QString fLastAvailableCoursesInLanguage;
  bool fIndexDataChanged = false;
};

class tCloudUser : public tBaseUser
{
public:
  tCloudUser();

  // ---- Virtual operations ----
  virtual void SetCloudUsername(const QString& aValue);
  virtual double GetCloudLastSyncLocaltime();
  virtual bool SaveToFile() = 0;

  const QString& CloudAccountname() const { return fCloudAccountname; }
  void SetCloudAccountname(const QString& aValue);
  const QString& CloudUsername() const { return fCloudUsername; }
  QString CloudPassword() const;
  void SetCloudPassword(const QString& aValue);
  tUserAccess CloudAccess() const { return fCloudAccess; }
  void SetCloudAccess(tUserAccess aValue);
  // The online access while the main user list is in cloud mode, else the local one.
  tUserAccess Access() const;
  tEnrolledClasses& Classes() const { return *fClasses; }
  double CloudLastSyncLocaltime() { return GetCloudLastSyncLocaltime(); }
  void SetCloudLastSyncLocaltime(double aValue) { fCloudLastSyncLocaltime = aValue; }
  int64_t CloudLastSyncServertime() const { return fCloudLastSyncServertime; }
  void SetCloudLastSyncServertime(int64_t aValue) { fCloudLastSyncServertime = aValue; }
  int64_t CloudProfileLastModified() const { return fCloudProfileLastModified; }
  void SetCloudProfileLastModified(int64_t aValue) { fCloudProfileLastModified = aValue; }
  double CloudLastUserSyncLocaltime() const { return fCloudLastUserSyncLocaltime; }
  void SetCloudLastUserSyncLocaltime(double aValue) { fCloudLastUserSyncLocaltime = aValue; }
  tCloudApiVersion CloudApiVersion() const { return fCloudApiVersion; }
  // fIndexDataChanged or the enrolled classes' changed flag.
  bool IndexDataChanged() const;

  // cavApi11 and cavApi12 as they are; any other version becomes the profile's own (reported).
  tCloudApiVersion GetCloudApiVersionCheck(tCloudApiVersion aCloudApiVersion, const QString& aCaller) const;
  // Brings the personal and class course states in line with the assignments and classes (cloud
  // mode only); saves the user when anything changed or aSaveAlways. True when anything changed.
  bool UpdateAssignments(bool aSaveAlways);
  // Whether results newer than the last synchronisation are waiting to be submitted.
  bool IsCloudUserResultsChanged(tCloudApiVersion aCloudApiVersion, bool aCheckChanged, const QString& aCaller);

protected:
  QString fCloudAccountname;
  QString fCloudUsername;
  QByteArray fCloudPassword;
  double fCloudLastSyncLocaltime = -1.0;
  int64_t fCloudLastSyncServertime = -1;
  std::unique_ptr<tEnrolledClasses> fClasses;
  int64_t fCloudProfileLastModified = -1;
  tUserAccess fCloudAccess = tUserAccess::xsStudent;
  std::array<QString, 3> fCloudUserDataChangedValues;
  double fCloudLastUserSyncLocaltime = -1.0;
  tCloudApiVersion fCloudApiVersion = tCloudApiVersion::cavNotSet;
};

// The 17 characters a user name must not hold.
bool ValidateUsernameChars(const QString& aUserName);
