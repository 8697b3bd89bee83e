// What the home screen shows around the choice: pass states of modules and lessons from the
// organised results, course icons, the online login status and the live-information text.
#include "screens/home/uVMHomeScreen.h"

#include "courses/uCourseIconAssets.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "screens/results/uVMResults.h"
#include "users/uLogin.h"
#include "users/uResultsView.h"

namespace {

tLoginUser* LoginUser()
{
  // The result is null when the user store itself is absent.
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

bool IsOnline(tUserAuthentication aValue)
{
  // Both cloud states count here, so a cloud account is treated the same in the online and the
  // offline cloud state.
  return aValue == tUserAuthentication::uaCloudOnline || aValue == tUserAuthentication::uaCloudOffline;
}

QString AuthenticationName(tUserAuthentication aValue)
{
  // The names follow the enum order; an ordinal outside the table is printed as its number
  // instead.
  static const char* const cNames[] = {"uaNone", "uaLocal", "uaCloudOnline", "uaCloudOffline"};
  const int i = Ord(aValue);
  return i >= 0 && i < int(std::size(cNames)) ? QString::fromLatin1(cNames[i]) : QString::number(i);
}

// The organised results as the results view model holds them (nothing without it).
tResultSumBaseList* ResultsRoot()
{
  return gVMResults ? gVMResults->GetOrganizedResults() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Results

void tVMHomeScreen::CreateResults()
{
  // Both result calls pass true to the results model and do nothing when no results model exists.
  if (gVMResults)
    gVMResults->PrepareResults(true);
}

void tVMHomeScreen::UpdateResults()
{
  if (gVMResults)
    gVMResults->UpdateResults(true);
}

// Walks the organised results tree: the course node by item ID, then an optional activity node,
// then the module, then the lesson, as the packed node ID directs. On success exactly one output
// is set: the module list when no lesson is encoded, else the lesson's results.
bool tVMHomeScreen::GetResults(int64_t aItemID, int aNodeID, tResultSumList*& aModuleResults,
                               tResultList*& aLessonResults)
{
  aModuleResults = nullptr;
  aLessonResults = nullptr;
  const tResultSumBaseList* root = ResultsRoot();
  if (!root)
    return false;
  // 1. The course.
  tResultSumBase* courseNode = root->GetItemByID(aItemID);
  if (!courseNode)
    return false;
  auto* node = dynamic_cast<tResultSumList*>(courseNode);
  if (!node) {
    // A leaf has no children: nothing below it is found.
    kvWarnInternal(QStringLiteral("tVMHomeScreen.GetResults: lResultSumBase not tResultSumList"));
    return false;
  }
  // aNodeID packs activity, module and lesson together; GetPassState builds it with SetIDs and
  // passes its Value.
  const tEncodedIDsHelper ids{uint32_t(aNodeID)};
  // 2. The activity of a course organised by exercise; a missing one leaves the course node.
  if (ids.GetActivity() != Ord(tExerciseID::excNone)) {
    // A child that is not a list is reported, and the walk goes on from the course node.
    if (tResultSumBase* child = node->GetItemByID(ids.GetActivity())) {
      if (auto* activity = dynamic_cast<tResultSumList*>(child))
        node = activity;
      else
        kvWarnInternal(QStringLiteral("tVMHomeScreen.GetResults: Activity-lResultNode not tResultSumList"));
    }
  }
  // 3. The module.
  if (ids.GetModule() < 0)
    return false;
  tResultSumBase* moduleChild = node->GetItemByID(ids.GetModule());
  if (!moduleChild)
    return false;
  auto* module = dynamic_cast<tResultSumList*>(moduleChild);
  if (!module) {
    kvWarnInternal(QStringLiteral("tVMHomeScreen.GetResults: Module-lResultNode not tResultSumList"));
    return false;
  }
  // 4.-5. The module itself, or its lesson.
  if (ids.GetLesson() < 0) {
    aModuleResults = module;
    return true;
  }
  // A lesson that is missing or is not a tResultList gives false, with both outputs left null.
  if (auto* lesson = dynamic_cast<tResultList*>(module->GetItemByID(ids.GetLesson()))) {
    aLessonResults = lesson;
    return true;
  }
  return false;
}

tPassState tVMHomeScreen::GetPassState(uint64_t aCourseID, const tCourseModule* aModule, int aModuleIndex,
                                       int aLessonIndex, int& aScorePercent, int& aCompletedPercent)
{
  // -1 in either output means there is no number to show; GetPassStateDetails tests for exactly
  // that.
  aScorePercent = -1;
  aCompletedPercent = -1;
  tEncodedIDsHelper ids;
  // The module's exercise is encoded as the activity, so the look-up descends into that activity
  // node. A null module encodes excNone and skips that level.
  ids.SetIDs(Ord(aModule ? aModule->ExerciseID() : tExerciseID::excNone), aModuleIndex, aLessonIndex);
  tResultSumList* moduleNode = nullptr;
  tResultList* lessonNode = nullptr;
  // The course node's ID is the course ID's 64 bits.
  if (!GetResults(int64_t(aCourseID), int(ids.Value()), moduleNode, lessonNode))
    return tPassState::pstNotSet;
  if (aLessonIndex >= 0) {
    if (!lessonNode)
      return tPassState::pstNotSet;
    // The score is set only after at least one answered question, so an untried lesson shows no 0
    // %.
    if (lessonNode->SumQuestionsAnswered() > 0)
      aScorePercent = lessonNode->ScoreSumBestAttemptCompleted();
    switch (lessonNode->PassStatus()) {
      // A failed lesson shows as in progress. Both accepted and passed show as passed.
      case tPassStatus::pasFailed: return tPassState::pstInProgress;
      case tPassStatus::pasAccepted:
      case tPassStatus::pasPassed: return tPassState::pstPassed;
      default: return tPassState::pstNotSet;
    }
  }
  if (!moduleNode)
    return tPassState::pstNotSet;
  // For a module, 100 % of lessons passed means passed even without answered questions. 40 %
  // passed with answers gives in progress, and 40 % without answers gives not set.
  const int passed = moduleNode->LessonsPassedPercent();
  const bool answered = moduleNode->SumQuestionsAnswered() > 0;
  if (answered)
    aCompletedPercent = moduleNode->LessonsCompletedPercent();
  if (passed == 100)
    return tPassState::pstPassed;
  if (answered && passed > 0)
    return tPassState::pstInProgress;
  return tPassState::pstNotSet;
}

tVectorSymbolID tVMHomeScreen::GetPassStateSymbol(tPassState aPassState)
{
  switch (aPassState) {
    case tPassState::pstInProgress: return tVectorSymbolID::vsArrowRight;
    case tPassState::pstPassed: return tVectorSymbolID::vsCorrect;
    // Not set, and any other state, gets no symbol.
    default: return tVectorSymbolID::vsNone;
  }
}

uint32_t tVMHomeScreen::GetPassStateDetailsColor(tPassState aPassState)
{
  switch (aPassState) {
    case tPassState::pstInProgress: return 0xFFFFA500u;  // orange
    case tPassState::pstPassed: return 0xFF90EE90u;      // light green
    default: return 0;                                   // fully transparent
  }
}

QString tVMHomeScreen::GetPassStateDetails(bool aLesson, tPassState aPassState, int aScorePercent,
                                           int aCompletedPercent)
{
  // The order of precedence is score, then completion percentage, then the passed state without
  // numbers. A score of 80 therefore shows the score text even for a passed lesson; lessons and
  // modules differ only in the text for passed without numbers.
  if (aScorePercent >= 0)
    return OSFormat(QStringLiteral("%s: %d %%"), {gProgStr[4606], aScorePercent});
  if (aCompletedPercent >= 0)
    return OSFormat(gProgStr[4572], {aCompletedPercent});
  if (aLesson && aPassState == tPassState::pstPassed)
    return OSFormat(QStringLiteral("%s: -"), {gProgStr[4606]});
  if (!aLesson && aPassState == tPassState::pstPassed)
    return OSFormat(QStringLiteral("%s"), {gProgStr[6360]});
  return {};
}

// ---------------------------------------------------------------------------------------------
// Course icons and login status

void tVMHomeScreen::AssignCourseImageToBitmap(tTrainingModeItem* aTrainingModeItem, QImage* aBitmap)
{
  // A null entry or bitmap leaves the bitmap untouched.
  if (!aTrainingModeItem || !aBitmap)
    return;
  tCourseIconAssets::AssignCourseImageToBitmap(aTrainingModeItem->CourseHeader(), aTrainingModeItem->CourseCategory(),
                                               aBitmap);
}

// No authentication and local accounts show no name, and both cloud states show the cloud user
// name. An ordinal outside the enum falls out of the switch and is reported by name or number.
QString tVMHomeScreen::GetCloudLoginStatus()
{
  tLoginUser* user = LoginUser();
  if (!user)
    return {};
  switch (user->UserAuthentication()) {
    case tUserAuthentication::uaNone:
    case tUserAuthentication::uaLocal: return {};
    case tUserAuthentication::uaCloudOnline:
    case tUserAuthentication::uaCloudOffline: return user->CloudUsername();
  }
  kvWarnInternal(
      OSFormat(QStringLiteral("tVMHomeScreen.GetCloudLoginStatus: unsupported value of UserAuthentication:%s"),
               {AuthenticationName(user->UserAuthentication())}));
  return {};
}

const QImage& tVMHomeScreen::GetCloudLoginBitmap()
{
  // The "off" image stays for no user, no authentication, local accounts and unknown values.
  QString id = QStringLiteral("AID_CloudLogin_off");
  tLoginUser* user = LoginUser();
  const tUserAuthentication auth = user ? user->UserAuthentication() : tUserAuthentication::uaNone;
  switch (auth) {
    case tUserAuthentication::uaCloudOnline: id = QStringLiteral("AID_CloudLogin_on"); break;
    case tUserAuthentication::uaCloudOffline: id = QStringLiteral("AID_CloudLogin_offline"); break;
    case tUserAuthentication::uaNone:
    case tUserAuthentication::uaLocal: break;
    default:
      kvWarnInternal(
          OSFormat(QStringLiteral("tVMHomeScreen.GetCloudLoginBitmap: unsupported value of UserAuthentication:%s"),
                   {AuthenticationName(auth)}));
  }
  // A static empty image is returned when there is no asset container, so the returned reference
  // stays valid.
  static const QImage cNone;
  return gAssetContainer ? gAssetContainer->GetBitmap(id) : cNone;
}

// ---------------------------------------------------------------------------------------------
// Live information

tLiveInfo::tBehavior tVMHomeScreen::GetInfoBehavior(tLiveInfo::tBehavior aBehavior)
{
  tLoginUser* user = LoginUser();
  // Test behaviours are picked only when normal behaviour is asked for and the user is a cloud
  // user of that account. In every other case aBehavior passes through unchanged.
  if (aBehavior != tLiveInfo::tBehavior::cibNormal || !user || !IsOnline(user->UserAuthentication()) ||
      user->CloudAccountname() != QLatin1String("kvschool"))
    return aBehavior;
  if (user->CloudUsername() == QLatin1String("newsprobeselective"))
    return tLiveInfo::tBehavior::cibUseTestTextFilter;
  if (user->CloudUsername() == QLatin1String("newsprobeglobal"))
    return tLiveInfo::tBehavior::cibUseTestTextAny;
  return aBehavior;
}

tLiveInfoUserKind tVMHomeScreen::GetInfoUserKind()
{
  tLoginUser* user = LoginUser();
  if (!user || !IsOnline(user->UserAuthentication()))
    return tLiveInfoUserKind::likAny;
  // gLocalUsers is non-null here, because LoginUser returned a user only through it.
  return gLocalUsers->IsUserTeacher() ? tLiveInfoUserKind::likCloudTeacher : tLiveInfoUserKind::likCloudStudent;
}

void tVMHomeScreen::RequestInfoText(tStringNotifyEvent aCallbackOnSuccess, tLiveInfo::tBehavior aBehavior)
{
  // The behaviour is set on the shared live-info object before the request is made; the user kind
  // and the OS country code go along with the request.
  gLiveInfo.SetBehavior(GetInfoBehavior(aBehavior));
  gLiveInfo.GetInfoText(std::move(aCallbackOnSuccess), GetInfoUserKind(), OSGetCountryCode());
}
