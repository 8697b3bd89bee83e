/*
 * Keeps one window per layer of the main window in an array whose last slot holds the derived
 * current screen, and reports screen changes to analytics. Every write goes through
 * SetLayerWindow, which stores the window and calls ScreenChanged only when the layer's value
 * differs. ScreenChanged derives the current screen from the modal, pop-up and main layers and
 * also compares the overlay and background layers with a second array of last-seen values. The
 * same state becomes the text description sent to analytics and served as diagnostic provider 0.
 * The other methods build toolbar texts from the kernel's selected exercise, size background
 * images and pass course files and interval commands on.
 */
#include "kernel/uVMMain.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uWindowShowingNames.h"
#include "input/uMngr.h"
#include "kernel/uKorKernel.h"
#include "online/uCheckForUpdates.h"
#include "setup/uExSetup.h"
#include "users/uCourseMode.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uRecentFiles.h"

#include <cmath>

namespace {

using enum tWindowShowing;

// Layer indexes into both arrays; slot 7 (cCurrentSlot) follows them and is never a layer of its
// own.
constexpr int cLayerBackground = 0;
constexpr int cLayerMain = 1;
constexpr int cLayerModal = 2;
constexpr int cLayerPopup = 3;
constexpr int cLayerPopup2 = 4;
constexpr int cLayerHome = 5;
constexpr int cLayerOverlay = 6;

const QString cInfinity = QStringLiteral("\u221E");

// The kernel's selected exercise; the assertion names the asking method.
tExcBase& SelectedExercise(const char* aMethod)
{
  // The asserted pointer is dereferenced below, so every caller needs a selected exercise.
  tExcBase* exercise = KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
  kvAssert(exercise,
           QStringLiteral("tVMMain.%1: KorKernel.Exercises.Selected not assigned").arg(QLatin1String(aMethod)));
  return *exercise;
}

bool UsesPercentEvaluation(const tExcBase& aExercise)
{
  return aExercise.ExerciseProperties().Contains(tExerciseProperty::epUsesPercentEvaluation);
}

QString RoundedPercent(float aScore)
{
  // lround rounds halves away from zero: 66.5 gives "67%".
  return QString::number(std::lround(aScore)) + QLatin1Char('%');
}

QString ScreenName(tWindowShowing aWindow)
{
  return QString::fromLatin1(cWindowShowingNames[aWindow]);
}

}  // namespace

tVMMain::tVMMain()
{
  // The current slot starts as wsNone while the main layer can never read wsNone, so the first
  // ScreenChanged call always reports a change.
  fWindowShowingList.fill(wsNone);
  fWindowShowingPrev.fill(wsNone);
  fWindowShowingList[cLayerMain] = wsHome;
  // The lambda captures this; the destructor clears provider 0 so it is not called after the
  // object is gone.
  SetDiagnosticInfoProvider(gDiagnosticInfo, 0, [this] { return GetDiagnosticInfo(); });
}

tVMMain::~tVMMain()
{
  SetDiagnosticInfoProvider(gDiagnosticInfo, 0, {});
}

int tVMMain::LayerOf(tWindowShowing aWindow)
{
  switch (aWindow) {
    case wsNone:
    case wsBackground: return cLayerBackground;
    case wsHome:
    case wsResults:
    case wsPreferences:
    case wsExercise:
    case wsLessonIntro:
    case wsLessonFinish:
    case wsExerciseSetup: return cLayerMain;
    case wsWorkbookEditor:
    case wsWorkbookImport:
    case wsMusicLibrary:
    case wsMusicLibChord:
    case wsMusicLibChordInversion:
    case wsMusicLibChordProgression:
    case wsMusicLibScale:
    case wsMusicXmlImport:
    case wsScoreViewer:
    case wsScoreEditor:
    case wsCloudfileManager:
    case wsExportBackup:
    case wsImportBackup: return cLayerModal;
    case wsExerciseOptions:
    case wsMicrophoneWizard:
    case wsStudentResults:
    case wsAssignmentManager:
    case wsRateApp: return cLayerPopup;
    case wsCloudLogin:
    case wsCloudLoginInfo:
    case wsCourseDescription: return cLayerPopup2;
    case wsTeacherView:
    case wsNormalView:
    case wsChooseLesson:
    case wsChooseActivity: return cLayerHome;
    case wsHelpOverlay: return cLayerOverlay;
  }
  return cLayerBackground;
}

QString tVMMain::LayerName(int aLayer)
{
  // Names are indexed by layer, so layer 0 reads "None" and slot 7 "Current"; anything outside
  // 0..7 gives an empty string.
  static const char* const cNames[cLayerCount] = {"None",   "Main", "Modal",   "Popup",
                                                  "Popup2", "Home", "Overlay", "Current"};
  return aLayer >= 0 && aLayer < cLayerCount ? QString::fromLatin1(cNames[aLayer]) : QString();
}

void tVMMain::SetWindowShowing(tWindowShowing aWindow, bool aShow)
{
  SetLayerWindow(LayerOf(aWindow), aShow ? aWindow : wsNone);
}

tWindowShowing tVMMain::WindowShowingMain() const
{
  const tWindowShowing main = fWindowShowingList[cLayerMain];
  // An empty main layer reads as the home screen, matching SetLayerWindow, which never stores
  // wsNone there.
  return main == wsNone ? wsHome : main;
}

void tVMMain::SetWindowShowingMain(tWindowShowing aValue)
{
  SetLayerWindow(cLayerMain, aValue);
}

tWindowShowing tVMMain::GetLayerWindow(int aLayer) const
{
  if (aLayer < 0 || aLayer >= cLayerCount)
    return wsNone;
  return fWindowShowingList[size_t(aLayer)];
}

void tVMMain::SetLayerWindow(int aLayer, tWindowShowing aWindow)
{
  // Slot 7 is rejected together with negative indexes: only ScreenChanged writes the current slot.
  if (aLayer < 0 || aLayer >= cCurrentSlot) {
    kvWarnInternal(QStringLiteral("tVMMain.SetLayerWindow: layer %1 out of range").arg(aLayer));
    return;
  }
  if (aLayer == cLayerMain && aWindow == wsNone)
    aWindow = wsHome;
  // An unchanged value returns before ScreenChanged, so repeated calls report nothing.
  if (fWindowShowingList[size_t(aLayer)] == aWindow)
    return;
  fWindowShowingList[size_t(aLayer)] = aWindow;
  ScreenChanged();
}

tWindowShowing tVMMain::GetCurrentScreen() const
{
  // The overlay and background layers never become the current screen; modal wins over both pop-up
  // layers, e.g. a modal music library with pop-up exercise options gives the music library.
  for (int layer : {cLayerModal, cLayerPopup, cLayerPopup2})
    if (fWindowShowingList[size_t(layer)] != wsNone)
      return fWindowShowingList[size_t(layer)];
  const tWindowShowing main = fWindowShowingList[cLayerMain];
  // Home-screen views count only while the main layer shows the home screen; in an exercise they
  // stay stored but are not current.
  if (main == wsHome && fWindowShowingList[cLayerHome] != wsNone)
    return fWindowShowingList[cLayerHome];
  return main;
}

void tVMMain::ScreenChanged()
{
  const tWindowShowing current = GetCurrentScreen();
  // The previous value is the current slot as of the last call, so the previous screen is
  // rewritten on every call, even when the screen did not change.
  const tWindowShowing previous = fWindowShowingList[cCurrentSlot];
  fWindowShowingList[cCurrentSlot] = current;
  fWindowShowingPrev[cCurrentSlot] = previous;

  // Overlay and background are compared with their last-seen copies, so showing the help overlay
  // over an unchanged screen still counts as a change.
  bool changed = current != previous || fWindowShowingList[cLayerOverlay] != fWindowShowingPrev[cLayerOverlay];
  fWindowShowingPrev[cLayerOverlay] = fWindowShowingList[cLayerOverlay];
  changed = changed || fWindowShowingList[cLayerBackground] != fWindowShowingPrev[cLayerBackground];
  fWindowShowingPrev[cLayerBackground] = fWindowShowingList[cLayerBackground];

  // Reported whether analytics is enabled or not: the analytics object decides.
  if (changed)
    if (tAnalyticsSink* sink = AnalyticsSink()) {
      tAppStateInfo info;
      info.AppStateScreen(current, previous, GetScreenDescription(true));
      sink->AppStateChanged(tAppStateChanged::ascScreen, info);
    }
}

QString tVMMain::GetScreenDescription(bool aWithDetails) const
{
  QString result = ScreenName(GetCurrentScreen());
  if (!aWithDetails)
    return result;
  result += QStringLiteral(" - ");
  // The separator goes before every entry but the first, which directly follows " - ".
  auto add = [&result](const QString& aName, tWindowShowing aWindow) {
    if (!result.endsWith(QStringLiteral(" - ")))
      result += QLatin1Char(';');
    result += aName + QLatin1Char(':') + ScreenName(aWindow);
  };
  // The order differs from GetCurrentScreen: the overlay is listed right after the modal layer.
  for (int layer : {cLayerModal, cLayerOverlay, cLayerPopup, cLayerPopup2})
    if (fWindowShowingList[size_t(layer)] != wsNone)
      add(LayerName(layer), fWindowShowingList[size_t(layer)]);
  if (fWindowShowingList[cLayerMain] == wsHome && fWindowShowingList[cLayerHome] != wsNone)
    add(LayerName(cLayerHome), fWindowShowingList[cLayerHome]);
  // Previous is the current screen as it stood before the last ScreenChanged call.
  if (fWindowShowingPrev[cCurrentSlot] != wsNone)
    add(QStringLiteral("Previous"), fWindowShowingPrev[cCurrentSlot]);
  if (fWindowShowingList[cLayerBackground] != wsNone)
    add(LayerName(cLayerBackground), fWindowShowingList[cLayerBackground]);
  return result;
}

QRectF tVMMain::CalcBackgroundImageBounds(double aClientWidth, double aClientHeight, double aBitmapWidth,
                                          double aBitmapHeight)
{
  // A picture that did not load has no size: there is no ratio to keep.
  if (aBitmapWidth <= 0 || aBitmapHeight <= 0 || aClientHeight <= 0)
    return QRectF(0, 0, aClientWidth, aClientHeight);
  // Example: client 800x600 (ratio 1.33), bitmap 1000x500 (ratio 2): the client is not wider, so
  // height 600, width 1200, left -200, top 0; the image overflows sideways, centred.
  const double ratio = aBitmapWidth / aBitmapHeight;
  double width = 0;
  double height = 0;
  if (aClientWidth / aClientHeight > ratio) {
    width = aClientWidth;
    height = aClientWidth / ratio;
  } else {
    height = aClientHeight;
    width = ratio * aClientHeight;
  }
  const double left = (aClientWidth - width) / 2;
  const double top = (aClientHeight - height) / 2;
  return QRectF(left, top, width, height);
}

void tVMMain::ManualCheckForUpdates()
{
  tUpdateCheck::CheckForUpdates();
}

// ---------------------------------------------------------------------------------------------
// Texts of the selected exercise

int tVMMain::GetQuestionsAskedCount() const
{
  return SelectedExercise("GetQuestionsAskedCount").Stats().QuestionsAsked;
}

QString tVMMain::GetLastResultStr() const
{
  const tExcBase& exercise = SelectedExercise("GetLastResultStr");
  const tExerciseStatistics& stats = exercise.Stats();
  // The flow's own answered flag is used when the exercise has a flow; otherwise the statistics
  // decide.
  const bool answered = exercise.Flow() ? exercise.Flow()->QuestionIsAnswered : stats.Answered();
  if (!answered || stats.QuestionsAnswered == 0)
    return QStringLiteral("?");
  if (UsesPercentEvaluation(exercise))
    return RoundedPercent(stats.LastResult.Score);
  // A score above 50 picks text 230, 50 or below text 233.
  return gProgStr[stats.LastResult.Score > 50 ? 230 : 233];
}

QString tVMMain::GetQuestionResultShort() const
{
  const tExcBase& exercise = SelectedExercise("GetQuestionResultShort");
  const tExerciseStatistics& stats = exercise.Stats();
  const int asked = stats.QuestionsAsked;
  const int inLesson = stats.QuestionsInLesson;
  // Nothing asked and no question count gives only the infinity sign; no count with questions
  // asked uses infinity as the total below.
  if (inLesson == 0 && asked == 0)
    return cInfinity;
  if (asked == 0)
    return OSFormat(gProgStr[247], {inLesson});
  // Past the lesson's count the supplemental questions join the total: 10 in the lesson, 12 asked
  // and 2 supplemental give a total of 12.
  QString of;
  if (inLesson == 0)
    of = cInfinity;
  else if (asked > inLesson)
    of = QString::number(inLesson + stats.SupplementalQuestions);
  else
    of = QString::number(inLesson);
  const tExSetupBase* setup = exercise.ExerciseSetup();
  // When the setup forces per-question evaluation off, the score is left out of the text.
  if (setup && setup->Permissions().GetForcedOff(tControlledSetting::lsShowEvalEachQuestion))
    return OSFormat(gProgStr[248], {asked, of});
  // "-" until an answer exists, so no score is shown before the first answer.
  const QString score = stats.QuestionsAnswered == 0 ? QStringLiteral("-") : RoundedPercent(stats.TotalScore());
  return OSFormat(gProgStr[243], {asked, of, score});
}

QString tVMMain::GetLabelCorrectTotal() const
{
  const tExcBase& exercise = SelectedExercise("GetLabelCorrectTotal");
  if (UsesPercentEvaluation(exercise))
    return {};
  // The statistics' CorrectAnswers is the mean score (100 for one right answer); the label counts
  // right answers: the score sum in whole answers.
  const tExerciseStatistics& stats = exercise.Stats();
  // Example: answers scoring 100, 100 and 50 sum to 250; 2.5 rounds to 3 correct.
  const int correct = int(std::lround(stats.TotalResultSum / 100.0));
  return OSFormat(gProgStr[220], {correct, stats.QuestionsAnswered});
}

QString tVMMain::GetLabelQuestionXresult() const
{
  const tExcBase& exercise = SelectedExercise("GetLabelQuestionXresult");
  return OSFormat(gProgStr[244], {exercise.Stats().QuestionsAsked, GetLastResultStr()});
}

QString tVMMain::GetLabelScoreValue() const
{
  const tExerciseStatistics& stats = SelectedExercise("GetLabelScoreValue").Stats();
  return QString::number(std::lround(stats.TotalScore())) + QStringLiteral("% - ") +
         gProgStr.GetScoreString(stats.TotalScore(), stats.ResultFailLevel);
}

QString tVMMain::GetCurrentLessonShort(const tCourseLesson* aLesson) const
{
  // Without a lesson, text 5264 and the selected exercise's title; only this branch asserts a
  // selected exercise.
  if (!aLesson)
    return gProgStr[5264] + QStringLiteral(" - ") +
           gProgStr.ExerciseTitle(SelectedExercise("GetCurrentLessonShort").ExerciseID());
  QString result =
      OSFormat(gProgStr[6112] + QStringLiteral(" %d.%d"), {aLesson->ModuleIndex() + 1, aLesson->LessonIndex() + 1});
  if (!aLesson->HasOption(tLessonOption::loInstructionLesson))
    result += QStringLiteral(" - ") + gProgStr.ExerciseTitle(aLesson->GetExerciseID());
  return result;
}

void tVMMain::AddRelativeTone(int aDiatonicInterval)
{
  // Unlike the text methods this one does not assert: a missing exercise simply leaves everything
  // unchanged.
  tExcBase* exercise = KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
  if (!exercise || !exercise->GetExerciseProperty(tExerciseProperty::epCanAddIntervals) ||
      exercise->ExerciseState() != tExerciseState::esSelectedActive)
    return;
  // Only a note-editing voice manager takes the interval; other managers are left untouched.
  if (auto* manager = dynamic_cast<tMngrEditVoice*>(exercise->InstrumentManager()))
    manager->AddInterval(aDiatonicInterval);
}

void tVMMain::SetUserAssignedCourse(const QString& aCoursePath)
{
  // Refused without a kernel or while an exercise is selected, so a course is taken only from the
  // home screen.
  if (!KorKernel || (KorKernel->Exercises() && KorKernel->Exercises()->Selected())) {
    kvWarnInternal(QStringLiteral("tVMMain.SetUserAssignedCourse: only allowed in Homescreen"));
    return;
  }
  tLessonVersion version = tLessonVersion::lvNotSet;
  // version, written by GetCourse, is read only when loading fails, to tell a course of a future
  // lesson version from other failures.
  if (gCourseCache.GetCourse(aCoursePath, tCourseCategory::ccUserAssigned, true, version)) {
    // On success the file becomes a recent file and the login user's assigned course, and the home
    // screen reloads.
    if (tRecentFiles* recent = KorKernel->RecentFiles())
      recent->AddFilename(aCoursePath);
    if (gLocalUsers && gLocalUsers->LoginUser())
      gLocalUsers->LoginUser()->CourseMode().SetUserAssignedCourse(aCoursePath);
    if (iVMHomeScreen* home = KorKernel->VMHomeScreen())
      home->RefreshContents(false, false);
    return;
  }
  if (version == tLessonVersion::lvFuture)
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr[5017], aCoursePath);
  else
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[5014], aCoursePath);
}
