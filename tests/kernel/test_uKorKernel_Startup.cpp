// The kernel's start-up methods: the automatic login, the after-login steps with the course named
// on the command line, the application title, the update check, the data files after an update
// and the kernel's shutdown preparation.

#include "kernel/kvKernelTestEnv.h"

#include "online/uCheckForUpdates.h"
#include "support/kvTempRoot.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <stdexcept>

namespace {

using kvKernelTest::tKernelTest;

// Each test gets the kernel environment of tKernelTest. The teardown puts edition 0 and its title
// back through static setters, because these settings outlive the fixture's kernel and a title
// left by one login would carry into the next test.
class tKernelStartupTest : public tKernelTest
{
protected:
  void TearDown() override
  {
    tKorKernel::SetEditionIndex(0);
    tKorKernel::SetApplicationTitle(tKorKernel::ApplicationTitleOf(0));
    tKernelTest::TearDown();
  }

  // Writes aBytes (one byte by default) under the test's temporary root and returns the path. A
  // failed open is recorded as a test failure, but the path is still returned.
  QString WriteFile(const QString& aName, const QByteArray& aBytes = "x")
  {
    const QString path = fRoot->FilePath(aName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
    return path;
  }
};

TEST_F(tKernelStartupTest, TheFirstParameterOpensAsTheUsersCourseAfterEveryLoginOnlyWithTheExactExtension)
{
  // Same extension in capitals, to show that the extension check is case-sensitive.
  const QString course = WriteFile("x.tut");
  const QString capitals = WriteFile("y.TUT");
  struct tCase
  {
    QString Param;
    int Opened;
  };
  // Only an existing file ending exactly in .tut opens, once per login, so the two logins give 2.
  // Capitals, a missing file, a folder or no parameter open nothing.
  const tCase cases[] = {
      {course, 2},
      {capitals, 0},
      {fRoot->FilePath("missing.tut"), 0},
      {fRoot->Path(), 0},  // a folder
      {QString(), 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Param.toStdString());
    QStringList opened;
    fKernel->fOnSetUserAssignedCourse = [&](tSender, const QString& aPath) { opened << aPath; };
    // The valid course is always passed second, yet only the first case opens anything, so only
    // the first parameter is read. An empty Param gives an empty list.
    fKernel->SetCommandLineParams(c.Param.isEmpty() ? QStringList() : QStringList{c.Param, course});
    fKernel->AfterLogin();
    fKernel->AfterLogin();  // a second login (a user switch) reads it again
    EXPECT_EQ(opened.size(), c.Opened);
    for (const QString& path : opened)
      EXPECT_EQ(path, course);
  }
}

TEST_F(tKernelStartupTest, AFailingStepIsReportedAndTheUpdateCheckIsStillMade)
{
  // Cleared so the test can see that this login creates the update check.
  gUpdateCheck.reset();
  fKernel->SetCommandLineParams({WriteFile("x.tut")});
  // The course step throws, so the kernel must report the failure instead of letting the exception
  // end AfterLogin.
  fKernel->fOnSetUserAssignedCourse = [](tSender, const QString&) { throw std::runtime_error("cannot open"); };
  fHome.Resume = true;
  fKernel->AfterLogin();
  // The report names the failing step, and the next line checks that it carries the exception
  // text.
  EXPECT_TRUE(MessagesContain("KorKernel.AfterLogin: Step:31 failed")) << Messages().join('\n').toStdString();
  EXPECT_TRUE(MessagesContain("cannot open"));
  EXPECT_NE(gUpdateCheck, nullptr);
  // The steps after the failing one did not run: the home screen was not selected.
  EXPECT_EQ(Exercises().SelectedIndex(), -1);
  // The activity to resume still refreshes the home screen.
  ASSERT_FALSE(fHome.Calls.isEmpty());
  EXPECT_EQ(fHome.Calls.last(), "Refresh:0,1");

  // A second login keeps the one update check of the run.
  tUpdateCheck* first = gUpdateCheck.get();
  // Without the throwing handler the second login runs every step, so the home screen gets
  // selected at index 0.
  fKernel->fOnSetUserAssignedCourse = nullptr;
  fKernel->AfterLogin();
  EXPECT_EQ(gUpdateCheck.get(), first);
  EXPECT_EQ(Exercises().SelectedIndex(), 0);
  EXPECT_EQ(fKernel->GetCheckForUpdatesStr(), QString()) << "no answer yet";
}

TEST_F(tKernelStartupTest, TheTitleFollowsTheAccessOfEachLoginAndAGuestKeepsThePreviousOne)
{
  using enum tUserAccess;
  struct tCase
  {
    tUserAccess Access;
    const char* Title;
  };
  // In order: each login starts from the title the previous one left.
  const tCase cases[] = {
      {xsGuest, "Korvane"},     {xsTeacher, "Korvane Classroom"}, {xsGuest, "Korvane Classroom"},
      {xsStudent, "Korvane Studio"}, {xsNotLocked, "Korvane Studio"}, {xsAdministrator, "Korvane Classroom"},
      {xsProUser, "Korvane Studio"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(c.Access));
    // The title is set from the local access at login. Guest and not-locked logins keep whatever
    // title the previous case left, so the table's order matters.
    User().SetLocalAccess(c.Access);
    fKernel->AfterLogin();
    EXPECT_EQ(tKorKernel::ApplicationTitle(), c.Title);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), c.Title);
  }
}

// From the cases, a local login happens whenever the account, the user or the password is empty;
// only all three filled returns false.
TEST_F(tKernelStartupTest, ASavedAccountWithoutPasswordLogsInLocally)
{
  struct tCase
  {
    const char* Account;
    const char* User;
    const char* Password;
    bool Local;
  };
  const tCase cases[] = {
      {"School", "Anna", "", true},
      {"", "Anna", "secret", true},
      {"School", "", "secret", true},
      {"School", "Anna", "secret", false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Password);
    // Cleared so each case starts with no logged-in user and the result shows this call alone.
    gLocalUsers->SetLoginUser(nullptr);
    gClientSettings->SetSaveCloudDefaults(c.Account, c.User, c.Password);
    EXPECT_EQ(fKernel->PerformAutoLogin(), c.Local);
    EXPECT_EQ(gLocalUsers->LoginUser() != nullptr, c.Local);
  }
}

TEST_F(tKernelStartupTest, AnUpgradeWithoutSharedScoreDatabaseCopiesTheFactoryOneAndRemovesNothing)
{
  const QString program = fRoot->FilePath("program/");
  ASSERT_TRUE(QDir().mkpath(program + "SongDatabase"));
  const QByteArray factory("the factory scores");
  ASSERT_TRUE(WriteFileBytes(program + "SongDatabase/songdatabase.db", factory));
  // A removal list is present; with no shared database the upgrade must not act on it or report
  // anything.
  ASSERT_TRUE(WriteFileBytes(program + "SongDatabase/ScoreDbRemoved.csv", "1\n2\n"));
  const QString saved = gPath.ProgramFolder();
  // The program folder is redirected so the upgrade reads the factory files written above, and it
  // is restored right after the call.
  gPath.SetProgramFolder(program);
  // Removing the shared database makes the upgrade take the copy-from-factory path.
  QFile::remove(gPath.SongDatabaseFile());
  fKernel->UpgradeDatafiles();
  gPath.SetProgramFolder(saved);
  EXPECT_EQ(ReadFileBytes(gPath.SongDatabaseFile()), factory);
  EXPECT_FALSE(MessagesContain("UpgradeDatafiles")) << Messages().join('\n').toStdString();
}

TEST_F(tKernelStartupTest, PreparingForShutdownEndsTheConnectivityEvents)
{
  // Enabling connectivity changes creates the connectivity object, which shutdown must then
  // release.
  fKernel->SetConnectivityChangeEnabled(true);
  ASSERT_NE(fKernel->Connectivity(), nullptr);
  fKernel->PrepareForShutdown();
  EXPECT_TRUE(fKernel->InShutdown());
  EXPECT_EQ(fKernel->Connectivity(), nullptr);
}

}  // namespace
