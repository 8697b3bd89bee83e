// The kernel's results, uploads, logout and online state: real exercises with real statistics,
// the login user's result files in a temporary data root, and the fake online service.

#include "kernel/kvKernelTestEnv.h"

#include "exercises/uExcChords.h"
#include "engine/uDefinedTones.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "online/kvFakeProgressGUI.h"
#include "online/uAsyncHTTP.h"
#include "online/uCloudCourseCache.h"
#include "online/uCloudLogin.h"
#include "support/kvDelayedCalls.h"
#include "support/kvFakeCloudService.h"
#include "support/kvWarnCatcher.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"

#include <QTest>

namespace {

using namespace kvKernelTest;
using enum tExerciseID;

// Secrets live only in this map, keyed by aKey. The fixture installs it before the base setup runs
// and removes it last in TearDown.
class tNoSecrets : public iSecretStore
{
public:
  tResult Write(const QString& aKey, const QString& aSecret) override
  {
    // Writing an existing key replaces its secret. Every write reports srOk.
    fSecrets[aKey] = aSecret;
    return tResult::srOk;
  }
  tResult Read(const QString& aKey, QString& aSecret) override
  {
    // A missing key leaves aSecret as the caller passed it and reports srNotFound.
    auto it = fSecrets.find(aKey);
    if (it == fSecrets.end())
      return tResult::srNotFound;
    aSecret = it->second;
    return tResult::srOk;
  }
  // std::map::erase returns the number of elements removed, 0 or 1, so a key that was never
  // written gives srNotFound.
  tResult Remove(const QString& aKey) override { return fSecrets.erase(aKey) ? tResult::srOk : tResult::srNotFound; }
  std::map<QString, QString> fSecrets;
};

// A network monitor the test switches.
class tTestConnectivity : public iConnectivityMonitor
{
public:
  // Reports only this object's own flag, which starts true. The tests switch the fixture's
  // fConnected instead, which SetUp hands to the platform as a separate callable.
  bool IsConnectedToInternet() const override { return fConnected; }
  bool fConnected = true;
};

class tKorKernelOnlineTest : public tKernelTest
{
protected:
  void SetUp() override
  {
    // Installed before tKernelTest::SetUp so that it is already in place while the base setup
    // runs.
    SetSecretStore(&fSecrets);
    tKernelTest::SetUp();
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    // The account, user and password that MakeOnlineUser logs in with. The later wrong-password
    // test uses the same account and user with another password.
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("pw2"));
    fService.InstallAsOnlineAddress();
    // The factory makes monitors whose flag always stays true. The second callable reads the
    // fixture's fConnected, so setting that to false is how a test goes offline.
    SetConnectivityPlatform([] { return std::make_unique<tTestConnectivity>(); }, [this] { return fConnected; });
  }
  void TearDown() override
  {
    // The results loaded by StoredResults are freed first, before the base teardown.
    fStored.reset();
    // Held requests are let go so that no upload is still waiting when the cloud sync is shut
    // down.
    fService.ReleaseHeld();
    if (gCloudSync)
      gCloudSync->PrepareForShutdown();
    SetConnectivityPlatform({}, {});
    // The globals set for these tests are reset after the base teardown. This runs in roughly the
    // reverse order of SetUp, and the secret store is detached last.
    tKernelTest::TearDown();
    gAsyncHTTPManager.reset();
    gUploadCustomizedResults = false;
    gViewCustomizedResults = false;
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    SetSecretStore(nullptr);
  }

  // The online student "sam" of "acc" logs in manually (the kernel logs the local user out);
  // then its status is set.
  void MakeOnlineUser(tUserAuthentication aStatus = tUserAuthentication::uaCloudOnline)
  {
    // The login is asynchronous. It counts as finished once UserLoginSyncData is null again, and
    // the wait gives up after 15 s.
    gCloudSync->SyncLoginUser(tLoginUserSyncData::CreateManualLogin("acc", "sam", "pw2", {}), false, true,
                              QStringLiteral("test"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gCloudSync->UserLoginSyncData() == nullptr; }, 15000));
    ASSERT_NE(gLocalUsers->LoginUser(), nullptr);
    ASSERT_EQ(User().CloudUsername(), "sam");
    // Runs the calls queued for 50 ms, then clears the recorded requests, so that counts in the
    // test include only its own traffic.
    ASSERT_TRUE(RunDelayedCalls(50));
    fService.ClearRequests();
    // The status is set after the login, so it overrides whatever the login left, for example
    // uaCloudOffline for the reconnect test.
    User().SetUserAuthentication(aStatus);
  }
  // Selects the kind and answers aCount questions with the statistics' own calls.
  tExcBase* Practise(tExerciseID aKind, int aCount)
  {
    if (Exercises().SelectedIndex() != Ord(aKind))
      fKernel->SetMode(Ord(aKind), true, true);
    tExcBase* exercise = Exercises().GetItem(aKind);
    // Without a started timer nothing is stored; AnExerciseWhoseTimerNeverStartedStoresNothing
    // shows this.
    exercise->TimeStart();
    for (int i = 0; i < aCount; ++i) {
      exercise->Stats().QuestionIsNowAsked(exercise->IsCustomizedExercise());
      // Scores alternate starting at 100. For aCount 3 they are 100, 0, 100.
      exercise->Stats().QuestionIsNowAnswered(i % 2 == 0 ? 100.0f : 0.0f, 1, 1);
    }
    return exercise;
  }
  // The login user's results as its files hold them, oldest first.
  std::vector<tResultInfo*> StoredResults()
  {
    // A fresh list is read from the files on each call. It is kept in fStored because the returned
    // pointers point into it, so the next call frees the vector an earlier call returned.
    fStored = std::make_unique<tResultsLoginUser>(User().UserID());
    fStored->LoadResults();
    std::vector<tResultInfo*> results;
    for (int i = 0; i < fStored->Count(); ++i)
      results.push_back(fStored->Items(i));
    return results;
  }
  std::unique_ptr<tResultsLoginUser> fStored;

  tNoSecrets fSecrets;
  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
  bool fConnected = true;
};

TEST_F(tKorKernelOnlineTest, FreePracticeNeedsThreeAnswersALessonOne)
{
  // In free practice, leaving for mode 0 with two answers stores nothing. After three more
  // answers, one customised result is stored.
  fKernel->AfterLogin();
  Practise(excIntvalId, 2);
  fKernel->SetMode(0, true, true);
  EXPECT_TRUE(StoredResults().empty());
  Practise(excIntvalId, 3);
  fKernel->SetMode(0, true, true);
  auto results = StoredResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->ExerciseID(), excIntvalId);
  EXPECT_TRUE(results[0]->GetOption(tResultOption::roIsCustomized));
  EXPECT_EQ(results[0]->UserID(), User().UserID());
  // A local user's results are not marked for upload.
  EXPECT_FALSE(results[0]->GetOption(tResultOption::roDoUpload));
}

TEST_F(tKorKernelOnlineTest, OneLessonAnswerStoresACourseResultWithItsIndexes)
{
  const QString path = WriteIntervalCourse("lesson.tut", 2, false, 2);
  // The second lesson of the second module.
  ASSERT_TRUE(Mode().SetExSetupSourceCourse(tSetModuleAndLessonMode::smmSelect, excIntvalId, 1, 1, false));
  fKernel->AfterLogin();
  tExcBase* exercise = Practise(excIntvalId, 1);
  ASSERT_TRUE(fKernel->InCourseMode());
  ASSERT_NE(exercise->CurrentLesson(), nullptr);
  // With a course lesson, one answer is enough: returning to mode 0 stores a course result with
  // zero-based indexes 1 and 1.
  fKernel->SetMode(0, true, true);
  auto results = StoredResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0]->GetOption(tResultOption::roIsCustomized));
  EXPECT_EQ(results[0]->ModuleNumber(), 1);
  EXPECT_EQ(results[0]->LessonNumber(), 1);
  EXPECT_EQ(results[0]->UniqueCourseID(), tCourseHeader::GetUniqueCourseIDFromFile(path));
  // A course the user opened himself is no teacher assignment.
  EXPECT_FALSE(results[0]->GetOption(tResultOption::roTeacherAssigned));
}

TEST_F(tKorKernelOnlineTest, ALessonOfACourseTheTeacherAssignedIsMarkedTeacherAssigned)
{
  MakeOnlineUser();
  fConnected = false;  // only the stored record is looked at
  const QString written = WriteIntervalCourse("assigned.tut");
  const QString path = gPath.GetCloudCacheFilePath("assigned.tut");
  // The course is copied to the cloud cache path, and the assignment below is created for that
  // copy.
  ASSERT_TRUE(QFile::copy(written, path));
  const auto typeID = tAssignmentTypeID::AssignmentPersonal(QStringLiteral("sam"));
  // The order is: create the assignment, update the mode from it, select that course, then make
  // the course the exercise setup source.
  gAssignments.CreateSingleInstance(typeID, path, "test");
  Mode().UpdateFromAssignment(tCourseType::ctPersonalAssigned, typeID);
  Mode().SetSelectedCourse(tCourseType::ctPersonalAssigned, typeID);
  Mode().SetExSetupSource(tExSetupSource::ceCourse);
  fKernel->AfterLogin();
  Practise(excIntvalId, 1);
  ASSERT_TRUE(fKernel->InCourseMode());
  fKernel->SetMode(0, true, true);
  auto results = StoredResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0]->GetOption(tResultOption::roIsCustomized));
  EXPECT_TRUE(results[0]->GetOption(tResultOption::roTeacherAssigned));
  // Unlike a local user's result, an online user's result is marked for upload, even though it is
  // not sent while disconnected.
  EXPECT_TRUE(results[0]->GetOption(tResultOption::roDoUpload));
  EXPECT_EQ(results[0]->UniqueCourseID(), tCourseHeader::GetUniqueCourseIDFromFile(path));
}

TEST_F(tKorKernelOnlineTest, CustomisedResultsAreMarkedForUploadOnlyUnderApi12)
{
  MakeOnlineUser();
  fKernel->AfterLogin();
  fConnected = false;  // nothing is sent: only the marks are looked at
  // The first pass runs with uploads of customised results off and the second with them on.
  // Results load oldest first, so index 0 is the pass with the flag off.
  for (const bool api12 : {false, true}) {
    gUploadCustomizedResults = api12;
    Practise(excIntvalId, 3);
    fKernel->SetMode(0, true, true);
  }
  auto results = StoredResults();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0]->GetOption(tResultOption::roDoUpload));
  EXPECT_TRUE(results[1]->GetOption(tResultOption::roDoUpload));
  // No post goes out because fConnected is false.
  EXPECT_EQ(fService.CommandCount("postresults"), 0);
}

TEST_F(tKorKernelOnlineTest, AChordIdentificationResultListsEveryAskedChord)
{
  fKernel->AfterLogin();
  fKernel->SetMode(Ord(excChordId), true, true);
  auto* exercise = dynamic_cast<tExcQuestionList*>(Exercises().GetItem(excChordId));
  ASSERT_NE(exercise, nullptr);
  ASSERT_NE(exercise->VGQuestionList(), nullptr);
  tDefinedTonesDataList& chords = exercise->VGQuestionList()->DefinedChords();
  ASSERT_GE(chords.Count(), 3);
  // All counts are cleared first. Item 1 then stays at 0 asked and is left out of the result, so
  // only items 0 and 2 are listed.
  for (int i = 0; i < chords.Count(); ++i)
    chords.GetItemByIndex(i)->ClearCount();
  chords.GetItemByIndex(0)->QuestionCount = 2;
  chords.GetItemByIndex(0)->TrueCount = 1;
  chords.GetItemByIndex(2)->QuestionCount = 1;
  chords.GetItemByIndex(2)->TrueCount = 1;
  // The third item stands for a custom chord: an id outside the predefined range and a name.
  chords.GetItemByIndex(2)->ChordID = 1000;
  chords.GetItemByIndex(2)->Name = QStringLiteral("X{b}9");
  // The per-chord counts come from the values set above. Practise adds only the three answers the
  // exercise needs to be stored.
  Practise(excChordId, 3);
  fKernel->SetMode(0, true, true);
  auto results = StoredResults();
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0]->QuestionItemCount(), 2);
  const tQuestionItemRec first = results[0]->GetQuestionItem(0);
  const tQuestionItemRec second = results[0]->GetQuestionItem(1);
  EXPECT_EQ(first.ID, chords.GetItemByIndex(0)->ChordID);
  EXPECT_EQ(first.Correct, 1);
  EXPECT_EQ(first.Total, 2);
  tQuestionItemRec custom;
  // The expected record is built the same way: the braces are gone from the stored name, and the
  // ID is the hash of that name.
  custom.Name = QStringLiteral("Xb9");
  custom.SetIDfromStringHash();
  EXPECT_EQ(second.Name, "Xb9");
  EXPECT_EQ(second.ID, custom.ID);
  // A predefined chord is stored by its ChordID with no name.
  EXPECT_TRUE(first.Name.isEmpty());
  EXPECT_EQ(second.Correct, 1);
  EXPECT_EQ(second.Total, 1);
}

TEST_F(tKorKernelOnlineTest, AKindWithoutALessonIsStoredCustomisedAndTheLaterKindsStayCourseResults)
{
  WriteIntervalCourse("lesson.tut");
  fKernel->AfterLogin();
  tExcBase* intervals = Practise(excIntvalId, 1);
  ASSERT_NE(intervals->CurrentLesson(), nullptr);
  // A chord exercise with answers but no lesson of its own, before the intervals in kind order.
  tExcBase* chords = Exercises().GetItem(excChordId);
  chords->TimeStart();
  for (int i = 0; i < 3; ++i) {
    chords->Stats().QuestionIsNowAsked(true);
    chords->Stats().QuestionIsNowAnswered(100.0f, 1, 1);
  }
  tWarnCatcher warnings;
  // CheckSaveResults is called directly rather than through SetMode. The chord exercise has
  // answers but no current lesson, so it warns and still stores the result as customised, ahead of
  // the interval result in kind order.
  ASSERT_TRUE(fKernel->CheckSaveResults(false, false));
  EXPECT_TRUE(warnings.Contains("tKorKernel.SaveResults: IsCourse but CurrentLesson not assigned"));
  auto results = StoredResults();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]->ExerciseID(), excChordId);
  EXPECT_TRUE(results[0]->GetOption(tResultOption::roIsCustomized));
  EXPECT_EQ(results[1]->ExerciseID(), excIntvalId);
  EXPECT_FALSE(results[1]->GetOption(tResultOption::roIsCustomized));
}

TEST_F(tKorKernelOnlineTest, AnExerciseWhoseTimerNeverStartedStoresNothing)
{
  fKernel->AfterLogin();
  tExcBase* exercise = Exercises().GetItem(excIntvalId);
  for (int i = 0; i < 3; ++i) {
    exercise->Stats().QuestionIsNowAsked(true);
    exercise->Stats().QuestionIsNowAnswered(100.0f, 1, 1);
  }
  // A zero begin time stands for an exercise whose timer never started. The call still returns
  // true but stores nothing.
  exercise->Stats().ExerciseBeginDateTime = 0;
  tWarnCatcher warnings;
  EXPECT_TRUE(fKernel->CheckSaveResults(false, false));
  EXPECT_TRUE(warnings.Contains("tKorKernel.SaveResults: Exercise timer not started"));
  EXPECT_TRUE(StoredResults().empty());
}

TEST_F(tKorKernelOnlineTest, AnUploadInTheTableDelaysTheNextBy1500ms)
{
  MakeOnlineUser();
  gUploadCustomizedResults = true;
  fKernel->AfterLogin();
  // Every postresults request is held under the tag "post" until ReleaseHeld is called with that
  // tag.
  tFakeCloudService::tScript held;
  held.Hold = true;
  held.HoldTag = "post";
  fService.Script(QStringLiteral("postresults"), held);
  Practise(excIntvalId, 3);
  fKernel->SetMode(0, true, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fService.HeldCount() == 1; }, 10000));
  // While the first upload is held, the second result is stored but not posted, so the count stays
  // at 1.
  Practise(excIntvalId, 3);
  fKernel->SetMode(0, true, true);
  EXPECT_EQ(fService.CommandCount("postresults"), 1);
  fService.ReleaseHeld(QStringLiteral("post"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tCloudSync::IsResultUploadInProgress(); }, 10000));
  // Even after the first upload ends, the next post waits for the 1500 ms delay. Only after the
  // delayed calls have run does the second post arrive, and the service ends with both results.
  EXPECT_EQ(fService.CommandCount("postresults"), 1);
  ASSERT_TRUE(RunDelayedCalls(1500));
  ASSERT_TRUE(QTest::qWaitFor([&] { return fService.CommandCount("postresults") == 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tCloudSync::IsResultUploadInProgress(); }, 10000));
  EXPECT_EQ(fService.ResultCount("acc", "sam"), 2);
}

TEST_F(tKorKernelOnlineTest, NetworkBackDuringAnExerciseGoesOnlineAtOnceAndLogsInAtHome)
{
  tWarnCatcher warnings;
  MakeOnlineUser(tUserAuthentication::uaCloudOffline);
  gUploadCustomizedResults = true;
  fKernel->AfterLogin();
  // Connectivity changes are enabled after AfterLogin. The change is then delivered directly to
  // the kernel's monitor.
  fKernel->SetConnectivityChangeEnabled(true);
  ASSERT_NE(fKernel->Connectivity(), nullptr);
  Practise(excIntvalId, 3);
  fKernel->Connectivity()->OnConnectivityChange(fKernel->Connectivity(), true);
  // Going online during an exercise changes the status at once but only marks the login as
  // pending. No request reaches the service within 200 ms.
  EXPECT_EQ(User().UserAuthentication(), tUserAuthentication::uaCloudOnline);
  EXPECT_TRUE(fKernel->ConnectivityGoOnlinePending());
  QTest::qWait(200);
  EXPECT_EQ(fService.RequestCount(), 0);
  // Home: the result is stored but not sent; the login runs with the progress form.
  fKernel->SetMode(0, true, true);
  EXPECT_FALSE(fKernel->ConnectivityGoOnlinePending());
  EXPECT_EQ(StoredResults().size(), 1u);
  ASSERT_NE(gCloudSync->UserLoginSyncData(), nullptr);
  EXPECT_EQ(gCloudSync->UserLoginSyncData()->SyncType(), tLoginUserSyncType::lstGoOnline);
  ASSERT_TRUE(QTest::qWaitFor([&] { return gCloudSync->UserLoginSyncData() == nullptr; }, 15000));
  const QStringList commands = fService.Commands();
  ASSERT_FALSE(commands.isEmpty());
  EXPECT_EQ(commands.front(), "getuser");
  // Once online again the stored result goes up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fService.ResultCount("acc", "sam") == 1; }, 15000));
  // Any warning from tCloudSync fails the test, and all messages are printed.
  EXPECT_FALSE(warnings.Contains("tCloudSync")) << warnings.Messages().join("\n").toStdString();
  // Disconnected: offline at once.
  fKernel->Connectivity()->OnConnectivityChange(fKernel->Connectivity(), false);
  EXPECT_EQ(User().UserAuthentication(), tUserAuthentication::uaCloudOffline);
}

TEST_F(tKorKernelOnlineTest, AFailedAutomaticLoginKeepsAccountAndUserAndLogsInLocally)
{
  const QString localName = User().LocalUsername();
  // The saved defaults carry a wrong password, so the idle login fails.
  gClientSettings->SetSaveCloudDefaults(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("wrong"));
  gCloudSync->CloudLoginOnIdle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return gCloudSync->UserLoginSyncData() == nullptr; }, 15000));
  // After the failure, the account and username are kept and the password is emptied. The local
  // user stays logged in with uaLocal.
  EXPECT_EQ(gClientSettings->CloudDefaultAccount(), "acc");
  EXPECT_EQ(gClientSettings->CloudDefaultUsername(), "sam");
  EXPECT_TRUE(gClientSettings->CloudDefaultPassword().isEmpty());
  ASSERT_NE(gLocalUsers->LoginUser(), nullptr);
  EXPECT_EQ(User().LocalUsername(), localName);
  EXPECT_EQ(User().UserAuthentication(), tUserAuthentication::uaLocal);
  // AfterLogin ran: the home screen is selected.
  EXPECT_EQ(Exercises().SelectedIndex(), 0);
  ASSERT_TRUE(RunDelayedCalls(50));
  // The home refresh is queued, so it appears only after the delayed calls run.
  EXPECT_TRUE(fHome.Calls.contains("Refresh:0,1")) << fHome.Calls.join(",").toStdString();
}

TEST_F(tKorKernelOnlineTest, LogoutStoresTheResultsAndLeavesNoLoginUser)
{
  fKernel->AfterLogin();
  Practise(excIntvalId, 3);
  // A class is added so that the test can check that logout empties the class list.
  gClasses.AddClass(std::make_unique<tClassInfo>(7, QStringLiteral("7a"), QStringLiteral("acc")));
  fKernel->DoPerformLogout(nullptr, false);
  EXPECT_EQ(gLocalUsers->LoginUser(), nullptr);
  EXPECT_EQ(gClasses.Count(), 0);
  EXPECT_EQ(Exercises().GetItem(excIntvalId)->Stats().QuestionsAnswered, 0);
  // StoredResults reads the login user's files, so the first local user is logged back in to read
  // the result stored at logout.
  ASSERT_TRUE(gLocalUsers->LogUserIn({}, gLocalUsers->Items(0)->LocalUsername(), {}, false));
  EXPECT_EQ(StoredResults().size(), 1u);
}

TEST_F(tKorKernelOnlineTest, LogoutOnExitOfAnOnlineUserSendsItsResultsBeforeItReturns)
{
  MakeOnlineUser();
  gUploadCustomizedResults = true;
  fKernel->AfterLogin();
  Practise(excIntvalId, 3);
  // The ID is taken before logout, because afterwards there is no login user whose files could be
  // read.
  const int32_t userID = User().UserID();
  // With true, the upload runs synchronously, so the post and the cleared mark are both visible as
  // soon as the call returns.
  fKernel->DoPerformLogout(nullptr, true);
  // The synchronous upload waited for the answer: posted, and its mark cleared in the files.
  EXPECT_EQ(fService.ResultCount("acc", "sam"), 1);
  EXPECT_EQ(gLocalUsers->LoginUser(), nullptr);
  tResultsLoginUser files(userID);
  files.LoadResults();
  ASSERT_EQ(files.Count(), 1);
  EXPECT_FALSE(files.Items(0)->GetOption(tResultOption::roDoUpload));
}

TEST_F(tKorKernelOnlineTest, AStudentsManualLoginBringsTheClassCourseAndALessonResultGoesUp)
{
  // The service: class 7a with a course assigned to it, the student enrolled in it.
  tFileCourse course;
  course.Header().InitNewCourse("Teacher");
  course.Header().fTitle = "Scales";
  course.GetModuleList(excNone).AddModule(std::make_unique<tCourseModule>(0, excNone, QStringLiteral("Module")));
  auto lesson = tCourseLesson::CreateForExercise(excIntvalId);
  lesson->SetTitle("Lesson");
  lesson->SetModuleIndex(0);
  course.AddLesson(std::move(lesson));
  const QString source = fRoot->FilePath("scales.source");
  ASSERT_TRUE(course.SaveToFile(source, tLessonVersion::lv71));
  // The unique course ID is read from the saved file and used both for the served course and as
  // the assignment's workbookid below.
  const uint64_t courseID = tCourseHeader::GetUniqueCourseIDFromFile(source);
  fService.AddTutor("acc", courseID, "scales.tut", "Scales", ReadFileBytes(source));
  const int classID = fService.AddClass("acc", "7a");
  // The profile puts sam in the new class and gives that class an assignment of the course.
  fService.SetUserProfile(
      "acc", "sam",
      QStringLiteral("<user><username>sam</username><access>1</access><classes><class>%1</class></classes>"
                     "<assignments><assignment id=\"900\"><classid>%1</classid><workbookid>%2</workbookid>"
                     "</assignment></assignments></user>")
          .arg(classID)
          .arg(courseID)
          .toUtf8());
  fKernel->AfterLogin();

  std::vector<bool> callerResults;
  // The caller's callback must be called exactly once, with true.
  gCloudSync->SyncLoginUser(tLoginUserSyncData::CreateManualLogin("acc", "sam", "pw2", {[&](tSender, bool aResult) {
                                                                    callerResults.push_back(aResult);
                                                                  }}),
                            false, true, QStringLiteral("login screen"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gCloudSync->UserLoginSyncData() == nullptr; }, 20000));
  ASSERT_EQ(callerResults, std::vector<bool>{true});
  EXPECT_EQ(User().CloudUsername(), "sam");
  EXPECT_EQ(User().UserAuthentication(), tUserAuthentication::uaCloudOnline);
  // The login downloaded the course into the cloud cache byte for byte and listed it in
  // CourseListLocal.csv.
  EXPECT_EQ(ReadFileBytes(gPath.GetCloudCacheFilePath("scales.tut")), ReadFileBytes(source));
  const QByteArray local = ReadFileBytes(gPath.GetCloudCacheFilePath("CourseListLocal.csv"));
  EXPECT_TRUE(local.contains("scales.tut")) << local.toStdString();
  ASSERT_NE(gCloudCourseCache->LocalList().GetCourse(courseID), nullptr);
  // The kernel finished the login: home screen selected, refreshed a little later.
  EXPECT_EQ(Exercises().SelectedIndex(), 0);
  ASSERT_TRUE(RunDelayedCalls(50));
  EXPECT_TRUE(fHome.Calls.contains("Refresh:0,1"));

  // A lesson of a course, one answered question, then Home: the result is posted and its mark
  // cleared in the files.
  WriteIntervalCourse("lesson.tut");
  fService.ClearRequests();
  Practise(excIntvalId, 1);
  ASSERT_TRUE(fKernel->InCourseMode());
  fKernel->SetMode(0, true, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fService.ResultCount("acc", "sam") == 1; }, 15000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gCloudSync->ResultsBeingUploaded() == nullptr; }, 15000));
  auto results = StoredResults();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0]->GetOption(tResultOption::roDoUpload));
  // After the post, the stored result's upload mark is cleared, and nothing is left to upload.
  EXPECT_EQ(gCloudSync->CountResultsToUpload(), 0);
}

}  // namespace
