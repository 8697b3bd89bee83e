#pragma once
// The installation's list of local users with the logged-in user: logging in (local users by
// name and password, users of an online account from their stored copy), the first local user
// created on first start, cloud mode and teacher mode.

#include "users/uLoginUser.h"
#include "users/uUserLists.h"

#include <QString>

class tScoreLibraryBase;

class tMainUserFileList : public tUserFileListV61
{
public:
  // Installs the cloud-mode answer of the user profiles (SetMainUserListCloudModeProvider).
  tMainUserFileList(tScoreLibraryBase* aScoreLibrary, const QString& aUserIndexFile,
                    const QString& aUserIndexMirrorFile, const QString& aUserFolder);
  ~tMainUserFileList() override;

  // Without a login user the forced mode; with one, whether it is a user of an online account
  // or logged in through one.
  bool CloudMode() const;
  bool IsUserTeacher() const;
  bool TeacherMode() const { return IsUserTeacher(); }

  tLoginUser* LoginUser() const { return fLoginUser; }
  // Stores the login user and makes a new login result list for it (none for nullptr).
  void SetLoginUser(tLoginUser* aValue);

  // Logs in the local user named like the system user (created on first start), then clears the
  // online account of the path record.
  void PerformLocalAutoLogin();
  // aAccountName empty: a local user (created when unknown); else the stored copy of an online
  // user. With aCheckPassword the password must equal the stored one (case-sensitive); a stored
  // online user whose online password is empty has not logged in online yet and is refused.
  bool LogUserIn(const QString& aAccountName, const QString& aUsername, const QString& aPassword, bool aCheckPassword);
  // Checks online credentials against the stored copy without logging in.
  bool CheckLogUserIn(const QString& aAccountName, const QString& aUsername, const QString& aPassword);
  // Saves a new user of an online account (not added to the list); cloud mode is forced from now on.
  bool SaveNewCloudLoginUser(tUserInfo& aUser);

  // The system user's logon and full names (getpwuid of the effective user); tests replace them.
  static std::function<QString(bool aFullName)> fOSUserNameProvider;

private:
  tLoginUser* fLoginUser = nullptr;
};

// The installation's local users (created by the start-up after the forms, freed at shutdown).
extern std::unique_ptr<tMainUserFileList> gLocalUsers;
