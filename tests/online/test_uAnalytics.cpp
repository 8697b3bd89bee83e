// Usage analytics: the hits' query (order, escaping, cut texts, the keys an event leaves out),
// start-up with the events collected before the first login, user changes, closing, exercise and
// activity rules, and that nothing leaves without a measurement id.
#include "online/uAnalytics.h"

#include "foundation/uClock.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_Paths.h"
#include "online/uAsyncHTTP.h"
#include "sound/uMidiOut.h"
#include "support/kvFakeClock.h"
#include "support/kvFakeCloudService.h"
#include "support/kvTempRoot.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

namespace {

using enum tAppStateChanged;
using tPairs = std::vector<std::pair<QString, QString>>;

// The pairs of a query as sent ("%20" and "%26" left as they are).
tPairs Pairs(const QString& aAddress)
{
  tPairs pairs;
  const QString query = aAddress.mid(aAddress.indexOf(u'?') + 1);
  for (const QString& part : query.split(u'&')) {
    const qsizetype eq = part.indexOf(u'=');
    pairs.emplace_back(part.left(eq), part.mid(eq + 1));
  }
  return pairs;
}

QString Value(const tPairs& aPairs, const QString& aKey)
{
  for (const auto& [key, value] : aPairs)
    if (key == aKey)
      return value;
  return QStringLiteral("<absent>");
}

class tTestMidiOut : public tMidiOut
{
public:
  tTestMidiOut(tMidiOutType aType, bool aReduced = false) : tMidiOut(1, 0, "test", aType), fReduced(aReduced) {}
  bool GetOpened() const override { return false; }
  bool Open() override { return false; }
  bool IsReducedDefaultSoundFont() const override { return fReduced; }
  void ListBanks(tStringObjectList*) override {}
  bool fReduced;
};

class tAnalyticsTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    tGUINotify::Init();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    tAnalytics::SetEndpointForTests(fService.BaseUrl() + "g/collect", "G-KVTEST0001");
    fAnalytics = std::make_unique<tAnalytics>();
    fAnalytics->OnGetClientIdInfo = [](QString& aId, bool& aCreated) {
      aId = QStringLiteral("{CLIENT}");
      aCreated = false;
    };
    fAnalytics->fOnPostHit = [this](const QString& aAddress) {
      std::lock_guard lock(fLock);
      fHits.push_back(aAddress);
      fTimes.push_back(std::chrono::steady_clock::now());
    };
  }
  void TearDown() override
  {
    fAnalytics.reset();
    gLocalUsers.reset();
    gAsyncHTTPManager.reset();
    tAnalytics::SetEndpointForTests(QString(), QString());
    tGUINotify::Init();
    tTempRootTest::TearDown();
  }

  void Event(tAppStateChanged aState, const tAppStateInfo& aInfo = tAppStateInfo())
  {
    fAnalytics->AppStateChanged(aState, aInfo);
  }
  void Login() { tGUINotify::NotifyAll(tGUINotifyEventType::gnyAfterUserLogin); }
  // A copy made under the lock (the list itself is never shared with the sending thread).
  QStringList Hits()
  {
    std::lock_guard lock(fLock);
    QStringList hits;
    for (const QString& hit : fHits)
      hits << hit;
    return hits;
  }
  QStringList EventNames()
  {
    QStringList names;
    for (const QString& hit : Hits())
      names << Value(Pairs(hit), "en");
    return names;
  }
  void ClearHits()
  {
    std::lock_guard lock(fLock);
    fHits.clear();
    fTimes.clear();
  }
  tPairs LastPairs() { return Pairs(Hits().last()); }

  tFakeClock fClock;
  tFakeCloudService fService;
  std::unique_ptr<tAnalytics> fAnalytics;
  std::mutex fLock;
  std::vector<QString> fHits;
  std::vector<std::chrono::steady_clock::time_point> fTimes;
};

}  // namespace

// The query: base fields in table order, then custom, per-event, user and event pairs; a local
// user's hits have no "uid" and no "up.user_login"; an online user gets them and a new session.
TEST_F(tAnalyticsTest, QueryOrderAndUsers)
{
  Login();
  ASSERT_EQ(EventNames(), QStringList{"startup"});
  fClock.AdvanceMs(1500);
  Event(ascSettings);
  const tPairs pairs = LastPairs();
  QStringList keys;
  for (const auto& [key, value] : pairs)
    keys << key;
  const QStringList baseKeys{"v",    "tid", "sr",  "ul",   "cid", "_s",   "uaa", "uab", "uafvl",
                             "uamb", "uam", "uap", "uapv", "uaw", "_dbg", "uid", "sid"};
  QStringList presentBase;
  for (const QString& key : keys)
    if (baseKeys.contains(key))
      presentBase << key;
  EXPECT_EQ(keys.mid(0, presentBase.size()), presentBase) << keys.join(",").toStdString();
  EXPECT_EQ(keys.first(), "v");
  EXPECT_EQ(Value(pairs, "v"), "2");
  EXPECT_EQ(Value(pairs, "tid"), "G-KVTEST0001");
  EXPECT_EQ(Value(pairs, "cid"), "{CLIENT}");
  EXPECT_EQ(Value(pairs, "uamb"), "0");
  EXPECT_EQ(Value(pairs, "uid"), "<absent>");
  EXPECT_EQ(Value(pairs, "up.user_login"), "<absent>");
  EXPECT_EQ(Value(pairs, "uap"), "<absent>");
  EXPECT_EQ(Value(pairs, "ep.device_model"), "WinPC");
  EXPECT_EQ(Value(pairs, "ep.cpu_mode"), "CPUX64");
  EXPECT_EQ(Value(pairs, "ep.device_type"), "Unknown");
  EXPECT_EQ(Value(pairs, "ep.build_target"), "RELEASE_BETA");
  const qsizetype sid = keys.indexOf("sid"), app = keys.indexOf("ep.app_name"),
                  screen = keys.indexOf("epn.time_startup"), en = keys.indexOf("en");
  EXPECT_TRUE(sid < app && app < screen && screen < en) << keys.join(",").toStdString();
  EXPECT_EQ(keys.last(), "epn.settings_inputlatency");
  EXPECT_EQ(Value(pairs, "epn.time_startup"), "2");
  const QString localSession = fAnalytics->SessionId();
  EXPECT_EQ(Value(pairs, "sid"), localSession);

  // An online user logs in: logoff and login carry the new user's id and a new session.
  gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                    gPath.UsersFolder());
  ASSERT_TRUE(gLocalUsers->LogUserIn({}, "ann", {}, false));
  gLocalUsers->LoginUser()->SetCloudAccountname("acc");
  gLocalUsers->LoginUser()->SetCloudUsername("ann");
  gLocalUsers->LoginUser()->SetUserAuthentication(tUserAuthentication::uaCloudOnline);
  ClearHits();
  Login();
  ASSERT_EQ(EventNames(), (QStringList{"logoff", "login"}));
  const QString uid = QStringLiteral("YWNj.YW5u");  // Base64 of "acc" and "ann"
  for (const QString& hit : Hits()) {
    EXPECT_EQ(Value(Pairs(hit), "uid"), uid);
    EXPECT_EQ(Value(Pairs(hit), "up.user_login"), uid);
    EXPECT_NE(Value(Pairs(hit), "sid"), localSession);
  }
}

// Escaping, cut texts, and the keys each event leaves out.
TEST_F(tAnalyticsTest, EventTables)
{
  Login();
  tAppStateInfo info;
  info.AppStateSettings(QString::fromUtf8("Out & put+/=\xC3\xA9"), "Piano", -1, -1);
  Event(ascSettings, info);
  tPairs pairs = LastPairs();
  EXPECT_EQ(Value(pairs, "ep.settings_output"), QString::fromUtf8("Out%20%26%20put+/=\xC3\xA9"));
  EXPECT_EQ(Value(pairs, "epn.settings_latency"), "<absent>");
  EXPECT_EQ(Value(pairs, "epn.settings_inputlatency"), "-1");

  QString text;
  for (int i = 0; i < 15; ++i)
    text += QStringLiteral("abcdefgh\r\n");  // 150 characters
  info.AppStateMessage(text, "hint", "tX.Y", "Home - details", "lesson", "");
  Event(ascMessageAlert, info);
  pairs = LastPairs();
  EXPECT_EQ(Value(pairs, "en"), "message_alert");
  EXPECT_EQ(Value(pairs, "ep.message_type"), "MessageAlert");
  const QString sent = Value(pairs, "ep.message_text");
  EXPECT_EQ(sent.size(), 100);
  EXPECT_TRUE(sent.startsWith("abcdefgh;abcdefgh;"));
  EXPECT_EQ(Value(pairs, "ep.context_screen"), "Home");
  EXPECT_EQ(Value(pairs, "ep.context_screen_full"), "Home%20-%20details");
  EXPECT_EQ(Value(pairs, "ep.message_collected"), "<absent>");

  info.AppStateExerciseDefault();
  info.Exercise.CourseId = 0x1FFFFFFFFull;  // low 32 bits read as signed: -1
  info.Exercise.QuestionsAsked = 10;
  Event(ascExerciseBegin, info);
  pairs = LastPairs();
  EXPECT_EQ(Value(pairs, "ep.exercise_course_id"), "-1");
  EXPECT_EQ(Value(pairs, "epn.exercise_questions"), "10");
  for (const char* key : {"epn.exercise_time", "epn.exercise_finished", "epn.exercise_answered", "epn.exercise_score"})
    EXPECT_EQ(Value(pairs, key), "<absent>") << key;

  // Begin then end sends both, the end with the time since the begin; finish then end only the
  // finish.
  fClock.AdvanceMs(2600);
  info.Exercise.Finished = true;
  Event(ascExerciseEnd, info);
  pairs = LastPairs();
  EXPECT_EQ(Value(pairs, "en"), "exercise_end");
  EXPECT_EQ(Value(pairs, "epn.exercise_time"), "3");
  EXPECT_EQ(Value(pairs, "epn.exercise_finished"), "1");
  ClearHits();
  Event(ascExerciseBegin, info);
  Event(ascExerciseFinish, info);
  Event(ascExerciseEnd, info);
  EXPECT_EQ(EventNames(), (QStringList{"exercise_begin", "exercise_finish"}));

  EXPECT_EQ(tAnalytics::SoundText(nullptr, nullptr), "");
  tTestMidiOut full(tMidiOutType::mtSoundFontDefault), reduced(tMidiOutType::mtSoundFontDefault, true),
      port(tMidiOutType::mtDeviceOutport), file(tMidiOutType::mtSoundFont);
  EXPECT_EQ(tAnalytics::SoundText(&full, &full), "00SF1");
  EXPECT_EQ(tAnalytics::SoundText(&port, &port), "33");
  EXPECT_EQ(tAnalytics::SoundText(&port, &reduced), "30SF0");
  EXPECT_EQ(tAnalytics::SoundText(&file, &port), "13");
}

// Three warnings before the first login follow "startup" 100 ms apart, marked "collected"; a
// screen shown before the login is one page view after "startup"; the same screen again sends
// nothing, another one a page view with the previous screen.
TEST_F(tAnalyticsTest, CollectedBeforeLogin)
{
  tAppStateInfo info;
  for (int i = 0; i < 3; ++i) {
    info.AppStateMessage(QStringLiteral("warning %1").arg(i), "", "tX.Y", "", "", "");
    Event(ascMessageAssertWarning, info);
  }
  info.AppStateScreen(tWindowShowing::wsHome, tWindowShowing::wsNone, "");
  Event(ascScreen, info);
  Event(ascExerciseBegin);  // dropped before the login
  EXPECT_TRUE(Hits().isEmpty());
  EXPECT_EQ(fAnalytics->CollectedCount(), 3);

  Login();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Hits().size() == 5; }, 5000));
  EXPECT_EQ(EventNames(), (QStringList{"startup", "page_view", "message_assert", "message_assert", "message_assert"}));
  const QStringList hits = Hits();
  EXPECT_EQ(Value(Pairs(hits[1]), "ep.screen_name"), "Home");
  for (int i = 0; i < 3; ++i) {
    const tPairs pairs = Pairs(hits[2 + i]);
    EXPECT_EQ(Value(pairs, "ep.message_collected"), "collected");
    EXPECT_EQ(Value(pairs, "ep.message_text"), QStringLiteral("warning%20%1").arg(i));
  }
  {
    std::lock_guard lock(fLock);
    for (int i = 3; i < 5; ++i)
      EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(fTimes[i] - fTimes[i - 1]).count(), 90);
  }
  ClearHits();
  Event(ascScreen, info);
  EXPECT_TRUE(Hits().isEmpty());
  info.AppStateScreen(tWindowShowing::wsResults, tWindowShowing::wsHome, "");
  Event(ascScreen, info);
  ASSERT_EQ(Hits().size(), 1);
  EXPECT_EQ(Value(LastPairs(), "ep.page_referrer"), "Home");
  EXPECT_EQ(Value(LastPairs(), "ep.screen"), "Results");
}

// Activity: becoming active twice sends one "active"; once the window closes nothing leaves,
// not even the collected messages still waiting.
TEST_F(tAnalyticsTest, ActivityAndClosing)
{
  tAppStateInfo info;
  for (int i = 0; i < 3; ++i) {
    info.AppStateMessage("w", "", "", "", "", "");
    Event(ascMessageAlert, info);
  }
  Login();
  ASSERT_TRUE(QTest::qWaitFor([this] { return Hits().size() >= 2; }, 5000));  // "startup", a first message
  Event(ascFormClose);
  const qsizetype sent = Hits().size();
  Event(ascEnteredBackground);
  Event(ascMessageGeneral, info);
  QTest::qWait(350);
  EXPECT_EQ(Hits().size(), sent);  // neither the closing's events nor the collected messages left
  EXPECT_LT(sent, 4);
  EXPECT_FALSE(fAnalytics->Enabled());

  fAnalytics = std::make_unique<tAnalytics>();
  fAnalytics->fOnPostHit = [this](const QString& aAddress) {
    std::lock_guard lock(fLock);
    fHits.push_back(aAddress);
  };
  tGUINotify::Init();
  Login();
  ClearHits();
  Event(ascBecameActive);
  EXPECT_TRUE(Hits().isEmpty());  // active since the login
  Event(ascEnteredBackground);
  Event(ascEnteredBackground);
  Event(ascBecameActive);
  Event(ascBecameActive);
  EXPECT_EQ(EventNames(), (QStringList{"inactive", "active"}));
}

// Hits reach the host only with a measurement id of the right form.
TEST_F(tAnalyticsTest, MeasurementId)
{
  EXPECT_TRUE(tAnalytics::MeasurementIdValid("G-KVTEST0001"));
  for (const char* id : {"", "G-KVTEST000", "G-kvtest0001", "X-KVTEST0001", "G-KVTEST00011", "G_KVTEST0001"})
    EXPECT_FALSE(tAnalytics::MeasurementIdValid(id)) << id;

  Login();
  Event(ascSettings);
  ASSERT_TRUE(QTest::qWaitFor([this] { return fService.RequestsOf("/g/collect").size() == 2; }, 5000));
  const auto requests = fService.RequestsOf("/g/collect");
  EXPECT_EQ(requests[0].HttpMethod, "POST");
  EXPECT_TRUE(requests[0].Raw.isEmpty());

  fAnalytics.reset();
  tGUINotify::Init();
  fService.ClearRequests();
  tAnalytics::SetEndpointForTests(fService.BaseUrl() + "g/collect", "");
  fAnalytics = std::make_unique<tAnalytics>();
  fAnalytics->fOnPostHit = [this](const QString& aAddress) {
    std::lock_guard lock(fLock);
    fHits.push_back(aAddress);
  };
  ClearHits();
  Login();
  Event(ascSettings);
  EXPECT_EQ(Hits().size(), 2);  // composed
  QTest::qWait(300);
  EXPECT_EQ(fService.RequestCount(), 0);
}
