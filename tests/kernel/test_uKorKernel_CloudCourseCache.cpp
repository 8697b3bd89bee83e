// The kernel makes the online course cache, which answers the assignments' course look-ups, and
// frees it, taking those look-ups back.

#include "kernel/kvKernelTestEnv.h"

#include "online/uCloudCourseCache.h"
#include "users/uAssignments.h"

namespace {

using tKorKernelCourseCacheTest = kvKernelTest::tKernelTest;

TEST_F(tKorKernelCourseCacheTest, TheKernelMakesTheCourseCacheAndFreesIt)
{
  ASSERT_NE(gCloudCourseCache, nullptr);
  gCloudCourseCache->OnlineList().AddCourse("a.tut", "A", "", 12, 1);
  uint64_t id = 0;
  ASSERT_TRUE(bool(gAssignments.OnGetCourseID));
  EXPECT_TRUE(gAssignments.OnGetCourseID("a.tut", id));
  EXPECT_EQ(id, 12u);

  fKernel.reset();
  EXPECT_EQ(gCloudCourseCache, nullptr);
  EXPECT_FALSE(bool(gAssignments.OnGetCourseID));
  EXPECT_FALSE(bool(gAssignments.OnGetCoursePath));
}

}  // namespace
