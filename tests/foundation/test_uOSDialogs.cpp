/*
 * Exercises the message and dialog layer. The message kind or assertion prefix decides whether a
 * box is shown, an analytics event is reported, or an exception is thrown. Reports split "Func:
 * text" at the first colon-space and carry context texts from diagnostic provider slots, and file
 * filters are converted to the toolkit's syntax. Most tests run against the fixture's recorders,
 * which capture dialog calls and reported events and hand back queued answers. The last group
 * drives tQtDialogPresenter against real message and input boxes, which it finds among the
 * top-level widgets. Tests restore each global they change: the sink, hooks, style and diagnostic
 * slots.
 */
#include "foundation/uOSDialogs.h"
#include "foundation/uOSDialogs_Widgets.h"

#include "foundation/uBaseUtils.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QProcess>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

using enum tOSMessageType;
using enum tAppStateChanged;
using tCallKind = tRecordingDialogs::tCallKind;

// Separator that the shown text puts between a message and a non-empty hint.
const QString cCrLf2 = QStringLiteral("\r\n\r\n");

class OSDialogsTest : public ::testing::Test
{
protected:
  void TearDown() override
  {
    // Clears both diagnostic slots after each test so that a provider set by one test is not
    // reported by the next.
    SetDiagnosticInfoProvider(gDiagnosticInfo, 0, {});
    SetDiagnosticInfoProvider(gDiagnosticInfo, 1, {});
  }

  // The recorders are fixture members, so each TEST_F starts with fresh ones. The tests expect
  // them to capture calls without any explicit install.
  tRecordingAnalytics fAnalytics;
  tRecordingDialogs fDialogs;
};

// ---------------------------------------------------------------------------------------------
// Message kinds: what is shown and what is reported

TEST_F(OSDialogsTest, EachKindIsShownAndReportedAsItsTableSays)
{
  struct tCase
  {
    tOSMessageType Kind;
    bool Shown;
    // A kind may be shown, reported, both or neither. The four Debug and Internal kinds are
    // reported only, and omtGeneral, omtAssert and omtPending are shown only.
    tAppStateChanged Event;  // ascNotSet: not reported
  };
  const tCase cases[] = {
      {omtGeneral, true, ascNotSet},
      {omtAlert, true, ascMessageAlert},
      {_omtAlertDebug, false, ascMessageAlertDebug},
      {omtAlertInternal, false, ascMessageAlertInternal},
      {omtException, true, ascMessageException},
      {_omtExceptionDebug, false, ascMessageExceptionDebug},
      {omtExceptionInternal, false, ascMessageExceptionInternal},
      {omtAssert, true, ascNotSet},
      {omtPending, true, ascNotSet},
  };
  // Ties the table to the enum, so adding a message kind fails here until its row is written.
  ASSERT_EQ(std::size(cases), static_cast<std::size_t>(EnumCount<tOSMessageType>()));

  for (const tCase& c : cases) {
    SCOPED_TRACE(Ord(c.Kind));
    fAnalytics.Clear();
    fDialogs.Clear();
    OSShowMessageHint(c.Kind, "tUsers.Load: file is damaged", "Users.da6");

    EXPECT_EQ(fDialogs.Count(), c.Shown ? 1 : 0);
    if (c.Shown) {
      EXPECT_EQ(fDialogs.Last().Kind, tCallKind::ckShowMessage);
      EXPECT_EQ(fDialogs.Last().Text, "tUsers.Load: file is damaged" + cCrLf2 + "Users.da6");
    }
    if (c.Event == ascNotSet) {
      EXPECT_EQ(fAnalytics.Count(), 0);
      continue;
    }
    ASSERT_EQ(fAnalytics.Count(), 1);
    const auto event = fAnalytics.Last();
    EXPECT_EQ(event.State, c.Event);
    EXPECT_EQ(event.Info.Id, tAppStateInfoId::asiMessage);
    EXPECT_EQ(event.Info.Message.Func, "tUsers.Load");
    EXPECT_EQ(event.Info.Message.Text, "file is damaged");
    EXPECT_EQ(event.Info.Message.Hint, "Users.da6");
    EXPECT_EQ(event.Info.Message.Collected, "");
  }
}

TEST_F(OSDialogsTest, ReportSplitsTheMessageAtItsFirstColonSpace)
{
  struct tCase
  {
    const char* Message;
    const char* Func;
    const char* Text;
  };
  // The split happens only at the first ": ". A colon without a space does not split. A leading ":
  // " leaves an empty Func. An empty message is reported as "Unknown Message".
  const tCase cases[] = {
      {"tA.B: detail: more", "tA.B", "detail: more"},
      {"no function part", "", "no function part"},
      {"tA.B:no space", "", "tA.B:no space"},
      {": only text", "", "only text"},
      {"", "", "Unknown Message"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Message);
    fAnalytics.Clear();
    OSShowMessageHint(omtAlertInternal, c.Message, "");
    ASSERT_EQ(fAnalytics.Count(), 1);
    EXPECT_EQ(fAnalytics.Last().Info.Message.Func, c.Func);
    EXPECT_EQ(fAnalytics.Last().Info.Message.Text, c.Text);
  }
}

TEST_F(OSDialogsTest, MessageWithoutHintHasNoEmptyLines)
{
  OSShowMessageHint(omtGeneral, "Saved.", "");
  EXPECT_EQ(fDialogs.Last().Text, "Saved.");
}

TEST(OSDialogsNoAnalytics, MessageIsStillShownWithoutAnAnalyticsSink)
{
  ASSERT_EQ(AnalyticsSink(), nullptr);
  tRecordingDialogs dialogs;
  OSShowMessageHint(omtAlert, "tX.Y: failed", "");
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_EQ(dialogs.Last().Text, "tX.Y: failed");
}

TEST_F(OSDialogsTest, MessagesHeldAtStartUpAreShownOnceBoxesCanBe)
{
  // While messages are held, reports go out at once but boxes are queued. OSShowHeldMessages shows
  // the queued boxes synchronously and in order, then ends holding, so a second call has nothing
  // left to show.
  OSHoldMessages();
  OSShowMessageHint(omtAlert, "first", "where");
  OSShowMessageHint(omtAlert, "second", "");
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_EQ(fAnalytics.Events().size(), 2u);  // reported at once, only the box waits
  OSShowHeldMessages();
  ASSERT_EQ(fDialogs.Count(), 2);
  EXPECT_EQ(fDialogs.Calls()[0].Text, "first\r\n\r\nwhere");
  EXPECT_EQ(fDialogs.Calls()[1].Text, "second");
  EXPECT_EQ(fDialogs.Calls()[1].Mode, tDialogMode::dmSync);
  OSShowMessageHint(omtAlert, "third", "");  // no longer held
  EXPECT_EQ(fDialogs.Count(), 3);
  OSShowHeldMessages();
  EXPECT_EQ(fDialogs.Count(), 3);
}

TEST_F(OSDialogsTest, SinkExceptionsDoNotEscapeTheReporters)
{
  struct tThrowingSink : tAnalyticsSink
  {
    // A sink that always throws, combined with a context provider that throws, checks that neither
    // failure escapes to the caller.
    void AppStateChanged(tAppStateChanged, const tAppStateInfo&) override { throw std::runtime_error("down"); }
  } sink;
  // SetAnalyticsSink returns the sink it replaced, which is put back below so that later tests see
  // the original.
  tAnalyticsSink* previous = SetAnalyticsSink(&sink);
  SetDiagnosticInfoProvider(gDiagnosticInfo, 0, []() -> QString { throw std::runtime_error("no screen"); });
  EXPECT_NO_THROW(OSShowMessageHint(omtAlert, "tX.Y: failed", ""));
  EXPECT_NO_THROW(kvAssert(false, "_WARNINTERNAL_tX.Y: odd"));
  SetAnalyticsSink(previous);
  // Only the alert is shown. The _WARNINTERNAL_ assertion is reported but never shown, so the
  // throwing sink did not stop the box.
  EXPECT_EQ(fDialogs.Count(), 1);
}

// ---------------------------------------------------------------------------------------------
// Diagnostic context

TEST(OSDialogsDiagnostics, GetDiagnosticInfoJoinsTheNonEmptyTextsOfTheMaskedSlots)
{
  struct tCase
  {
    const char* Screen;  // nullptr: no provider
    const char* Lesson;
    // Bit 0 selects slot 0 (screen) and bit 1 selects slot 1 (lesson). Selected non-empty texts
    // are joined with ";", and empty or missing providers are skipped, so mask 3 with an empty
    // screen gives just the lesson.
    unsigned Mask;
    const char* Expected;
  };
  const tCase cases[] = {
      {"wsHome - wsPreferences", "Ex1_CustmEx", 3, "wsHome - wsPreferences;Ex1_CustmEx"},
      {"wsHome", "Ex1_CustmEx", 1, "wsHome"},
      {"wsHome", "Ex1_CustmEx", 2, "Ex1_CustmEx"},
      {"wsHome", "Ex1_CustmEx", 0, ""},
      {"", "Ex1_CustmEx", 3, "Ex1_CustmEx"},
      {"wsHome", "", 3, "wsHome"},
      {nullptr, "Ex2_NotSet", 3, "Ex2_NotSet"},
      {nullptr, nullptr, 3, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    tDiagnosticInfoSlots table;
    if (c.Screen != nullptr)
      SetDiagnosticInfoProvider(table, 0, [t = QString(c.Screen)] { return t; });
    if (c.Lesson != nullptr)
      SetDiagnosticInfoProvider(table, 1, [t = QString(c.Lesson)] { return t; });
    EXPECT_EQ(GetDiagnosticInfo(table, c.Mask), c.Expected);
  }

  tDiagnosticInfoSlots table;
  // Only slots 0 and 1 exist. A provider set for slot 2 is dropped, so even an all-bits mask finds
  // nothing.
  SetDiagnosticInfoProvider(table, 2, [] { return QString("x"); });  // no such slot: ignored
  EXPECT_EQ(GetDiagnosticInfo(table, ~0u), "");
}

TEST_F(OSDialogsTest, ReportsCarryTheScreenAndLessonContexts)
{
  SetDiagnosticInfoProvider(gDiagnosticInfo, 0, [] { return QString("wsExercise"); });
  SetDiagnosticInfoProvider(gDiagnosticInfo, 1, [] { return QString("Ex9_Custm_2.3"); });
  OSShowMessageHint(omtAlert, "tX.Y: failed", "");
  kvAssert(false, "_DEBUG_tX.Z: checked");
  ASSERT_EQ(fAnalytics.Count(), 2);
  for (const auto& event : fAnalytics.Events()) {
    EXPECT_EQ(event.Info.Message.ContextScreen, "wsExercise");
    EXPECT_EQ(event.Info.Message.ContextLesson, "Ex9_Custm_2.3");
  }
}

// ---------------------------------------------------------------------------------------------
// Exceptions and dialogs

TEST_F(OSDialogsTest, InternalExceptionIsReportedAndNeverShown)
{
  // "Step:3" has no space after its colon, so the split still falls after "tCourse.Load". The
  // exception's what() text becomes the hint.
  OSShowException(omtExceptionInternal, "tCourse.Load: Step:3 failed", std::runtime_error("bad chunk"));
  EXPECT_EQ(fDialogs.Count(), 0);
  ASSERT_EQ(fAnalytics.Count(), 1);
  EXPECT_EQ(fAnalytics.Last().State, ascMessageExceptionInternal);
  EXPECT_EQ(fAnalytics.Last().Info.Message.Func, "tCourse.Load");
  EXPECT_EQ(fAnalytics.Last().Info.Message.Text, "Step:3 failed");
  EXPECT_EQ(fAnalytics.Last().Info.Message.Hint, "bad chunk");

  OSShowException(omtException, "ProjectfileBeforeCreate", std::runtime_error("no sound"));
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Text, "ProjectfileBeforeCreate" + cCrLf2 + "no sound");
  EXPECT_EQ(fAnalytics.Last().State, ascMessageException);
}

TEST_F(OSDialogsTest, MessageDlgReturnsTheButtonPressedAndZeroForHiddenKinds)
{
  // AddModalResult queues the answer that the next recorded dialog returns.
  fDialogs.AddModalResult(mrYes);
  const tMsgDlgButtons yesNo{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo};
  EXPECT_EQ(OSMessageDlg(omtGeneral, "Delete the score?", "Etude 4", yesNo, tMsgDlgType::mtConfirmation), mrYes);
  ASSERT_EQ(fDialogs.Count(), 1);
  const auto call = fDialogs.Last();
  EXPECT_EQ(call.Kind, tCallKind::ckMessageDialog);
  EXPECT_EQ(call.Mode, tDialogMode::dmSync);
  EXPECT_EQ(call.DlgType, tMsgDlgType::mtConfirmation);
  EXPECT_EQ(call.Buttons, yesNo);
  EXPECT_EQ(call.Text, "Delete the score?" + cCrLf2 + "Etude 4");

  fDialogs.AddModalResult(mrYes);
  // A hidden kind opens no dialog and returns mrNone even though an answer is queued; the report
  // still goes out.
  EXPECT_EQ(OSMessageDlg(omtAlertInternal, "tX.Y: odd", "", yesNo, tMsgDlgType::mtWarning), mrNone);
  EXPECT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fAnalytics.Last().State, ascMessageAlertInternal);
}

TEST_F(OSDialogsTest, MessageDialogsHandTheModalResultToTheirCloseProcedure)
{
  const tMsgDlgButtons okCancel{tMsgDlgBtn::mbOK, tMsgDlgBtn::mbCancel};
  std::vector<tModalResult> results;
  auto onClose = [&results](tModalResult r) { results.push_back(r); };

  fDialogs.AddModalResult(mrCancel);
  // The plain variant uses OSDefaultDialogMode and the Sync variant forces dmSync. The hidden
  // internal exception opens no dialog, so onClose is never called for it, and results holds just
  // two entries.
  OSMessageDialog(omtGeneral, "Delete the course?", "", okCancel, tMsgDlgType::mtConfirmation, onClose);
  fDialogs.AddModalResult(mrOk);
  OSMessageDialogSync(omtAlert, "tX.Y: go on?", "", okCancel, tMsgDlgType::mtWarning, onClose);
  OSMessageDialog(omtExceptionInternal, "tX.Y: hidden", "", okCancel, tMsgDlgType::mtError, onClose);

  EXPECT_EQ(results, (std::vector<tModalResult>{mrCancel, mrOk}));
  const auto calls = fDialogs.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Mode, OSDefaultDialogMode());
  EXPECT_EQ(calls[0].DefaultButton, tMsgDlgBtn::mbOK);
  EXPECT_EQ(calls[1].Mode, tDialogMode::dmSync);
  EXPECT_EQ(calls[1].DlgType, tMsgDlgType::mtWarning);
  EXPECT_EQ(fAnalytics.Count(), 2);  // the alert and the hidden internal exception
}

TEST_F(OSDialogsTest, ShowMessageWithDialogTypeIsAnOkOnlyDialog)
{
  OSShowMessage(omtAlert, tMsgDlgType::mtError, "tX.Save: disk full", "Users.da6");
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_EQ(fDialogs.Last().Kind, tCallKind::ckMessageDialog);
  EXPECT_EQ(fDialogs.Last().DlgType, tMsgDlgType::mtError);
  EXPECT_EQ(fDialogs.Last().Buttons, tMsgDlgButtons{tMsgDlgBtn::mbOK});
  EXPECT_EQ(fAnalytics.Last().State, ascMessageAlert);
}

TEST_F(OSDialogsTest, ShowMessageModes)
{
  // The integer mode picks how the box opens: 0 is synchronous, 1 uses the default mode, and 2 is
  // asynchronous.
  OSShowMessage(omtGeneral, 0, "zero", "");
  OSShowMessage(omtGeneral, 1, "one", "");
  OSShowMessage(omtGeneral, 2, "two", "");
  auto calls = fDialogs.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Mode, tDialogMode::dmSync);
  EXPECT_EQ(calls[1].Mode, OSDefaultDialogMode());
  EXPECT_EQ(calls[2].Mode, tDialogMode::dmAsync);

  // Mode 3: reported at once, shown 100 ms later on the main thread.
  fDialogs.Clear();
  fAnalytics.Clear();
  OSShowMessage(omtAlert, 3, "tX.Y: later", "");
  EXPECT_EQ(fAnalytics.Count(), 1);
  EXPECT_EQ(fDialogs.Count(), 0);
  // QTRY_COMPARE_WITH_TIMEOUT runs the event loop until the count matches or 5 seconds pass, which
  // lets the delayed box appear.
  QTRY_COMPARE_WITH_TIMEOUT(fDialogs.Count(), 1, 5000);
  EXPECT_EQ(fDialogs.Last().Text, "tX.Y: later");
  EXPECT_EQ(fDialogs.Last().Mode, OSDefaultDialogMode());
  EXPECT_TRUE(fDialogs.Last().OnMainThread);
}

TEST_F(OSDialogsTest, WorkerThreadReportsAreQueuedToTheMainThread)
{
  // The worker returns at once, before the (synchronous) box was shown.
  std::thread worker([] {
    OSShowMessage(omtAlert, 0, "tHttp.Run: connection lost", "");
    kvAssert(false, "_WARNINTERNAL_tHttp.Run: slot reused");
    kvAssert(false, "_WARNHTTP_tHttp.Run: status 500");
  });
  worker.join();
  EXPECT_EQ(fDialogs.Count(), 0);
  EXPECT_EQ(fAnalytics.Count(), 0);

  // Two events arrive: the alert and the _WARNINTERNAL_ assertion. _WARNHTTP_ is never reported.
  // The extra processEvents lets the posted box run, and it opens synchronously on the main
  // thread.
  QTRY_COMPARE_WITH_TIMEOUT(fAnalytics.Count(), 2, 5000);
  QCoreApplication::processEvents();
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().OnMainThread);
  EXPECT_EQ(fDialogs.Last().Mode, tDialogMode::dmSync);
  const auto events = fAnalytics.Events();
  EXPECT_EQ(events[0].State, ascMessageAlert);
  EXPECT_EQ(events[1].State, ascMessageAssertWarningInternal);
  EXPECT_EQ(events[1].Info.Message.Text, "slot reused");
}

TEST_F(OSDialogsTest, CustomHtmlMessageBoxGoesThroughTheHookOrWarns)
{
  // With no hook assigned, the call opens nothing and reports an internal warning naming the
  // missing hook.
  ASSERT_FALSE(gShowCustomMessageBoxHtml);
  OSCustomMessageBoxHtml("<p>New version</p>", {"Later", "Update"}, [](int32_t) {});
  EXPECT_EQ(fDialogs.Count(), 0);
  ASSERT_EQ(fAnalytics.Count(), 1);
  EXPECT_EQ(fAnalytics.Last().State, ascMessageAssertWarningInternal);
  EXPECT_EQ(fAnalytics.Last().Info.Message.Func, "OSCustomMessageBoxHtml");
  EXPECT_EQ(fAnalytics.Last().Info.Message.Text, "gShowCustomMessageBoxHtml not assigned");

  QString html;
  QStringList titles;
  int32_t clicked = -1;
  gShowCustomMessageBoxHtml = [&](const QString& aHtml, const QStringList& aTitles, tRefProcInteger aOnClick) {
    html = aHtml;
    titles = aTitles;
    // The hook answers at once by clicking button 1, which must reach the caller's click procedure
    // unchanged.
    aOnClick(1);
  };
  OSCustomMessageBoxHtml("<p>New version</p>", {"Later", "Update"}, [&clicked](int32_t i) { clicked = i; });
  // The hook is cleared right away so that the ASSERT_FALSE above holds in any later run.
  gShowCustomMessageBoxHtml = nullptr;
  EXPECT_EQ(html, "<p>New version</p>");
  EXPECT_EQ(titles, (QStringList{"Later", "Update"}));
  EXPECT_EQ(clicked, 1);
}

TEST_F(OSDialogsTest, InputQueryHandsOkAndTheTextToItsCloseProcedure)
{
  std::optional<std::pair<bool, QString>> answer;
  auto onClose = [&answer](bool aOk, const QString& aValue) { answer.emplace(aOk, aValue); };

  // AddInput queues both the OK flag and the text. With nothing queued, the later call closes with
  // OK false.
  fDialogs.AddInput(true, "Module 3");
  OSInputQuery("Rename module", "Title", "Module 2", onClose);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, std::make_pair(true, QString("Module 3")));
  const auto call = fDialogs.Last();
  EXPECT_EQ(call.Kind, tCallKind::ckInputQuery);
  EXPECT_EQ(call.Text, "Rename module");
  EXPECT_EQ(call.Prompt, "Title");
  EXPECT_EQ(call.DefaultValue, "Module 2");

  answer.reset();
  OSInputQuery("Rename module", "", "Module 2", onClose);  // closed without OK
  ASSERT_TRUE(answer);
  EXPECT_FALSE(answer->first);
}

// ---------------------------------------------------------------------------------------------
// File dialogs

TEST(OSDialogsFilters, DefaultExtensionAndToolkitFilter)
{
  struct tCase
  {
    const char* Filter;
    const char* Ext;
    const char* Qt;
  };
  // The default extension comes from the first pattern of the first group, and "*.*" gives none.
  // Each "Name|patterns" group becomes "Name (patterns)", with ";" between patterns turned into
  // spaces and groups joined by ";;". Text without "|" gives an empty filter.
  const tCase cases[] = {
      {"Korvane 7/6|*.tut", "tut", "Korvane 7/6 (*.tut)"},
      {"MusicXML|*.xml; *.mxl; *.musicxml", "xml", "MusicXML (*.xml *.mxl *.musicxml)"},
      {"Song library|*.db", "db", "Song library (*.db)"},
      {"Libraries|*.db;*.sqlite|All files|*", "db", "Libraries (*.db *.sqlite);;All files (*)"},
      {"All files|*.*", "", "All files (*.*)"},
      {"no filter", "", ""},
      {"", "", ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    EXPECT_EQ(OSFilterDefaultExt(c.Filter), c.Ext);
    EXPECT_EQ(OSFilterToQt(c.Filter), c.Qt);
  }
}

TEST_F(OSDialogsTest, SaveDialogStartsWithTheFileNameAndReturnsTheChosenOne)
{
  QWidget owner;
  QString fileName = "Course.tut";
  fDialogs.AddFiles({"/home/u/Courses/Mine.tut"});
  // The "&" accelerator is dropped from the title. The filter is converted, and its first
  // extension becomes the default suffix.
  EXPECT_TRUE(OSFileDialog(&owner, true, fileName, "&Save course", "Korvane 7/6|*.tut", "/home/u/Courses"));
  EXPECT_EQ(fileName, "/home/u/Courses/Mine.tut");
  const auto call = fDialogs.Last();
  EXPECT_EQ(call.Kind, tCallKind::ckFileDialog);
  EXPECT_EQ(call.Owner, &owner);
  EXPECT_TRUE(call.File.Save);
  EXPECT_FALSE(call.File.MultiSelect);
  EXPECT_EQ(call.File.Title, "Save course");
  EXPECT_EQ(call.File.Filter, "Korvane 7/6 (*.tut)");
  EXPECT_EQ(call.File.DefaultSuffix, "tut");
  EXPECT_EQ(call.File.InitialFolder, "/home/u/Courses");
  EXPECT_EQ(call.File.FileName, "Course.tut");

  // Cancelled: false, and the name stays.
  EXPECT_FALSE(OSFileDialog(nullptr, false, fileName, "Open", "Korvane 7/6|*.tut", ""));
  EXPECT_EQ(fileName, "/home/u/Courses/Mine.tut");
  EXPECT_FALSE(fDialogs.Last().File.Save);
  EXPECT_EQ(fDialogs.Last().File.FileName, "");
}

TEST_F(OSDialogsTest, OpenFilesDialogClearsTheListAndFillsItWhenChosen)
{
  QStringList list{"stale"};
  // The list is emptied before the dialog opens, so a cancelled call leaves it empty rather than
  // stale.
  EXPECT_FALSE(OSOpenFilesDialog(nullptr, list, "Import", "MusicXML|*.xml; *.mxl", ""));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_TRUE(fDialogs.Last().File.MultiSelect);

  fDialogs.AddFiles({"/m/a.xml", "/m/b.mxl"});
  EXPECT_TRUE(OSOpenFilesDialog(nullptr, list, "Import", "MusicXML|*.xml; *.mxl", "/m"));
  EXPECT_EQ(list, (QStringList{"/m/a.xml", "/m/b.mxl"}));
}

// ---------------------------------------------------------------------------------------------
// Assertions

TEST_F(OSDialogsTest, AssertionPrefixesDecideReportShowAndThrow)
{
  struct tCase
  {
    const char* Text;
    tAppStateChanged Event;  // ascNotSet: not reported
    bool Shown;
    bool Throws;
  };
  // Among the prefixes, only _WARN_ shows a box. _ERR_ and a missing or unrecognised prefix throw
  // eAssertionFailed. _WARNHTTP_ neither shows nor reports.
  const tCase cases[] = {
      {"_WARN_tA.B: detail", ascMessageAssertWarning, true, false},
      {"_WARNDEBUG_tA.B: detail", ascMessageAssertWarningDebug, false, false},
      {"_WARNINTERNAL_tA.B: detail", ascMessageAssertWarningInternal, false, false},
      {"_WARNHTTP_tA.B: detail", ascNotSet, false, false},
      {"_ERR_tA.B: detail", ascMessageAssertError, false, true},
      {"_ERRDEBUG_tA.B: detail", ascMessageAssertErrorDebug, false, false},
      {"_ERRINTERNAL_tA.B: detail", ascMessageAssertErrorInternal, false, false},
      {"_DEBUG_tA.B: detail", ascMessageAssertDebug, false, false},
      {"tA.B: detail", ascMessageAssert, false, true},
      {"_warn_tA.B: detail", ascMessageAssert, false, true},  // prefixes are case-sensitive
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Text);
    fAnalytics.Clear();
    fDialogs.Clear();
    int line = 0;
    bool thrown = false;
    try {
      // kvAssert records the file and line of its call, so the expected line is taken from the
      // line just below.
      line = __LINE__ + 1;
      kvAssert(false, c.Text);
    } catch (const eAssertionFailed&) {
      thrown = true;
    }
    EXPECT_EQ(thrown, c.Throws);
    EXPECT_EQ(fDialogs.Count(), c.Shown ? 1 : 0);
    if (c.Shown) {
      EXPECT_EQ(fDialogs.Last().Text, "tA.B: detail (test_uOSDialogs.cpp, line " + QString::number(line) + ")");
    }
    if (c.Event == ascNotSet) {
      EXPECT_EQ(fAnalytics.Count(), 0);
      continue;
    }
    ASSERT_EQ(fAnalytics.Count(), 1);  // a shown warning is not reported a second time
    const auto event = fAnalytics.Last();
    EXPECT_EQ(event.State, c.Event);
    // A lowercase prefix is not recognised, so it stays part of the function name.
    EXPECT_EQ(event.Info.Message.Func, QString(c.Text).startsWith("_warn_") ? "_warn_tA.B" : "tA.B");
    EXPECT_EQ(event.Info.Message.Text, "detail");
    EXPECT_EQ(event.Info.Message.Hint, "test_uOSDialogs.cpp(" + QString::number(line) + ")");
  }
}

TEST_F(OSDialogsTest, FailedAssertionMessageEndsWithFileAndLine)
{
  int line = 0;
  try {
    line = __LINE__ + 1;
    kvAssert(1 + 1 == 3, "tMath.Add: arithmetic is broken");
    // Reached only if kvAssert did not throw.
    FAIL() << "no exception";
  } catch (const eAssertionFailed& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              "tMath.Add: arithmetic is broken (test_uOSDialogs.cpp, line " + QString::number(line) + ")");
  }

  // An empty text, with or without a prefix, says "Assertion failed".
  try {
    line = __LINE__ + 1;
    // The prefix is stripped first, which leaves an empty text, reported as "Assertion failed"
    // with an empty Func.
    kvAssert(false, "_ERR_");
    FAIL() << "no exception";
  } catch (const eAssertionFailed& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              "Assertion failed (test_uOSDialogs.cpp, line " + QString::number(line) + ")");
  }
  EXPECT_EQ(fAnalytics.Last().Info.Message.Text, "Assertion failed");
  EXPECT_EQ(fAnalytics.Last().Info.Message.Func, "");

  // A true condition does not even build the text.
  int built = 0;
  // The comma expression would increment built if it ran. The count staying 0 shows that the text
  // argument is evaluated only on failure.
  kvAssert(true, (++built, QString("x")));
  EXPECT_EQ(built, 0);
}

TEST_F(OSDialogsTest, FailedFormatIsReportedAsInternalExceptionOnceInstalled)
{
  const tOSFormatExceptionHook saved = gOSFormatExceptionHook;
  // OSDialogsInit installs the format-exception hook; the saved hook is put back right after the
  // one call that needs it.
  OSDialogsInit();
  // Three %d placeholders but only two arguments make the format fail. OSFormat then returns the
  // pattern itself, and the failure is reported as an internal exception.
  const QString result = OSFormat("%d.%d.%d", {7, 0});
  gOSFormatExceptionHook = saved;

  EXPECT_EQ(result, "%d.%d.%d");
  EXPECT_EQ(fDialogs.Count(), 0);
  ASSERT_EQ(fAnalytics.Count(), 1);
  EXPECT_EQ(fAnalytics.Last().State, ascMessageExceptionInternal);
  EXPECT_EQ(fAnalytics.Last().Info.Message.Text, "OSFormat");
  EXPECT_FALSE(fAnalytics.Last().Info.Message.Hint.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// The toolkit presenter, driven through its real dialogs

// Clicks the given button of the first visible message box, or closes the active modal dialog
// after a while so that a failing test cannot hang.
void ClickMessageBoxButton(QMessageBox::StandardButton aButton)
{
  // Scans the top-level widgets for a visible QMessageBox that has the requested button and clicks
  // the first match. If none is found, it does nothing.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
      if (QAbstractButton* button = box->button(aButton)) {
        button->click();
        return;
      }
}

TEST(QtDialogPresenter, MessageDialogsReportTheButtonClicked)
{
  tQtDialogPresenter presenter;
  const tMsgDlgButtons yesNo{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo};

  // Asynchronous: the call returns, the close procedure runs when the button is clicked.
  tModalResult asyncResult = -1;
  // In async mode the call returns with the box open, and the close procedure runs only when a
  // button is clicked.
  presenter.MessageDialog("Replace?\r\n\r\nCourse.tut", tMsgDlgType::mtConfirmation, yesNo, tMsgDlgBtn::mbOK,
                          tDialogMode::dmAsync, [&asyncResult](tModalResult r) { asyncResult = r; });
  EXPECT_EQ(asyncResult, -1);
  QMessageBox* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
      shown = box;
  ASSERT_NE(shown, nullptr);
  // The CRLF separators arrive as plain newlines, and a confirmation uses the Question icon.
  EXPECT_EQ(shown->text(), "Replace?\n\nCourse.tut");
  EXPECT_EQ(shown->icon(), QMessageBox::Question);
  ClickMessageBoxButton(QMessageBox::No);
  EXPECT_EQ(asyncResult, mrNo);

  // Synchronous: the call waits until the button is clicked.
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [] { ClickMessageBoxButton(QMessageBox::Yes); });
  clicker.start(20);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget())
      modal->close();
  });
  guard.start(5000);
  tModalResult syncResult = -1;
  presenter.MessageDialog("Delete?", tMsgDlgType::mtWarning, yesNo, tMsgDlgBtn::mbOK, tDialogMode::dmSync,
                          [&syncResult](tModalResult r) { syncResult = r; });
  EXPECT_EQ(syncResult, mrYes);
}

// A message box's symbol is a picture made for the scale of the screen it shows on, at every
// kind; at a scale of 1 the same test runs again in a process whose screen is scaled by 2.
TEST(QtDialogPresenter, MessageSymbolsAreMadeForTheScreenScale)
{
  tQtDialogPresenter presenter;
  for (const tMsgDlgType type :
       {tMsgDlgType::mtInformation, tMsgDlgType::mtConfirmation, tMsgDlgType::mtWarning, tMsgDlgType::mtError}) {
    SCOPED_TRACE(int(type));
    presenter.MessageDialog("Good news!", type, tMsgDlgButtons{tMsgDlgBtn::mbOK}, tMsgDlgBtn::mbOK,
                            tDialogMode::dmAsync, {});
    QMessageBox* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
        shown = box;
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->icon(), QMessageBox::NoIcon);
    // The object name used is QMessageBox's own icon label.
    auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    ASSERT_NE(label, nullptr);
    const QPixmap symbol = label->pixmap();
    const int size = shown->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, shown);
    EXPECT_EQ(symbol.devicePixelRatio(), shown->devicePixelRatio());
    // The picture must have at least the style's icon size in device pixels, for example 64 or
    // more for a 32-pixel icon on a screen scaled by 2.
    EXPECT_GE(symbol.width(), std::floor(size * shown->devicePixelRatio()));
    EXPECT_GE(symbol.height(), std::floor(size * shown->devicePixelRatio()));
    ClickMessageBoxButton(QMessageBox::Ok);
  }
  // The rerun happens only from an unscaled process without QT_SCALE_FACTOR set. The child has the
  // variable set, so it does not start another child.
  if (qApp->devicePixelRatio() == 1.0 && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
    QProcess scaled;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    scaled.setProcessEnvironment(environment);
    scaled.setProcessChannelMode(QProcess::MergedChannels);
    scaled.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=QtDialogPresenter.MessageSymbolsAreMadeForTheScreenScale")});
    ASSERT_TRUE(scaled.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(scaled.readAll());
    EXPECT_EQ(scaled.exitCode(), 0) << output.toStdString();
    // The exit code alone would also be 0 if the filter matched no test, so the output must report
    // exactly one passed test.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
  }
}

// A message's buttons show their captions alone: no standard picture crowds the words.
TEST(QtDialogPresenter, MessageButtonsShowTheirCaptionsWithoutPictures)
{
  // A desktop whose style gives the dialog buttons their standard pictures (as the X11 desktops do).
  class tPicturedButtonsStyle : public QProxyStyle
  {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint aHint, const QStyleOption* aOption, const QWidget* aWidget,
                  QStyleHintReturn* aReturn) const override
    {
      // Forces the hint on whatever the base style says, so the check below holds on every
      // platform.
      if (aHint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons)
        return 1;
      return QProxyStyle::styleHint(aHint, aOption, aWidget, aReturn);
    }
  };
  const QString styleName = QApplication::style()->name();
  // QApplication takes ownership of the new style. tRestore reinstalls a fresh copy of the
  // original style in its destructor, which also runs when an ASSERT returns early.
  QApplication::setStyle(new tPicturedButtonsStyle(QStyleFactory::create(styleName)));
  struct tRestore
  {
    QString Name;
    ~tRestore() { QApplication::setStyle(QStyleFactory::create(Name)); }
  } restore{styleName};
  tQtDialogPresenter presenter;
  presenter.MessageDialog("The course could not be opened.", tMsgDlgType::mtError,
                          tMsgDlgButtons{tMsgDlgBtn::mbOK, tMsgDlgBtn::mbCancel}, tMsgDlgBtn::mbOK,
                          tDialogMode::dmAsync, {});
  QMessageBox* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
      shown = box;
  ASSERT_NE(shown, nullptr);
  QApplication::processEvents();
  ASSERT_EQ(shown->buttons().size(), 2);
  for (QAbstractButton* button : shown->buttons()) {
    EXPECT_FALSE(button->text().isEmpty());
    EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
  }
  ClickMessageBoxButton(QMessageBox::Ok);
}

// A message stands over the window the user works in, centred on it, not somewhere on the screen.
TEST(QtDialogPresenter, AMessageIsCentredOnTheActiveWindow)
{
  QWidget window;
  window.setGeometry(40, 30, 900, 600);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ASSERT_EQ(QApplication::activeWindow(), &window);
  tQtDialogPresenter presenter;
  presenter.MessageDialog("The workbook was changed.", tMsgDlgType::mtConfirmation,
                          tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}, tMsgDlgBtn::mbYes, tDialogMode::dmAsync,
                          {});
  QMessageBox* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible())
      shown = box;
  ASSERT_NE(shown, nullptr);
  // Lets pending events finish placing the box before its frame is measured.
  QApplication::processEvents();
  const QPoint offset = shown->frameGeometry().center() - window.frameGeometry().center();
  // Allows up to 20 pixels of total offset between the two centres, for rounding and frame sizes.
  EXPECT_LE(offset.manhattanLength(), 20) << offset.x() << ", " << offset.y();
  ClickMessageBoxButton(QMessageBox::No);
}

TEST(QtDialogPresenter, AsyncInputQueryReturnsTheEnteredText)
{
  tQtDialogPresenter presenter;
  std::optional<std::pair<bool, QString>> answer;
  // Async mode returns with the dialog open. Accepting it calls the close procedure with OK and
  // the edited text.
  presenter.InputQuery("Rename", "Title", "Old", tDialogMode::dmAsync,
                       [&answer](bool aOk, const QString& aValue) { answer.emplace(aOk, aValue); });
  QInputDialog* dialog = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QInputDialog*>(w); d != nullptr && d->isVisible())
      dialog = d;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->textValue(), "Old");
  dialog->setTextValue("New");
  dialog->accept();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, std::make_pair(true, QString("New")));
}

}  // namespace
