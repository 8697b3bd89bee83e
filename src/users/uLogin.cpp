/*
 * Keeps the installation's user list together with the logged-in user and handles logging in. The
 * constructor installs two hooks that capture the list (cloud mode for user profiles, highest
 * indexed user id for the common data), and the destructor clears them. LogUserIn looks the name
 * up in the user index, creates a local user on a first login, compares passwords against the
 * stored copy, and makes the user a list item. SetLoginUser then creates the results list that
 * belongs to that login user. A login user that is not a list item is owned here and is deleted
 * when it is replaced or when the list is destroyed.
 */
#include "users/uLogin.h"

#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "users/uFileCommon.h"

// When this is set, SystemUserName calls it instead of asking the operating system.
std::function<QString(bool aFullName)> tMainUserFileList::fOSUserNameProvider;

namespace {

QString SystemUserName(bool aFullName)
{
  if (tMainUserFileList::fOSUserNameProvider)
    return tMainUserFileList::fOSUserNameProvider(aFullName);
  return OSGetUserName(aFullName);
}

}  // namespace

std::unique_ptr<tMainUserFileList> gLocalUsers;

tMainUserFileList::tMainUserFileList(tScoreLibraryBase* aScoreLibrary, const QString& aUserIndexFile,
                                     const QString& aUserIndexMirrorFile, const QString& aUserFolder)
    : tUserFileListV61(aScoreLibrary, aUserIndexFile, aUserIndexMirrorFile, aUserFolder)
{
  // Both lambdas capture this, which is why the destructor resets them before the list goes away.
  SetMainUserListCloudModeProvider([this]() { return CloudMode(); });
  tFileCommonV7::fHighestIndexedUserID = [this]() { return HighestIndexedUserID(); };
}

tMainUserFileList::~tMainUserFileList()
{
  SetMainUserListCloudModeProvider(nullptr);
  tFileCommonV7::fHighestIndexedUserID = nullptr;
  gResultsLoginUser.reset();
  if (fLoginUser && IndexOf(fLoginUser) < 0)
    delete fLoginUser;
  fLoginUser = nullptr;
}

bool tMainUserFileList::CloudMode() const
{
  // fForceCloudMode is only set by SaveNewCloudLoginUser, so it gives the answer before anyone has
  // logged in.
  if (!fLoginUser)
    return fForceCloudMode;
  const tUserAuthentication auth = fLoginUser->UserAuthentication();
  return fLoginUser->HasOption(tUserOption::uoIsCloudUser) || auth == tUserAuthentication::uaCloudOnline ||
         auth == tUserAuthentication::uaCloudOffline;
}

bool tMainUserFileList::IsUserTeacher() const
{
  // A user counts as a teacher only in cloud mode; the same access value outside cloud mode gives
  // false.
  return CloudMode() && fLoginUser && fLoginUser->CloudAccess() == tUserAccess::xsTeacher;
}

void tMainUserFileList::SetLoginUser(tLoginUser* aValue)
{
  // A previous login user that is no item of the list has no other owner.
  if (fLoginUser && fLoginUser != aValue && IndexOf(fLoginUser) < 0)
    delete fLoginUser;
  fLoginUser = aValue;
  gResultsLoginUser.reset();
  if (aValue)
    gResultsLoginUser = std::make_unique<tResultsLoginUser>(aValue->UserID());
}

void tMainUserFileList::PerformLocalAutoLogin()
{
  // An empty account name with aCheckPassword false logs in, or creates, the local user named
  // after the system logon name without any password.
  LogUserIn(QString(), SystemUserName(false), QString(), false);
  gPath.SetCloudAccountLoggedIn(false, QString(), gPath.CloudApiVersion());
}

bool tMainUserFileList::LogUserIn(const QString& aAccountName, const QString& aUsername, const QString& aPassword,
                                  bool aCheckPassword)
{
  // An empty name logs out the current user as well as failing.
  if (aUsername.isEmpty()) {
    SetLoginUser(nullptr);
    return false;
  }
  // The unique_ptr frees the candidate on each early return; it is released only when it goes into
  // the list.
  auto user = std::make_unique<tLoginUser>(false, ScoreLibrary());
  const bool found = SearchLoadIndexUser(aAccountName, aUsername, user.get()) != nullptr;

  if (!found) {
    // Only local users are created on demand; an online user who has no stored copy is refused.
    if (!aAccountName.isEmpty()) {
      SetLoginUser(nullptr);
      return false;
    }
    // A local user logging in for the first time.
    user->SetLocalAccess(tUserAccess::xsProUser);
    // Example: logon name "Anna" with an empty or blank full name gives the display name "Anna"
    // and the stored username "anna".
    const QString fullName = SystemUserName(true).trimmed();
    user->SetFirstLastName(fullName.isEmpty() ? aUsername : fullName);
    user->SetLocalUsername(aUsername.toLower());
    user->SetFullyLoaded(true);
    user->SetIndexDataChanged(true);
    tLoginUser* created = user.release();
    Add(created);
    // If the first save fails, the new user is taken out of the list again and nobody is logged
    // in.
    if (!created->SaveToFile()) {
      Delete(IndexOf(created));
      SetLoginUser(nullptr);
      return false;
    }
    SetLoginUser(created);
    created->SetUserAuthentication(tUserAuthentication::uaLocal);
    return true;
  }

  bool accepted = true;
  if (aCheckPassword) {
    // Reloads from the user's file so the comparison uses the stored passwords.
    user->ReLoadFromFile();
    if (!aAccountName.isEmpty()) {
      // A stored online password that is empty: the user has never logged in online here, so
      // there is nothing to check an offline login against.
      const QString stored = user->CloudPassword();
      accepted = !stored.isEmpty() && aPassword == stored;
    } else {
      accepted = aPassword == user->Password();
    }
  }
  if (!accepted) {
    SetLoginUser(nullptr);
    return false;
  }
  // Removes every list item that has the same user id, walking backwards so deletions do not shift
  // the indices still to visit. fLoginUser is cleared first, because otherwise SetLoginUser would
  // find it gone from the list and delete it a second time.
  for (int i = Count() - 1; i >= 0; --i)
    if (Items(i)->UserID() == user->UserID()) {
      if (Items(i) == fLoginUser)
        fLoginUser = nullptr;
      Delete(i);
    }
  tLoginUser* login = user.release();
  Add(login);
  SetLoginUser(login);
  // Fills in whatever the index search left unloaded.
  if (!login->FullyLoaded())
    login->ReLoadFromFile();
  // Users of an online account logged in here always count as offline cloud logins, whether or not
  // the password was checked.
  login->SetUserAuthentication(aAccountName.isEmpty() ? tUserAuthentication::uaLocal
                                                      : tUserAuthentication::uaCloudOffline);
  return true;
}

bool tMainUserFileList::CheckLogUserIn(const QString& aAccountName, const QString& aUsername, const QString& aPassword)
{
  if (aAccountName.isEmpty() || aUsername.isEmpty() || aPassword.isEmpty())
    return false;
  // Passing nullptr makes the search return an object this code owns; the unique_ptr frees it.
  std::unique_ptr<tUserInfo> user(SearchLoadIndexUser(aAccountName, aUsername, nullptr));
  if (!user)
    return false;
  user->ReLoadFromFile();
  const QString stored = user->CloudPassword();
  return !stored.isEmpty() && aPassword == stored;
}

bool tMainUserFileList::SaveNewCloudLoginUser(tUserInfo& aUser)
{
  // Set before saving and never cleared, so CloudMode stays true while no user is logged in, even
  // if the save fails.
  fForceCloudMode = true;
  return SaveUser(aUser);
}
