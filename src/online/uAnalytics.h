#pragma once
// Usage analytics: application-state events become measurement hits, posted through the request
// table as a POST to the analytics host's "/g/collect" with every parameter in the query.
//
// tAnalytics is the program's analytics sink (SetAnalyticsSink) and a listener of the app-wide
// notification hub: the first login starts it (start-up hits, then the messages collected before
// it), every later login sends the user-change hits. Closing (ascWillTerminate, ascFormClose)
// drops everything from then on.
//
// Threads: everything runs on the main thread except the sending of the collected messages, on
// a thread the object owns (joined by the destructor). One mutex guards the parameter tables, so
// a hit carries only its own event's parameters; that thread uses only texts taken on the main
// thread.
//
// Nothing leaves by default: the measurement id comes from the build (KV_ANALYTICS_MEASUREMENT_ID,
// empty), and a hit whose id lacks the form "G-" and ten upper-case letters or digits is
// composed and dropped before a request exists.

#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class tMidiOut;

struct tAnalyticsPair
{
  int32_t id = 0;
  QString name;
  QString value;

  bool IsValid() const { return !value.isEmpty(); }
  // "name=value" with every blank as "%20" and every "&" as "%26"; empty when not valid.
  QString GetString() const;
};

using tAnalyticsTable = std::vector<tAnalyticsPair>;

// Base fields, sent with every hit in this order.
enum class tAnalyticsGA4Field : uint8_t {
  ga4ProtocolVersion,
  ga4TrackingId,
  ga4ScreenResolution,
  ga4UserLanguage,
  ga4ClientId,
  ga4HitCounter,
  ga4UserAgentArchitecture,
  ga4UserAgentBitness,
  ga4UserAgentFullVersionList,
  ga4UserAgentMobile,
  ga4UserAgentModel,
  ga4UserAgentPlatform,
  ga4UserAgentPlatformVersion,
  ga4UserAgentWOW64,
  ga4IsDebug,
  ga4UserId,
  ga4SessionId
};
KV_ENUM_LAST(tAnalyticsGA4Field, ga4SessionId)

// The kinds of event table.
enum class tAnalyticsEventKind : uint8_t { aekGeneral, aekMessage, aekExercise, aekScreen, aekSettings };
KV_ENUM_LAST(tAnalyticsEventKind, aekSettings)

struct tAnalyticsCollectMessage
{
  tAppStateChanged State = tAppStateChanged::ascNotSet;
  tAppStateInfoMessage StateInfo;
};

// The texts of this machine that go into every hit.
struct tAnalyticsDeviceTexts
{
  QString DeviceType;          // "Unknown"
  QString UserAgentPlatform;   // empty
  QString PlatformVersion;     // "%d.%d.%d" of the kernel version
  QString DeviceArchitecture;  // "x64", "x86", "arm64", "arm32", "unknown"
  QString UserAgentArchitecture;
  QString Bitness;
  QString DeviceClass;  // empty
  QString ScreenResolution;
  QString Sound;
  QString OSLanguage;
  QString OSCountry;
};

class tAnalytics : public tAnalyticsSink
{
public:
  using tGetClientIdInfo = std::function<void(QString& aClientId, bool& aClientIdCreated)>;
  // Receives the address of every hit that is posted (tests).
  using tHitObserver = std::function<void(const QString& aAddress)>;

  // The pause between two collected messages.
  static constexpr int cCollectedPauseMS = 100;
  // Texts from app-state records are cut to this many UTF-16 code units.
  static constexpr int cMaxTextLength = 100;

  // Enabled, not initialised; registers its notification listener.
  tAnalytics();
  // Stops and joins the sending thread; removes the listener and, when it is installed, itself
  // as the analytics sink.
  ~tAnalytics() override;
  tAnalytics(const tAnalytics&) = delete;
  tAnalytics& operator=(const tAnalytics&) = delete;

  void AppStateChanged(tAppStateChanged aState, const tAppStateInfo& aStateInfo) override;

  // True while enabled and not closed.
  bool Enabled() const;
  void SetEnabled(bool aValue);
  bool DebugMode() const { return fDebugMode; }
  // Only while supported; otherwise a "_WARNHTTP_" report and no change.
  void SetDebugMode(bool aMode);
  bool DebugModeSupported() const { return fDebugModeSupported; }
  void SetDebugModeSupported(bool aValue) { fDebugModeSupported = aValue; }
  bool Initialized() const { return fInitialized; }
  bool Closed() const { return fClosed.load(); }
  QString SessionId() const;
  int CollectedCount() const;

  tGetClientIdInfo OnGetClientIdInfo;
  tHitObserver fOnPostHit;

  // ---- Texts (public for the tests and the fuzzing harness) ----
  static QString EventName(tAppStateChanged aState);
  // The message type: the state's name without "asc".
  static QString MessageType(tAppStateChanged aState);
  static bool IsMessageState(tAppStateChanged aState);
  // The first 100 code units.
  static QString Cut(const QString& aText);
  // Digits of the two outputs' types, then "SF0"/"SF1" for a default-bank synthesiser.
  static QString SoundText(const tMidiOut* aPitchDevice, const tMidiOut* aPercussionDevice);
  // The device texts of this machine (main thread).
  static tAnalyticsDeviceTexts CollectDeviceTexts();
  // "G-" and ten upper-case letters or digits.
  static bool MeasurementIdValid(const QString& aId);
  // The collect address and the measurement id: the build's, or a test's (empty texts restore
  // the build's).
  static void SetEndpointForTests(const QString& aCollectAddress, const QString& aMeasurementId);
  static QString CollectAddress();
  static QString MeasurementId();

private:
  struct tTables;

  void DoNotify(tSender aSender, tGUINotifyEventType aEventType);
  void Initialize();
  void SetActive();
  void StartupHits();
  void UserChanged();
  void UpdateUser();
  void RefreshEventDimensions();
  void ExerciseStateChanged(tAppStateChanged aState, const tAppStateInfoExercise& aExercise);
  void ScreenChanged(const tAppStateInfoScreen& aScreen, bool aSend);
  void SendGeneral(tAppStateChanged aState);
  void SendMessage(tAppStateChanged aState, const tAppStateInfoMessage& aMessage);
  void SendExercise(tAppStateChanged aState, const tAppStateInfoExercise& aExercise);
  void SendScreen(const tAppStateInfoScreen& aScreen);
  void SendSettings(const tAppStateInfoSettings& aSettings);
  // Under fHitLock: fills the event name and engagement time, builds the query, posts.
  void PostHitLocked(tAnalyticsEventKind aKind);
  QString BuildQueryLocked(tAnalyticsEventKind aKind) const;
  // Makes and starts the request of a hit (main thread).
  static void StartHit(const QString& aAddress);
  void SendCollectedMessages();
  void CollectedThreadLoop();
  uint32_t Ticks() const;

  std::atomic<bool> fEnabled{true};
  bool fDebugMode = false;
  bool fDebugModeSupported = false;
  uint32_t fStartupStamp = 0;
  uint32_t fActiveStamp = 0;
  uint32_t fInExerciseStamp = 0;
  uint32_t fEngagementStamp = 0;
  bool fInitialized = false;
  bool fStarted = false;
  bool fFirstOpen = false;
  std::atomic<bool> fClosed{false};
  // False once closed or destroyed: hits queued to the main thread by the sending thread check it.
  std::shared_ptr<std::atomic<bool>> fOpen = std::make_shared<std::atomic<bool>>(true);
  bool fActive = false;
  tAppStateChanged fLastExerciseState = tAppStateChanged::ascNotSet;
  tAppStateInfoScreen fCurrentScreen;
  bool fScreenCollected = false;
  QString fUserId;
  QString fSessionId;

  // The hit composition: tables and the texts cached for them.
  mutable std::mutex fHitLock;
  std::unique_ptr<tTables> fTables;

  // Collected messages and their sending thread.
  mutable std::mutex fCollectLock;
  std::condition_variable fCollectWake;
  std::deque<tAnalyticsCollectMessage> fCollected;
  bool fStopThread = false;
  std::thread fCollectThread;
};

// The program's analytics object: made before the kernel, freed late at shutdown.
extern std::unique_ptr<tAnalytics> gAnalytics;
