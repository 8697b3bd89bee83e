/*
 * Keeps one process-wide kernel pointer and one login-user pointer. Each setter swaps in the new
 * pointer and returns the old one. ExcLoginUser falls back to a built-in default user while none
 * is installed.
 */
#include "exercises/uExcHooks.h"

#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

namespace {

iExcKernel* gKernel = nullptr;
iExcLoginUser* gLoginUser = nullptr;

class tDefaultLoginUser final : public iExcLoginUser
{
public:
  // The process-wide settings object once the kernel has made it.
  tUserSettings& Settings() override { return gUserSettings ? *gUserSettings : fSettings; }
  tUserPreferences& Preferences() override { return fPreferences; }

private:
  tUserSettings fSettings;
  tUserPreferences fPreferences;
};

}  // namespace

iExcKernel* SetExcKernel(iExcKernel* aKernel)
{
  iExcKernel* previous = gKernel;
  gKernel = aKernel;
  return previous;
}

iExcKernel* ExcKernel()
{
  return gKernel;
}

iExcLoginUser* SetExcLoginUser(iExcLoginUser* aLoginUser)
{
  iExcLoginUser* previous = gLoginUser;
  gLoginUser = aLoginUser;
  return previous;
}

iExcLoginUser& ExcLoginUser()
{
  if (gLoginUser)
    return *gLoginUser;
  // Built on the first call that finds no user installed, then kept for the whole process; its own
  // settings are only used while gUserSettings is null.
  static tDefaultLoginUser defaultUser;
  return defaultUser;
}
