// What the home screen shows around the choice: pass states from the results view model's
// organised results, the login status text and picture, the live-information request.
#include "app/kvHomeScreenTestEnv.h"

#include "controls/uVectorSymbols.h"
#include "courses/uCourseIconAssets.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uOSCommon_Streams.h"
#include "online/uCheckForInfo.h"
#include "screens/results/uVMResults.h"
#include "support/kvProgStrLines.h"
#include "users/uResults.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace kvHomeScreenTest;

namespace {

using enum tExerciseID;
using enum tPassState;

class tHomeScreenStatusTest : public tHomeScreenTest
{
protected:
  // Each test gets a fresh results view model; the pass states and result look-ups go through this
  // global, and one test resets it to show what happens without it.
  void SetUp() override
  {
    tHomeScreenTest::SetUp();
    gVMResults = tVMResults::Create();
  }
  void TearDown() override
  {
    // The globals are cleared before the base teardown so that the next test starts with no
    // results view model, no loaded assets and a fresh live-information state.
    gVMResults.reset();
    gAssetContainer.reset();
    gLiveInfo.Init();
    tHomeScreenTest::TearDown();
  }

  // One finished attempt of a lesson of the user's own course, stored in the user's result file:
  // aCorrect of 15 questions right (the file keeps the count of correct answers).
  void SaveResult(int aModule, int aLesson, int aCorrect)
  {
    // The score is a percentage of 15 questions: 13 right gives 86.67, which the tests expect to
    // see as 87, and 14 right gives 93.33, seen as 93.
    const int questions = 15;
    auto result = std::make_unique<tResultInfo>();
    tExerciseType type;
    type.SetFromExerciseID(excIntvalId, tExSourceMaterial::esmNotSet);
    result->SetExerciseType(type);
    result->InitCourseResult(fCourseID, aModule, aLesson, -1, "Progress", "Module", "Lesson");
    result->SetScore(float(aCorrect) * 100.0f / questions);
    result->SetQuestionsAnswered(int16_t(questions));
    result->SetQuestionsInLesson(int16_t(questions));
    result->SetDateTime(46000);
    // With these levels the tests expect 93 % to count as passed and 87 % as only in progress.
    result->SetPassLevels(95, 90);
    result->SetDurationS(60);
    result->SetAnswerDurationS(30);
    result->SetUserID(User().UserID());
    ASSERT_TRUE(gResultsLoginUser->SaveResult(*result));
  }

  // The own course "Progress" (mixed): module 1 with two lessons, module 2 with two, module 3 one
  // instruction lesson.
  void WriteProgressCourse()
  {
    // Each triple gives the activity above the module, the lesson's activity and the lesson count;
    // the trailing true marks the third module's single lesson as an instruction lesson, which has
    // no questions.
    SetOwnCourse(WriteCourse("progress.tut", "Progress",
                             {{excNone, excIntvalId, 2}, {excNone, excIntvalId, 2}, {excNone, excNone, 1, true}}));
    // The list must be refreshed before ItemOf, or the newly written course has no entry to find.
    fModel->RefreshContents(false, false);
    fItem = ItemOf(tCourseType::ctUserAssigned);
    ASSERT_NE(fItem, nullptr);
    // The results are keyed by this course ID, so SaveResult must only run after it is set.
    fCourseID = fItem->CourseHeader()->GetUniqueCourseID();
  }
  // In a mixed course the modules hang below the excNone node, not below an activity.
  const tCourseModule* ModuleOf(int aModule) { return fItem->FullCourse()->GetModuleList(excNone).Items(aModule); }

  // Everything the home screen shows for one lesson or module entry, so that a case can be
  // compared field by field.
  struct tShown
  {
    tPassState State;
    int Score, Completed;
    tVectorSymbolID Symbol;
    uint32_t Color;
    QString Details;
  };
  tShown Shown(int aModule, int aLesson)
  {
    tShown shown{};
    // The course has modules 0 to 2 only; a higher index passes no module rather than asking the
    // module list for an item it lacks.
    shown.State = fModel->GetPassState(fCourseID, aModule < 3 ? ModuleOf(aModule) : nullptr, aModule, aLesson,
                                       shown.Score, shown.Completed);
    shown.Symbol = tVMHomeScreen::GetPassStateSymbol(shown.State);
    shown.Color = tVMHomeScreen::GetPassStateDetailsColor(shown.State);
    // A lesson index of 0 or more asks for lesson details (the score); -1 asks for module details
    // (the completed share).
    shown.Details = tVMHomeScreen::GetPassStateDetails(aLesson >= 0, shown.State, shown.Score, shown.Completed);
    return shown;
  }

  void WriteLiveInfoCache(const QString& aLine)
  {
    // The cache starts with a byte order mark and today's day number, so the request takes it as
    // the day's cache and answers from it without going online.
    const QByteArray text = "\xEF\xBB\xBF" + QByteArray::number(TodayDayNumber()) + ";\r\n" + aLine.toUtf8() + "\r\n";
    QFile file(gPath.LiveInfoFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }
  // The text the request gives at once (from the day's cache); "(none)" when the callback was not
  // called.
  QString RequestedText()
  {
    // The marker tells a callback that was never called apart from one called with an empty text.
    QString text = QStringLiteral("(none)");
    // The lambda writes into a local by reference, so this only works because the request calls
    // back before returning when the cache holds the day's text.
    fModel->RequestInfoText([&](tSender, const QString& aText) { text = aText; }, tLiveInfo::tBehavior::cibNormal);
    return text;
  }

  // Both are filled by WriteProgressCourse or by the test that writes its own course.
  tTrainingModeItem* fItem = nullptr;
  uint64_t fCourseID = 0;
};

// ---- Progress --------------------------------------------------------------------------------

TEST_F(tHomeScreenStatusTest, PassStatesOfLessonsAndModules)
{
  WriteProgressCourse();
  SaveResult(0, 0, 13);  // 87 %: failed, all questions answered
  SaveResult(1, 0, 14);  // 93 %: accepted
  SaveResult(1, 1, 15);  // passed
  // The results must be organised after the saves; results saved later would not be in the pass
  // states.
  fModel->CreateResults();

  // The translated score label that leads each lesson's details line.
  const QString score = gProgStr[4606];
  struct tCase
  {
    const char* Name;
    int Module, Lesson;
    tShown Expected;
  };
  // Module 0 has one lesson failed and one not tried, so 1 of its 2 lessons is answered (50 %) but
  // none passed; module 1 has both passed (100 %); module 2's instruction lesson counts as passed
  // with no score, shown as "-". Lesson 7 and module 5 do not exist and show nothing.
  const tCase cases[] = {
      {"failed lesson", 0, 0, {pstInProgress, 87, -1, tVectorSymbolID::vsArrowRight, 0xFFFFA500u, score + ": 87 %"}},
      {"lesson not tried", 0, 1, {pstNotSet, -1, -1, tVectorSymbolID::vsNone, 0, ""}},
      {"accepted lesson", 1, 0, {pstPassed, 93, -1, tVectorSymbolID::vsCorrect, 0xFF90EE90u, score + ": 93 %"}},
      {"passed without answers", 2, 0, {pstPassed, -1, -1, tVectorSymbolID::vsCorrect, 0xFF90EE90u, score + ": -"}},
      {"module answered, none passed", 0, -1, {pstNotSet, -1, 50, tVectorSymbolID::vsNone, 0, "Completed: 50 %"}},
      {"module all passed", 1, -1, {pstPassed, -1, 100, tVectorSymbolID::vsCorrect, 0xFF90EE90u, "Completed: 100 %"}},
      {"module passed without answers",
       2,
       -1,
       {pstPassed, -1, -1, tVectorSymbolID::vsCorrect, 0xFF90EE90u, gProgStr[6360]}},
      {"no such lesson", 0, 7, {pstNotSet, -1, -1, tVectorSymbolID::vsNone, 0, ""}},
      {"no such module", 5, -1, {pstNotSet, -1, -1, tVectorSymbolID::vsNone, 0, ""}},
  };
  // SCOPED_TRACE puts the case name into every failure message of that pass through the loop.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const tShown shown = Shown(c.Module, c.Lesson);
    EXPECT_EQ(shown.State, c.Expected.State);
    EXPECT_EQ(shown.Score, c.Expected.Score);
    EXPECT_EQ(shown.Completed, c.Expected.Completed);
    EXPECT_EQ(shown.Symbol, c.Expected.Symbol);
    EXPECT_EQ(shown.Color, c.Expected.Color);
    EXPECT_EQ(shown.Details, c.Expected.Details);
  }
}

TEST_F(tHomeScreenStatusTest, ResultsAreLookedUpBelowTheRightNodes)
{
  WriteProgressCourse();
  SaveResult(1, 0, 15);
  fModel->CreateResults();
  tResultSumList* module = nullptr;
  tResultList* lesson = nullptr;
  // The helper packs the activity, module and lesson into one integer, the form GetResults takes.
  tEncodedIDsHelper ids;
  // A mixed course: the module right below the course node.
  ids.SetIDs(Ord(excNone), 1, -1);
  // A lesson of -1 asks for the module node alone, so no lesson list comes back.
  ASSERT_TRUE(fModel->GetResults(int64_t(fCourseID), int(ids.Value()), module, lesson));
  EXPECT_NE(module, nullptr);
  EXPECT_EQ(lesson, nullptr);
  EXPECT_EQ(module->IDvalue(), 1);
  // An activity the course has no node for leaves the look-up at the course node.
  ids.SetIDs(Ord(excMelodyImit), 1, 0);
  // The course has no node for this activity, yet the passed result of module 1, lesson 0 is still
  // found from the course node.
  ASSERT_TRUE(fModel->GetResults(int64_t(fCourseID), int(ids.Value()), module, lesson));
  EXPECT_EQ(module, nullptr);
  ASSERT_NE(lesson, nullptr);
  EXPECT_EQ(lesson->PassStatus(), tPassStatus::pasPassed);
  // No module, another course, no results view model: nothing.
  ids.SetIDs(Ord(excNone), -1, -1);
  // Module -1 fails the look-up and returns false.
  EXPECT_FALSE(fModel->GetResults(int64_t(fCourseID), int(ids.Value()), module, lesson));
  ids.SetIDs(Ord(excNone), 1, -1);
  // An unknown course ID fails as well, and the module output is cleared rather than left from the
  // last call.
  EXPECT_FALSE(fModel->GetResults(int64_t(fCourseID + 1), int(ids.Value()), module, lesson));
  EXPECT_EQ(module, nullptr);
  // With the global results view model gone, every look-up returns false.
  gVMResults.reset();
  EXPECT_FALSE(fModel->GetResults(int64_t(fCourseID), int(ids.Value()), module, lesson));
}

TEST_F(tHomeScreenStatusTest, ACourseByExerciseKeepsItsModulesBelowTheActivity)
{
  // Here the modules hang below the excIntvalId activity node rather than excNone.
  SetOwnCourse(WriteCourse("by.tut", "By exercise", {{excIntvalId, excIntvalId, 2}}));
  fModel->RefreshContents(false, false);
  fItem = ItemOf(tCourseType::ctUserAssigned);
  ASSERT_NE(fItem, nullptr);
  fCourseID = fItem->CourseHeader()->GetUniqueCourseID();
  SaveResult(0, 1, 15);
  // UpdateResults picks up the result saved after the course was loaded.
  fModel->UpdateResults();
  const tCourseModule* module = fItem->FullCourse()->GetModuleList(excIntvalId).Items(0);
  int score = 0, completed = 0;
  // Lesson 1 of module 0 was answered fully right, so it is passed with 100.
  EXPECT_EQ(fModel->GetPassState(fCourseID, module, 0, 1, score, completed), pstPassed);
  EXPECT_EQ(score, 100);
  // Only 1 of the module's 2 lessons is done, so the module is in progress at 50 % completed.
  EXPECT_EQ(fModel->GetPassState(fCourseID, module, 0, -1, score, completed), pstInProgress);
  EXPECT_EQ(completed, 50);
}

TEST_F(tHomeScreenStatusTest, ABadTranslationShowsItsFormat)
{
  // The replacement line stays in force while this object lives; its second %s has no argument to
  // fill it.
  tProgStrLines lines{{4572, "Completed: %s %s"}};
  EXPECT_EQ(tVMHomeScreen::GetPassStateDetails(false, pstInProgress, -1, 40), "Completed: %s %s");
}

// ---- Login status and course icons -----------------------------------------------------------

TEST_F(tHomeScreenStatusTest, TheLoginStatusFollowsTheAuthentication)
{
  gAssetContainer = std::make_unique<tAssetContainer>();
  // The real resource file is loaded so that the login pictures are the real ones rather than
  // placeholders.
  ASSERT_TRUE(gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + "/Resources.dat"));
  User().SetCloudUsername(QStringLiteral("kim.lee"));
  struct tCase
  {
    tUserAuthentication Auth;
    const char* Status;
    const char* Picture;
  };
  // Local and unset logins show no name and the off picture; both cloud logins show the cloud user
  // name, with the picture telling offline from online.
  for (const tCase c : {tCase{tUserAuthentication::uaLocal, "", "AID_CloudLogin_off"},
                        tCase{tUserAuthentication::uaNone, "", "AID_CloudLogin_off"},
                        tCase{tUserAuthentication::uaCloudOffline, "kim.lee", "AID_CloudLogin_offline"},
                        tCase{tUserAuthentication::uaCloudOnline, "kim.lee", "AID_CloudLogin_on"}}) {
    SCOPED_TRACE(c.Picture);
    User().SetUserAuthentication(c.Auth);
    EXPECT_EQ(fModel->GetCloudLoginStatus(), c.Status);
    const QImage& picture = fModel->GetCloudLoginBitmap();
    // The addresses are compared, so the view model must hand out the container's own image, not a
    // copy of it.
    EXPECT_EQ(&picture, &gAssetContainer->GetBitmap(c.Picture));
    // The picture itself, not the placeholder: made at twice the 64 it is drawn at.
    EXPECT_EQ(picture.width(), 2 * 64);
  }
  // None of the four login values may produce a message about an unsupported value.
  EXPECT_FALSE(MessagesContain("unsupported value"));
}

TEST_F(tHomeScreenStatusTest, EachEntryGetsTheIconOfItsCourse)
{
  gAssetContainer = std::make_unique<tAssetContainer>();
  ASSERT_TRUE(gAssetContainer->LoadFromFile(QCoreApplication::applicationDirPath() + "/Resources.dat"));
  SetOwnCourse(WriteCourse("own.tut", "Own", {{}}));
  fModel->RefreshContents(false, false);
  QImage own, custom, expected;
  fModel->AssignCourseImageToBitmap(ItemOf(tCourseType::ctUserAssigned), &own);
  fModel->AssignCourseImageToBitmap(List().Items(CustomizedIndex()), &custom);
  // The expected pictures come straight from the icon assets for each course category.
  tCourseIconAssets::AssignCourseImageToBitmap(tCourseCategory::ccUserAssigned, &expected);
  EXPECT_FALSE(own.isNull());
  EXPECT_EQ(own, expected);
  tCourseIconAssets::AssignCourseImageToBitmap(tCourseCategory::ccCustomized, &expected);
  EXPECT_EQ(custom, expected);
  // The two categories must have different icons, or the two equality checks above would prove
  // nothing.
  EXPECT_NE(own, custom);
}

// ---- Live information ------------------------------------------------------------------------

TEST_F(tHomeScreenStatusTest, OnlyTheSchoolAccountsProbeUsersAskForTestTexts)
{
  using enum tLiveInfo::tBehavior;
  struct tCase
  {
    tUserAuthentication Auth;
    const char* Account;
    const char* User;
    tLiveInfo::tBehavior Asked, Expected;
  };
  // Only the kvschool account with a user name of newsprobeselective or newsprobeglobal gets a
  // test-text behaviour, whether the cloud login is online or offline; the bare name newsprobe,
  // another account or a local login keep the normal behaviour. A behaviour other than the normal
  // one is passed through unchanged.
  const tCase cases[] = {
      {tUserAuthentication::uaCloudOnline, "kvschool", "newsprobeselective", cibNormal, cibUseTestTextFilter},
      {tUserAuthentication::uaCloudOffline, "kvschool", "newsprobeglobal", cibNormal, cibUseTestTextAny},
      {tUserAuthentication::uaCloudOnline, "kvschool", "kim", cibNormal, cibNormal},
      {tUserAuthentication::uaCloudOnline, "kvschool", "newsprobe", cibNormal, cibNormal},
      {tUserAuthentication::uaCloudOnline, "otherschool", "newsprobeglobal", cibNormal, cibNormal},
      {tUserAuthentication::uaLocal, "kvschool", "newsprobeglobal", cibNormal, cibNormal},
      {tUserAuthentication::uaCloudOnline, "kvschool", "newsprobeglobal", cibVerifyTestText, cibVerifyTestText},
  };
  for (const tCase& c : cases) {
    User().SetUserAuthentication(c.Auth);
    User().SetCloudAccountname(c.Account);
    User().SetCloudUsername(c.User);
    EXPECT_EQ(tVMHomeScreen::GetInfoBehavior(c.Asked), c.Expected) << c.Account << " " << c.User;
  }
}

TEST_F(tHomeScreenStatusTest, TheCachedTextReachesTheCallbackForTheKindOfUser)
{
  // A text for teachers only: shown to a teacher and to a user without an online login.
  WriteLiveInfoCache(QStringLiteral("TWD;;;;;;;#<p>for teachers</p>"));
  User().SetUserAuthentication(tUserAuthentication::uaLocal);
  // A user without a cloud login counts as any kind of user, so a text limited to teachers still
  // reaches them.
  EXPECT_EQ(tVMHomeScreen::GetInfoUserKind(), tLiveInfoUserKind::likAny);
  EXPECT_EQ(RequestedText(), "<p>for teachers</p>");
  // A local user keeps the normal behaviour after the request.
  EXPECT_EQ(gLiveInfo.Behavior(), tLiveInfo::tBehavior::cibNormal);

  User().SetUserAuthentication(tUserAuthentication::uaCloudOnline);
  User().SetCloudAccess(tUserAccess::xsTeacher);
  EXPECT_EQ(tVMHomeScreen::GetInfoUserKind(), tLiveInfoUserKind::likCloudTeacher);
  EXPECT_EQ(RequestedText(), "<p>for teachers</p>");

  User().SetCloudAccess(tUserAccess::xsStudent);
  EXPECT_EQ(tVMHomeScreen::GetInfoUserKind(), tLiveInfoUserKind::likCloudStudent);
  // The callback is called for a cloud student, but with an empty text rather than the marker.
  EXPECT_EQ(RequestedText(), "");
}

}  // namespace
