/*
 * Tests the XML form of a user profile as tXMLuser writes and reads it through streams and files.
 * Covered are the local form, written in an encrypted container, and the cloud form with its
 * timestamp line and service envelope, along with unknown preferences passed through, files of the
 * older interface version, and safe writing that keeps unreadable files aside. Also tested are
 * name and bookkeeping helpers, cloud change detection, presets, Assign and the updating of
 * assignments in cloud mode. The fixture logs into a cloud account on API 1.2, installs two fake
 * standard courses A and B, and clears the global assignments before and after each test. Save and
 * Load run the stream methods over in-memory buffers, and Pref picks a named preference out of
 * written XML.
 */
#include "users/uUserXML.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "setup/uExSetup.h"
#include "setup/uExSetupPresets.h"
#include "support/kvReports.h"
#include "support/kvShortRetryPause.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/kvFakeCourses.h"
#include "users/uUserInfo.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using enum tCourseType;
using enum tUserXMLSection;

// A user whose only difference is that it answers true to IsLoginUser.
class tTestLoginUser : public tUserInfo
{
public:
  bool IsLoginUser() const override { return true; }
};

class tUserXMLTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    // The account is logged in on API 1.2 for each test, and TearDown logs it out again.
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("school"), tCloudApiVersion::cavApi12);
    gAssignments.Clear();
    fCourses = std::make_unique<tFakeCourses>();
    // Both courses are visible by default, which is why A=1 and B=1 appear in the visibleCourses
    // results below.
    fCourses->Standards = {
        {ctStandard, 0, QStringLiteral("A"), tDefaultVisibility::dfvAlways, QStringLiteral("a.tut")},
        {ctEdition1, 1, QStringLiteral("B"), tDefaultVisibility::dfvAlways, QStringLiteral("b.tut")}};
  }
  void TearDown() override
  {
    // The cloud-mode provider is reset because some tests switch cloud mode on through it.
    SetMainUserListCloudModeProvider(nullptr);
    fCourses.reset();
    gAssignments.Clear();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  // The expectation inside fails the calling test if the stream method reports failure; the
  // written bytes are returned either way.
  static QByteArray Save(tXMLuser& aUser, tXMLMode aMode, tUserXMLSections aSections, bool aOverride = false,
                         bool aEncrypted = false)
  {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_TRUE(aUser.SaveToXMLStream(tCloudApiVersion::cavApi12, aSections, aOverride, aMode, buffer, aEncrypted));
    return buffer.data();
  }
  // The bytes are copied because QBuffer needs a non-const array; the default cavDetect leaves the
  // version to the document.
  static bool Load(tXMLuser& aUser, const QByteArray& aBytes, tXMLMode aMode, bool aEncrypted = false,
                   tCloudApiVersion aVersion = tCloudApiVersion::cavDetect)
  {
    QByteArray bytes = aBytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return aUser.LoadFromXMLStream(aVersion, aMode, buffer, aEncrypted);
  }
  static QString Pref(const QByteArray& aXml, const QString& aName)
  {
    QDomDocument doc;
    doc.setContent(QByteArray("<r>") + aXml + "</r>");
    const QDomNodeList prefs = doc.elementsByTagName(QStringLiteral("pref"));
    for (int i = 0; i < prefs.size(); ++i)
      if (prefs.at(i).toElement().attribute(QStringLiteral("name")) == aName)
        return prefs.at(i).toElement().text();
    return QStringLiteral("<none>");
  }
  std::unique_ptr<tFakeCourses> fCourses;
};

TEST_F(tUserXMLTest, LocalFileRoundTripsInsideTheContainer)
{
  tTestLoginUser user;
  user.SetUserID(17);
  user.SetLocalUsername(QStringLiteral("Ann"));
  user.SetFirstLastName(QStringLiteral("Ann Lee"));
  user.SetPassword(QStringLiteral("s3cret ö"));
  user.SetEmail(QStringLiteral("ann@korvane.example"));
  user.SetVoiceRange(tToneRangeOption::trInstGuitar);
  user.SetCustomClef(tCleffSettingV6::csF);
  user.SetOption(tUserOption::uoAutoDownloadUpdates, true);
  user.SetLastNotifiedUpdateBuild(QStringLiteral("stable"), 812);
  user.Preferences().SetResultColumnWidths({10, 20});
  tCourseMode& mode = user.CourseMode();
  mode.GetItemByCourseType(ctEdition1)
      ->CourseSelected()
      .SetModuleAndLesson(tExerciseStateType::estSaveState, tExerciseID::excChordId, 3, 4);
  mode.SetVisibleCoursesXML(QStringLiteral("Custom=0;X=1"));
  mode.SetExSetupSource(tExSetupSource::ceCourse);
  mode.SetCustomExerciseID(tExerciseID::excRhythmDict);
  mode.SetSelectedCourseID(tExerciseStateType::estSaveState, 987654321012ull);
  mode.SetUserAssignedCourse(QStringLiteral("/home/ann/own.tut"));
  user.SetFullyLoaded(true);

  const QByteArray sealed = Save(user, tXMLMode::xmlLocal, tUserXMLSections::All(), false, true);
  // The encrypted stream must not show the password in its raw bytes.
  EXPECT_FALSE(sealed.contains("s3cret")) << "the password is only in the container";
  QByteArray copy = sealed;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  QBuffer plain;
  plain.open(QIODevice::ReadWrite);
  // Decrypt recovers the plain XML, which starts with the user element carrying apiversion 1.2 and
  // has no XML declaration.
  ASSERT_TRUE(tSharedFiles::Decrypt(in, plain));
  const QByteArray xml = plain.data();
  EXPECT_TRUE(xml.startsWith("<user apiversion=\"1.2\">")) << xml.left(60).toStdString();
  EXPECT_FALSE(xml.contains("<?xml"));
  // The non-ASCII character is written as its UTF-8 bytes C3 B6.
  EXPECT_TRUE(xml.contains("<password>s3cret \xC3\xB6</password>"));
  // The guitar range is written as a custom range with the low bound taken from
  // GetToneRangeForOption.
  EXPECT_EQ(Pref(xml, QStringLiteral("voiceRange")), QStringLiteral("Custom"));
  EXPECT_EQ(Pref(xml, QStringLiteral("customRangeLow")),
            QString::number(GetToneRangeForOption(tToneRangeOption::trInstGuitar).Lo));
  EXPECT_EQ(Pref(xml, QStringLiteral("ResultColumnWidths")), QStringLiteral("10;20"));
  // Standard courses missing from the stored list are added as visible, and the entries given
  // stay.
  EXPECT_EQ(Pref(xml, QStringLiteral("visibleCourses")), QStringLiteral("Custom=0;A=1;B=1;X=1"));
  EXPECT_EQ(Pref(xml, QStringLiteral("courseOwnChoice")), QStringLiteral("/home/ann/own.tut"));

  gAssignments.Clear();
  tTestLoginUser read;
  ASSERT_TRUE(Load(read, sealed, tXMLMode::xmlLocal, true));
  EXPECT_TRUE(read.FullyLoaded());
  EXPECT_EQ(read.CloudApiVersion(), tCloudApiVersion::cavApi12);
  EXPECT_EQ(read.UserID(), 17);
  // The username comes back lower-cased.
  EXPECT_EQ(read.LocalUsername(), QStringLiteral("ann"));
  EXPECT_EQ(read.Firstname(), QStringLiteral("Ann"));
  // The full name is split at the first space into first and last name.
  EXPECT_EQ(read.Lastname(), QStringLiteral("Lee"));
  EXPECT_EQ(read.Password(), QStringLiteral("s3cret ö"));
  EXPECT_EQ(read.Email(), QStringLiteral("ann@korvane.example"));
  EXPECT_EQ(read.VoiceRange(), tToneRangeOption::trInstGuitar) << "the guitar range is recognised again";
  EXPECT_EQ(read.CustomClef(), tCleffSettingV6::csF);
  EXPECT_TRUE(read.HasOption(tUserOption::uoAutoDownloadUpdates));
  EXPECT_EQ(read.GetLastNotifiedUpdateBuild(QStringLiteral("stable")), 812);
  EXPECT_EQ(read.Preferences().ResultColumnWidths(), (std::vector<int32_t>{10, 20}));
  const tCourseMode& readMode = read.CourseMode();
  EXPECT_EQ(
      readMode.GetItemByCourseType(ctEdition1)->CourseSelected().GetExAreaLesson(tExerciseStateType::estSaveState)[1],
      (tModuleNLesson{3, 4}));
  EXPECT_EQ(readMode.VisibleCoursesXML(), QStringLiteral("Custom=0;A=1;B=1;X=1"));
  EXPECT_EQ(readMode.ExSetupSource(), tExSetupSource::ceCourse);
  EXPECT_EQ(readMode.CustomExerciseID(), tExerciseID::excRhythmDict);
  // The 12-digit ID is above 2^32, so this checks the selected course ID survives at 64 bits;
  // const_cast is needed because the getter is not const.
  EXPECT_EQ(const_cast<tCourseMode&>(readMode).GetSelectedCourseID(tExerciseStateType::estSaveState), 987654321012ull);
  ASSERT_NE(readMode.CourseUserAssigned(), nullptr);
  EXPECT_EQ(readMode.CourseUserAssigned()->Path(), QStringLiteral("/home/ann/own.tut"));
}

TEST_F(tUserXMLTest, ALocalUserLosesTheOnlineAccountOnReading)
{
  tTestLoginUser user;
  user.SetLocalUsername(QStringLiteral("bob"));
  user.SetCloudAccountname(QStringLiteral("School"));
  user.SetCloudUsername(QStringLiteral("Bob1"));
  user.SetCloudPassword(QStringLiteral("pw"));
  user.SetOption(tUserOption::uoIsCloudUser, true);
  tTestLoginUser read;
  // Cloud account name, username, password and the cloud-user option are written, but reading a
  // local file drops them all.
  ASSERT_TRUE(Load(read, Save(user, tXMLMode::xmlLocal, tUserXMLSections::All()), tXMLMode::xmlLocal));
  EXPECT_EQ(read.CloudAccountname(), QString());
  EXPECT_EQ(read.CloudUsername(), QString());
  EXPECT_EQ(read.CloudPassword(), QString());
  EXPECT_FALSE(read.HasOption(tUserOption::uoIsCloudUser));
}

TEST_F(tUserXMLTest, UnknownPreferencesPassThrough)
{
  // futureThing appears twice and voiceRange is a known preference.
  const QByteArray doc = "<user apiversion=\"1.2\"><userData>"
                         "<pref name=\"futureThing\">42</pref><pref name=\"other\">x</pref>"
                         "<pref name=\"futureThing\">43</pref><pref name=\"voiceRange\">Bass</pref>"
                         "</userData></user>";
  tTestLoginUser user;
  ASSERT_TRUE(Load(user, doc, tXMLMode::xmlLocal));
  // Only unknown names are kept for pass-through, each once, in first-seen order.
  EXPECT_EQ(user.XMLuserPrefNames(), (QStringList{QStringLiteral("futureThing"), QStringLiteral("other")}));
  EXPECT_EQ(user.VoiceRange(), tToneRangeOption::trBass);
  const QByteArray written = Save(user, tXMLMode::xmlLocal, tUserXMLSections::All());
  // The later duplicate, 43, is the value kept and written back, and it is written only once.
  EXPECT_EQ(Pref(written, QStringLiteral("futureThing")), QStringLiteral("43"));
  EXPECT_EQ(written.count("name=\"futureThing\""), 1);

  tTestLoginUser again;
  ASSERT_TRUE(Load(again, written, tXMLMode::xmlLocal));
  EXPECT_EQ(again.XMLuserPrefTexts(), (QStringList{QStringLiteral("43"), QStringLiteral("x")}));
}

TEST_F(tUserXMLTest, EveryOptionSwitchedOffStaysOff)
{
  tTestLoginUser user;
  for (int b = 0; b < EnumCount<tUserSettingBoolean>(); ++b)
    user.Preferences().SetOption(tUserSettingBoolean(b), false);
  const QByteArray written = Save(user, tXMLMode::xmlLocal, tUserXMLSections::All());
  // With every boolean off the preference is written empty.
  EXPECT_EQ(Pref(written, QStringLiteral("booleans")), QString());
  tTestLoginUser read;
  ASSERT_TRUE(Load(read, written, tXMLMode::xmlLocal));
  EXPECT_TRUE(read.Preferences().BooleanSet().IsEmpty()) << "not the defaults again";
}

TEST_F(tUserXMLTest, CloudFormWithTimestampLine)
{
  tTestLoginUser user;
  user.SetCloudUsername(QStringLiteral("ann"));
  user.SetCloudProfileLastModified(1234567);
  user.SetPassword(QStringLiteral("secret"));
  user.Preferences().SetResultColumnWidths({10, 20});
  user.Classes().Enroll(4);
  user.Classes().Enroll(9);
  user.CourseMode().GetItemByCourseType(ctStandard)->SetAsXmlState(QStringLiteral("ex2=5/6;cu=2"));
  user.CourseMode().SetExSetupSource(tExSetupSource::ceNotSet);
  user.CourseMode().SetVisibleCoursesXML(QStringLiteral("Custom=1;B=0"));
  // Only these four sections are written.
  const tUserXMLSections sections{uxTimestamp, uxEmail, uxClasses, uxUserData};

  const QByteArray withOverride = Save(user, tXMLMode::xmlCloud, sections, true);
  // With override set the timestamp line carries allowoverride, followed by a newline and the user
  // element.
  EXPECT_TRUE(withOverride.startsWith("<timestamp allowoverride=\"true\">1234567</timestamp>\n<user>\n"))
      << withOverride.left(80).toStdString();
  EXPECT_TRUE(Save(user, tXMLMode::xmlCloud, sections, false).startsWith("<timestamp>1234567</timestamp>\n<user>"));
  // The cloud form leaves out column widths and the password.
  EXPECT_FALSE(withOverride.contains("ResultColumnWidths"));
  EXPECT_FALSE(withOverride.contains("secret"));
  EXPECT_FALSE(withOverride.contains("password"));
  EXPECT_FALSE(user.Classes().Changed()) << "writing the classes clears their changed flag";
  // Without uxTimestamp no timestamp line is written.
  EXPECT_FALSE(Save(user, tXMLMode::xmlCloud, {uxUserData}).contains("timestamp"));

  // The service sends records inside its own envelope.
  tTestLoginUser read;
  ASSERT_TRUE(
      Load(read, "<answer>" + withOverride + "</answer>", tXMLMode::xmlCloud, false, tCloudApiVersion::cavApi12));
  EXPECT_EQ(read.CloudUsername(), QStringLiteral("ann"));
  EXPECT_EQ(read.Classes().EnrolledClasses(), (std::vector<int32_t>{4, 9}));
  EXPECT_EQ(read.Password(), QString()) << "the cloud form carries no local identity";
  // Reading a cloud record sets the local time of the last user sync above 0.
  EXPECT_GT(read.CloudLastUserSyncLocaltime(), 0.0);
  // The stored course state "ex2=5/6;cu=2" reads back as the save state "5.6".
  EXPECT_EQ(read.CourseMode().GetItemByCourseType(ctStandard)->GetCourseStateSaveState(false), QStringLiteral("5.6"));
  EXPECT_EQ(read.CourseMode().ExSetupSource(), tExSetupSource::ceNotSet);
  // Course A, missing from the list, is added as visible and B keeps 0.
  EXPECT_EQ(read.CourseMode().VisibleCoursesXML(), QStringLiteral("Custom=1;A=1;B=0"));

  // An inactive record changes nothing.
  tTestLoginUser inactive;
  ASSERT_TRUE(Load(inactive,
                   "<a><user><username>zed</username><state timestamp=\"5\">inactive</state>"
                   "<firstname>Z</firstname></user></a>",
                   tXMLMode::xmlCloud, false, tCloudApiVersion::cavApi12));
  EXPECT_EQ(inactive.CloudUsername(), QString());
  EXPECT_EQ(inactive.Firstname(), QString());
  // An inactive state stops the record from being taken: names stay empty and the last sync time
  // keeps -1.
  EXPECT_EQ(inactive.CloudLastUserSyncLocaltime(), -1.0);
}

TEST_F(tUserXMLTest, ALocalFileWithoutVersionReadsAsTheOlderInterface)
{
  const QByteArray older = "<user><username>ann</username><cloudUsername>ann</cloudUsername>"
                           "<classData type=\"cloud\"><class id=\"4\"><courseState>ex0=1/2</courseState>"
                           "<path>k.tut</path></class></classData>"
                           "<teacherData><pref name=\"courseTeacherQueue\">t.tut</pref></teacherData></user>";
  // Cloud mode is on, so the class data can become assigned courses.
  SetMainUserListCloudModeProvider([] { return true; });
  {
    tTestLoginUser user;
    ASSERT_TRUE(Load(user, older, tXMLMode::xmlLocal));
    // A local file without apiversion is read as API 1.1.
    EXPECT_EQ(user.CloudApiVersion(), tCloudApiVersion::cavApi11);
    const tCourseState* state =
        user.CourseMode().GetItemByCourseType(ctClassAssigned, tAssignmentTypeID::AssignmentClass(4));
    ASSERT_NE(state, nullptr);
    // The class 4 course state "ex0=1/2" reads back as "1.2", and one class assignment is
    // registered.
    EXPECT_EQ(state->GetCourseStateSaveState(false), QStringLiteral("1.2"));
    EXPECT_EQ(gAssignments.Count(tAssignmentTypeID::AssignmentClass(4)), 1);
  }
  gAssignments.Clear();
  QByteArray newer = older;
  newer.replace("<user>", "<user apiversion=\"1.2\">");
  tTestLoginUser user;
  tWarnCatcher warnings;
  ASSERT_TRUE(Load(user, newer, tXMLMode::xmlLocal));
  EXPECT_EQ(user.CloudApiVersion(), tCloudApiVersion::cavApi12);
  // With apiversion 1.2 the same class data is left out: no course state and no assignment.
  EXPECT_EQ(user.CourseMode().GetItemByCourseType(ctClassAssigned, tAssignmentTypeID::AssignmentClass(4)), nullptr);
  EXPECT_EQ(gAssignments.Length(), 0);
  EXPECT_FALSE(warnings.Contains(QStringLiteral("Discard"))) << "left out silently for a known version";
}

TEST_F(tUserXMLTest, AFailedWriteKeepsTheOldFile)
{
  const QString file = gPath.UsersFolder() + QStringLiteral("User017.da6");
  tTestLoginUser user;
  user.SetFirstLastName(QStringLiteral("Ann Lee"));
  tReports reports;
  // A profile not yet fully loaded is refused and no file is created.
  EXPECT_FALSE(user.SaveUserFile(file, tUserXMLSections::All())) << "never saved before it was loaded";
  EXPECT_FALSE(QFile::exists(file));

  user.SetFullyLoaded(true);
  ASSERT_TRUE(user.SaveUserFile(file, tUserXMLSections::All()));
  const QByteArray before = ReadFileBytes(file);
  user.SetFirstname(QStringLiteral("Anna"));
  {
    tShortRetryPause pause;
    QString error;
    // While this holder has the file open for safe writing, the save fails; leaving the scope
    // releases it.
    auto holder = tSafeWriteFile::Create(file, true, error);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(user.SaveUserFile(file, tUserXMLSections::All()));
  }
  // The failed save left the earlier contents in place.
  EXPECT_EQ(ReadFileBytes(file), before);

  tTestLoginUser read;
  ASSERT_TRUE(read.LoadUserFile(file));
  EXPECT_EQ(read.Firstname(), QStringLiteral("Ann"));

  // The local form never goes into a file as plain text.
  QFile plainFile(gPath.UsersFolder() + QStringLiteral("plain.xml"));
  ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
  // Asking for the local form without encryption fails before anything is written.
  EXPECT_FALSE(user.SaveToXMLStream(tCloudApiVersion::cavApi12, tUserXMLSections::All(), false, tXMLMode::xmlLocal,
                                    plainFile, false));
  EXPECT_EQ(plainFile.size(), 0);
}

TEST_F(tUserXMLTest, AnUnreadableUserFileIsKeptAsideAndNeverOverwritten)
{
  const QString file = gPath.UsersFolder() + QStringLiteral("User018.da6");
  // A four-letter header followed by bytes that are not a profile.
  const QByteArray damaged = QByteArray("KVC1") + QByteArray(200, '\x55');
  ASSERT_TRUE(WriteFileBytes(file, damaged));
  tReports reports;
  tTestLoginUser user;
  user.SetFirstname(QStringLiteral("Default"));
  // The failed load copies the file to ".damaged", records that name and reports "kept as".
  EXPECT_FALSE(user.LoadUserFile(file));
  EXPECT_EQ(user.DamagedFileKeptAs(), file + QStringLiteral(".damaged"));
  EXPECT_EQ(ReadFileBytes(file + QStringLiteral(".damaged")), damaged);
  EXPECT_FALSE(reports.Take().filter(QStringLiteral("kept as")).isEmpty());

  // The profile can still be saved over the damaged file, and the kept copy stays as it was.
  ASSERT_TRUE(user.SaveUserFile(file, tUserXMLSections::All()));
  EXPECT_EQ(ReadFileBytes(file + QStringLiteral(".damaged")), damaged);
  tTestLoginUser read;
  ASSERT_TRUE(read.LoadUserFile(file));
  EXPECT_EQ(read.Firstname(), QStringLiteral("Default"));

  // A second damaged file does not replace the first one kept.
  ASSERT_TRUE(WriteFileBytes(file, "<user><unclosed>"));
  tTestLoginUser again;
  EXPECT_FALSE(again.LoadUserFile(file));
  // A second damaged file is kept under a numbered name instead of replacing the first.
  EXPECT_EQ(again.DamagedFileKeptAs(), file + QStringLiteral(".damaged2"));
}

TEST_F(tUserXMLTest, NamesOptionsAndBookkeeping)
{
  tTestLoginUser user;
  // The name is trimmed and split at the first space: "a" and "b c", and LastFirstName joins them
  // as "b c, a".
  user.SetFirstLastName(QStringLiteral("  a b c "));
  EXPECT_EQ(user.Firstname(), QStringLiteral("a"));
  EXPECT_EQ(user.Lastname(), QStringLiteral("b c"));
  EXPECT_EQ(user.LastFirstName(), QStringLiteral("b c, a"));
  user.SetFirstLastName(QStringLiteral("solo"));
  EXPECT_EQ(user.Lastname(), QString());
  EXPECT_EQ(user.LastFirstName(), QStringLiteral("solo"));
  // With no last name LastFirstName has no comma, while FirstLastName keeps a trailing space.
  EXPECT_EQ(user.FirstLastName(), QStringLiteral("solo "));

  user.SetCloudUsername(QStringLiteral("Ann"));
  user.SetCloudLastSyncServertime(55);
  user.SetIndexDataChanged(false);
  // A username differing only in case keeps the server sync time and leaves index data unchanged.
  user.SetCloudUsername(QStringLiteral("ANN"));
  EXPECT_EQ(user.CloudLastSyncServertime(), 55);
  EXPECT_FALSE(user.IndexDataChanged());
  user.SetCloudUsername(QStringLiteral("ben"));
  // A truly different username resets the sync time to 0 and marks index data changed.
  EXPECT_EQ(user.CloudLastSyncServertime(), 0);
  EXPECT_TRUE(user.IndexDataChanged());

  // Channels without a stored build give -1; each channel keeps its own value, and a later set
  // replaces the earlier one.
  EXPECT_EQ(user.GetLastNotifiedUpdateBuild(QStringLiteral("stable")), -1);
  user.SetLastNotifiedUpdateBuild(QStringLiteral("stable"), 5);
  user.SetLastNotifiedUpdateBuild(QStringLiteral("beta"), 7);
  user.SetLastNotifiedUpdateBuild(QStringLiteral("stable"), 6);
  EXPECT_EQ(user.GetLastNotifiedUpdateBuild(QStringLiteral("stable")), 6);
  EXPECT_EQ(user.GetLastNotifiedUpdateBuild(QStringLiteral("beta")), 7);
  user.SetLastNotifiedUpdateTime(QStringLiteral("stable"), 45000.25);
  EXPECT_DOUBLE_EQ(user.GetLastNotifiedUpdateTime(QStringLiteral("stable")), 45000.25);
  EXPECT_EQ(user.GetLastNotifiedUpdateOption(QStringLiteral("none")), tLastNotifiedUpdateOption::lnuoNone);

  // The empty name passes; each listed character makes a name fail.
  EXPECT_TRUE(ValidateUsernameChars(QString()));
  EXPECT_TRUE(ValidateUsernameChars(QStringLiteral("ann.lee-2")));
  for (const char* bad : {"a?b", "a\tb", "a/b", "a=b", "a;b", "a*b", "a\"b"})
    EXPECT_FALSE(ValidateUsernameChars(QString::fromLatin1(bad))) << bad;
}

TEST_F(tUserXMLTest, ANeverSynchronisedProfileCountsAsChanged)
{
  tTestLoginUser user;
  user.SetCloudUsername(QStringLiteral("ann"));
  EXPECT_TRUE(user.IsCloudUserDataChanged(tCloudApiVersion::cavApi12, false, true, false, QString()));
  // Asking twice still reports a change, so the check itself does not clear it; only
  // ResetCloudUserDataChanged does.
  EXPECT_TRUE(user.IsCloudUserDataChanged(tCloudApiVersion::cavApi12, false, true, false, QString()));
  user.ResetCloudUserDataChanged(tCloudApiVersion::cavApi12);
  EXPECT_FALSE(user.IsCloudUserDataChanged(tCloudApiVersion::cavApi12, false, true, false, QString()));
  user.CourseMode().SetCustomExerciseID(tExerciseID::excScaleId);
  // After the custom exercise changes, the call with its fourth argument true reports a change and
  // the next one with false reports none.
  EXPECT_TRUE(user.IsCloudUserDataChanged(tCloudApiVersion::cavApi12, false, true, true, QString()));
  EXPECT_FALSE(user.IsCloudUserDataChanged(tCloudApiVersion::cavApi12, false, true, false, QString()));
}

class tPresetsUser : public tTestLoginUser
{
public:
  // The presets live in the user object; the field is mutable because the overridden accessor is
  // const.
  tCustomExSetupPresets* CustomExPresets() const override { return &fPresets; }
  mutable tCustomExSetupPresets fPresets;
};

TEST_F(tUserXMLTest, TheLoginUsersPresetsTravelInTheLocalFile)
{
  tPresetsUser user;
  tExSetupPreset* preset = user.fPresets.NewPreset(tExerciseID::excChordId);
  ASSERT_NE(preset, nullptr);
  const int count = user.fPresets.Count();
  const QByteArray written = Save(user, tXMLMode::xmlLocal, tUserXMLSections::All());
  // The presets are written as a prefx element in the local form and left out of the cloud form.
  EXPECT_TRUE(written.contains("<prefx name=\"customPresetsv71\">"));
  EXPECT_FALSE(Save(user, tXMLMode::xmlCloud, tUserXMLSections::All()).contains("customPresetsv71"));

  tPresetsUser read;
  ASSERT_TRUE(Load(read, written, tXMLMode::xmlLocal));
  EXPECT_EQ(read.fPresets.Count(), count);
}

class tRecordingOwnerList : public tUserOwnerList
{
public:
  int Saved = 0;
  bool ReadUserFile(tUserInfo&) override { return true; }
  // Counts each SaveUser call and returns true.
  bool SaveUser(tUserInfo&) override { return ++Saved > 0; }
  bool SaveUserMainFile(tUserInfo&, const QString&) override { return true; }
};

TEST_F(tUserXMLTest, AssignCopiesTheWholeProfile)
{
  tTestLoginUser source;
  source.SetLocalUsername(QStringLiteral("ann"));
  source.SetFirstLastName(QStringLiteral("Ann Lee"));
  source.SetVoiceRange(tToneRangeOption::trTenor);
  source.Classes().Enroll(3);
  source.CourseMode().SetCustomExerciseID(tExerciseID::excMelodyRead);
  tTestLoginUser copy;
  // Assign copies names, voice range, course mode and classes, so IsSettingsChanged finds no
  // difference until the clef is changed.
  copy.Assign(source);
  EXPECT_EQ(copy.FirstLastName(), QStringLiteral("Ann Lee"));
  EXPECT_EQ(copy.VoiceRange(), tToneRangeOption::trTenor);
  EXPECT_EQ(copy.CourseMode().CustomExerciseID(), tExerciseID::excMelodyRead);
  EXPECT_EQ(copy.Classes().ClassIDs(), (std::vector<int32_t>{3}));
  EXPECT_FALSE(copy.IsSettingsChanged(source));
  copy.SetCustomClef(tCleffSettingV6::csC);
  EXPECT_TRUE(copy.IsSettingsChanged(source));
}

TEST_F(tUserXMLTest, AssignmentsUpdateTheCourseStatesInCloudModeOnly)
{
  tRecordingOwnerList owner;
  tTestLoginUser user;
  user.SetOwnerList(&owner);
  user.SetFullyLoaded(true);
  user.SetCloudUsername(QStringLiteral("ann"));
  // Outside cloud mode UpdateAssignments returns false and saves nothing.
  EXPECT_FALSE(user.UpdateAssignments(true));
  EXPECT_EQ(owner.Saved, 0) << "outside cloud mode nothing happens";

  SetMainUserListCloudModeProvider([] { return true; });
  // In cloud mode with nothing new it still returns false but saves the user once.
  EXPECT_FALSE(user.UpdateAssignments(true));
  EXPECT_EQ(owner.Saved, 1) << "saved although nothing changed";

  gAssignments.Add(std::make_unique<tAssignment>(tAssignmentTypeID::AssignmentPersonal(QStringLiteral("ann")),
                                                 QStringLiteral("p.tut"), 0, tAssignmentID::Create(8)));
  tWarnCatcher warnings;
  user.Classes().Enroll(6);
  // A personal assignment for the user's cloud name makes it return true, save again and set the
  // personal course; class 6 has no assignment and only produces a warning.
  EXPECT_TRUE(user.UpdateAssignments(false));
  EXPECT_EQ(owner.Saved, 2);
  EXPECT_NE(user.CourseMode().CoursePersonalAssigned(), nullptr);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Class not found EnrolledID:6")));
}

}  // namespace
