// The hooks through which the exercises reach the kernel and the logged-in user.

#include "exercises/kvExcTestEnv.h"

#include <gtest/gtest.h>

namespace {

using namespace kvExcTest;

TEST(tExcHooksTest, InstalledHooksAnswerAndTheDefaultUserFollowsTheProcessSettings)
{
  tTestLoginUser user;
  iExcLoginUser* saved = SetExcLoginUser(&user);
  EXPECT_EQ(&ExcLoginUser(), &user);
  EXPECT_EQ(SetExcLoginUser(saved), &user);

  // Without a login user: the process-wide settings once they exist, else built-in defaults.
  iExcLoginUser* none = SetExcLoginUser(nullptr);
  std::unique_ptr<tUserSettings> savedSettings = std::move(gUserSettings);
  tUserSettings& builtIn = ExcLoginUser().Settings();
  gUserSettings = std::make_unique<tUserSettings>();
  EXPECT_EQ(&ExcLoginUser().Settings(), gUserSettings.get());
  gUserSettings.reset();
  EXPECT_EQ(&ExcLoginUser().Settings(), &builtIn);
  gUserSettings = std::move(savedSettings);
  SetExcLoginUser(none);

  tFakeKernel kernel;
  iExcKernel* savedKernel = SetExcKernel(&kernel);
  EXPECT_EQ(ExcKernel(), &kernel);
  EXPECT_EQ(SetExcKernel(savedKernel), &kernel);
}

}  // namespace
