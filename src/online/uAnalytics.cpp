/*
 * Turns app state changes into analytics hits. Each hit's query is built from tables of name/value
 * pairs: fixed base fields, device dimensions, event dimensions, user properties and one table per
 * event kind. The tables are filled under fHitLock and joined onto the collect address. Nothing is
 * sent until a login notification runs Initialize and StartupHits; before that, AppStateChanged
 * only remembers the last screen and queues messages, and a worker thread later sends the queued
 * messages one by one with pauses. Requests start on the main thread, and fOpen and fClosed stop
 * queued and threaded work once the program closes or the object is destroyed.
 */
#include "online/uAnalytics.h"

#include "controls/uCtrlBase.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uProgStr.h"
#include "foundation/uWINutils.h"
#include "foundation/uWindowShowingNames.h"
#include "online/uAsyncHTTP.h"
#include "online/uCloudSync.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QUuid>

#include <cmath>

#ifndef KV_ANALYTICS_HOST
#define KV_ANALYTICS_HOST "analytics.korvane.example"
#endif
#ifndef KV_ANALYTICS_MEASUREMENT_ID
#define KV_ANALYTICS_MEASUREMENT_ID ""
#endif

std::unique_ptr<tAnalytics> gAnalytics;

namespace {

// Query keys of the base table in tAnalyticsGA4Field order. BaseValue indexes this table by the
// field's ordinal, so both must list the fields in the same order; the static_assert checks only
// that the counts agree.
constexpr const char* cBaseKeys[] = {"v",    "tid", "sr",  "ul",   "cid", "_s",   "uaa", "uab", "uafvl",
                                     "uamb", "uam", "uap", "uapv", "uaw", "_dbg", "uid", "sid"};
static_assert(std::size(cBaseKeys) == size_t(EnumCount<tAnalyticsGA4Field>()));

// Positions in the custom table. Each name's ordinal must equal the position of its key in
// cCustomKeys, because MakeTable ids pairs by position.
enum eCustom {
  cdAppName,
  cdAppVersion,
  cdDeviceModel,
  cdDeviceType,
  cdDeviceClass,
  cdDeviceMobile,
  cdDeviceSr,
  cdDeviceBitness,
  cdBuildTarget,
  cdArchitecture,
  cdCpuMode,
  cdAppSound,
  cdAppBuild,
  cdOsLanguage,
  cdOsCountry,
  cdOsSystem,
  cdOsVersion,
  cdClientId
};
constexpr const char* cCustomKeys[] = {
    "ep.app_name",  "ep.app_version",    "ep.device_model", "ep.device_type",  "ep.device_class", "ep.device_mobile",
    "ep.device_sr", "ep.device_bitness", "ep.build_target", "ep.architecture", "ep.cpu_mode",     "ep.app_sound",
    "ep.app_build", "ep.os_language",    "ep.os_country",   "ep.os_system",    "ep.os_version",   "ep.client_id"};

// Positions in the event dimension table, which RefreshEventDimensions refreshes before an event
// is dispatched.
enum eEventDim { edScreen, edTimeStartup, edTimeActive };
constexpr const char* cEventDimKeys[] = {"ep.screen", "epn.time_startup", "epn.time_active"};

// Positions in the user property table, filled by UpdateUser.
enum eUserProp { upUserLogin, upCloudApi, upAppLanguage };
constexpr const char* cUserPropKeys[] = {"up.user_login", "up.cloud_api", "up.app_language"};

// In every event table, position 0 holds the event name and position 1 the engagement time written
// by PostHitLocked. The Send methods fill the remaining pairs by position, so reordering keys here
// changes which value goes out under which key.
constexpr const char* cGeneralKeys[] = {"en", "_et", "ep.", "epn."};
constexpr const char* cMessageKeys[] = {"en",
                                        "_et",
                                        "ep.message_type",
                                        "ep.message_text",
                                        "ep.message_hint",
                                        "ep.message_func",
                                        "ep.message_collected",
                                        "ep.context_screen",
                                        "ep.context_screen_full",
                                        "ep.context_lesson"};
constexpr const char* cExerciseKeys[] = {"en",
                                         "_et",
                                         "ep.exercise_course_type",
                                         "ep.exercise_course_title",
                                         "ep.exercise_course_id",
                                         "ep.exercise_lesson",
                                         "ep.exercise_module",
                                         "ep.exercise_number",
                                         "ep.exercise_title",
                                         "ep.exercise_group",
                                         "ep.exercise_preset",
                                         "epn.exercise_time",
                                         "epn.exercise_finished",
                                         "epn.exercise_questions",
                                         "epn.exercise_answered",
                                         "epn.exercise_score"};
constexpr const char* cScreenKeys[] = {
    "en", "_et", "ep.page_title", "ep.page_referrer", "ep.screen_name", "ep.screen_previous", "ep.screen_details"};
constexpr const char* cSettingsKeys[] = {
    "en", "_et", "ep.settings_output", "ep.settings_instrument", "epn.settings_latency", "epn.settings_inputlatency"};

// Builds one pair per key, named by the key and given its position as id.
template <size_t N>
tAnalyticsTable MakeTable(const char* const (&aKeys)[N])
{
  tAnalyticsTable table(N);
  for (size_t i = 0; i < N; ++i) {
    table[i].id = static_cast<int32_t>(i);
    table[i].name = QLatin1String(aKeys[i]);
  }
  return table;
}

// Empties the values but keeps the names and ids, so each Send starts from a blank event and no
// value of an earlier hit of the same kind carries into the next.
void ClearValues(tAnalyticsTable& aTable)
{
  for (tAnalyticsPair& pair : aTable)
    pair.value.clear();
}

// Guards the three test endpoint globals below; SetEndpointForTests writes them, and
// CollectAddress and MeasurementId read them, under this lock.
std::mutex gEndpointLock;
QString gTestCollectAddress;
QString gTestMeasurementId;
bool gTestEndpoint = false;

// A fresh upper-case GUID text with braces, used as the session id.
QString NewGuidText()
{
  return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

// Whole seconds of a millisecond span, halves to even.
QString Seconds(uint32_t aMs)
{
  // Example: 2500 ms is 2.5, which nearbyint in the default rounding mode makes 2, while 3500 ms
  // gives 4. Callers pass unsigned tick differences, so a span stays right across a wrap of the
  // tick counter.
  return QString::number(static_cast<int64_t>(std::nearbyint(aMs / 1000.0)));
}

QString ScreenName(tWindowShowing aScreen)
{
  // wsNone and ordinals outside the enum give an empty name instead of indexing
  // cWindowShowingNames out of range.
  if (aScreen == tWindowShowing::wsNone || !EnumInRange<tWindowShowing>(Ord(aScreen)))
    return QString();
  return QLatin1String(cWindowShowingNames[aScreen]);
}

QString LineBreaksToSemicolons(const QString& aText)
{
  QString text = aText;
  // Only the CRLF pair becomes a semicolon ("a\r\nb" gives "a;b"); a lone \n or \r stays as it is.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(";"));
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tAnalyticsPair

QString tAnalyticsPair::GetString() const
{
  // An invalid pair gives an empty string. Only spaces and ampersands are escaped, because an & in
  // a value would otherwise start a new pair in the query: "Ear & Eye" goes out as
  // "name=Ear%20%26%20Eye".
  if (!IsValid())
    return QString();
  QString text = value;
  text.replace(u' ', QStringLiteral("%20"));
  text.replace(u'&', QStringLiteral("%26"));
  return name + u'=' + text;
}

// ---------------------------------------------------------------------------------------------
// Tables

struct tAnalytics::tTables
{
  // Each table is made from its key array, so its pairs line up with the enums and positions used
  // to fill it.
  tAnalyticsTable Base = MakeTable(cBaseKeys);
  tAnalyticsTable Custom = MakeTable(cCustomKeys);
  tAnalyticsTable EventDims = MakeTable(cEventDimKeys);
  tAnalyticsTable UserProps = MakeTable(cUserPropKeys);
  // The Send methods pick their table by tAnalyticsEventKind, so these tables must stand in that
  // enum's order: general, message, exercise, screen, settings.
  tEnumArray<tAnalyticsEventKind, tAnalyticsTable> Events{MakeTable(cGeneralKeys), MakeTable(cMessageKeys),
                                                          MakeTable(cExerciseKeys), MakeTable(cScreenKeys),
                                                          MakeTable(cSettingsKeys)};

  // Indexes Base by the field's ordinal, which relies on cBaseKeys having the same order.
  QString& BaseValue(tAnalyticsGA4Field aField) { return Base[Ord(aField)].value; }
};

// ---------------------------------------------------------------------------------------------
// Texts

QString tAnalytics::EventName(tAppStateChanged aState)
{
  using enum tAppStateChanged;
  // Several message states share one event name, and MessageType keeps them apart. Any state not
  // listed, such as ascWillTerminate, gives an empty name.
  switch (aState) {
    case ascStartup: return QStringLiteral("startup");
    case ascFirstOpen: return QStringLiteral("first_open");
    case ascLogin: return QStringLiteral("login");
    case ascLogoff: return QStringLiteral("logoff");
    case ascBecameActive: return QStringLiteral("active");
    case ascEnteredBackground: return QStringLiteral("inactive");
    case ascExerciseSetup: return QStringLiteral("exercise_setup");
    case ascExerciseBegin: return QStringLiteral("exercise_begin");
    case ascExerciseFinish: return QStringLiteral("exercise_finish");
    case ascExerciseEnd: return QStringLiteral("exercise_end");
    case ascMessageAssertError:
    case ascMessageAssertErrorDebug:
    case ascMessageAssertErrorInternal:
    case ascMessageAssertWarning:
    case ascMessageAssertWarningDebug:
    case ascMessageAssertWarningInternal:
    case ascMessageAssert:
    case ascMessageAssertDebug: return QStringLiteral("message_assert");
    case ascMessageException:
    case ascMessageExceptionDebug:
    case ascMessageExceptionInternal: return QStringLiteral("message_exception");
    case ascMessageAlert:
    case ascMessageAlertDebug:
    case ascMessageAlertInternal: return QStringLiteral("message_alert");
    case ascMessageGeneral: return QStringLiteral("message_general");
    case ascScreen: return QStringLiteral("page_view");
    case ascSettings: return QStringLiteral("settings");
    default: return QString();
  }
}

bool tAnalytics::IsMessageState(tAppStateChanged aState)
{
  // Relies on all message states forming one run of ordinals from ascMessageAssertError to
  // ascMessageGeneral. MessageType's name table depends on the same run.
  return Ord(aState) >= Ord(tAppStateChanged::ascMessageAssertError) &&
         Ord(aState) <= Ord(tAppStateChanged::ascMessageGeneral);
}

QString tAnalytics::MessageType(tAppStateChanged aState)
{
  // Fifteen names, one for each message state in ordinal order. The index below is the state's
  // offset in that run, so ascMessageAssertError gives 0 and ascMessageGeneral gives 14.
  static const char* const cNames[] = {
      "MessageAssertError",    "MessageAssertErrorDebug",   "MessageAssertErrorInternal",
      "MessageAssertWarning",  "MessageAssertWarningDebug", "MessageAssertWarningInternal",
      "MessageAssert",         "MessageAssertDebug",        "MessageException",
      "MessageExceptionDebug", "MessageExceptionInternal",  "MessageAlert",
      "MessageAlertDebug",     "MessageAlertInternal",      "MessageGeneral"};
  if (!IsMessageState(aState))
    return QString();
  return QLatin1String(cNames[Ord(aState) - Ord(tAppStateChanged::ascMessageAssertError)]);
}

QString tAnalytics::Cut(const QString& aText)
{
  // Keeps at most cMaxTextLength characters; a shorter text is returned whole.
  return aText.left(cMaxTextLength);
}

QString tAnalytics::SoundText(const tMidiOut* aPitchDevice, const tMidiOut* aPercussionDevice)
{
  // Returns an empty text unless both devices exist. Otherwise it writes the two device type
  // ordinals one after the other, pitch then percussion (ordinals 3 and 1 give "31"). If either
  // device is the default sound font, SF0 or SF1 follows, with the pitch device checked first.
  if (!aPitchDevice || !aPercussionDevice)
    return QString();
  QString text =
      QString::number(Ord(aPitchDevice->DeviceType())) + QString::number(Ord(aPercussionDevice->DeviceType()));
  const tMidiOut* synth = nullptr;
  if (aPitchDevice->DeviceType() == tMidiOutType::mtSoundFontDefault)
    synth = aPitchDevice;
  else if (aPercussionDevice->DeviceType() == tMidiOutType::mtSoundFontDefault)
    synth = aPercussionDevice;
  if (synth)
    text += synth->IsReducedDefaultSoundFont() ? QStringLiteral("SF0") : QStringLiteral("SF1");
  return text;
}

tAnalyticsDeviceTexts tAnalytics::CollectDeviceTexts()
{
  tAnalyticsDeviceTexts texts;
  // DeviceType stays Unknown, because nothing below sets it.
  texts.DeviceType = QStringLiteral("Unknown");
  int major = 0, minor = 0, build = 0;
  OSGetVersion(major, minor, build, true);
  // Formatted as major.minor.build.
  texts.PlatformVersion = OSFormat("%d.%d.%d", {major, minor, build});
  // Maps Qt's CPU architecture name to a device architecture, a coarser user agent architecture
  // and a bitness. An unrecognised CPU sets only the device architecture.
  const QString cpu = QSysInfo::currentCpuArchitecture();
  if (cpu == QLatin1String("x86_64")) {
    texts.DeviceArchitecture = QStringLiteral("x64");
    texts.UserAgentArchitecture = QStringLiteral("x86");
    texts.Bitness = QStringLiteral("64");
  } else if (cpu == QLatin1String("i386")) {
    texts.DeviceArchitecture = QStringLiteral("x86");
    texts.UserAgentArchitecture = QStringLiteral("x86");
    texts.Bitness = QStringLiteral("32");
  } else if (cpu == QLatin1String("arm64")) {
    texts.DeviceArchitecture = QStringLiteral("arm64");
    texts.UserAgentArchitecture = QStringLiteral("arm");
    texts.Bitness = QStringLiteral("64");
  } else if (cpu.startsWith(QLatin1String("arm"))) {
    texts.DeviceArchitecture = QStringLiteral("arm32");
    texts.UserAgentArchitecture = QStringLiteral("arm");
    texts.Bitness = QStringLiteral("32");
  } else {
    texts.DeviceArchitecture = QStringLiteral("unknown");
  }
  int width = 0, height = 0;
  ScreenMetrics.GetDesktopSize(width, height);
  texts.ScreenResolution = QStringLiteral("%1x%2").arg(width).arg(height);
  // Without a MIDI output, Sound stays unset.
  if (gMidi && gMidi->Output())
    texts.Sound = SoundText(gMidi->Output()->PitchDevice(), gMidi->Output()->PercussionDevice());
  QStringList languages;
  winApiUtils::GetUserPreferredUILanguages(languages);
  // Uses the first preferred UI language, or empty when the list is empty.
  texts.OSLanguage = languages.isEmpty() ? QString() : languages.first();
  texts.OSCountry = OSGetCountryCode();
  return texts;
}

bool tAnalytics::MeasurementIdValid(const QString& aId)
{
  // Accepts exactly "G-" followed by ten upper-case letters or digits, 12 characters in all.
  // G-AB12CD34EF passes; an 11-character id or one with a lower-case letter fails.
  if (aId.size() != 12 || !aId.startsWith(QLatin1String("G-")))
    return false;
  for (qsizetype i = 2; i < aId.size(); ++i) {
    const QChar c = aId.at(i);
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
      return false;
  }
  return true;
}

void tAnalytics::SetEndpointForTests(const QString& aCollectAddress, const QString& aMeasurementId)
{
  std::lock_guard lock(gEndpointLock);
  // Passing two empty values turns the override off, so the built-in host and id are used again. A
  // non-empty value in either turns it on, and the other is then used as given, even when empty.
  gTestEndpoint = !aCollectAddress.isEmpty() || !aMeasurementId.isEmpty();
  gTestCollectAddress = aCollectAddress;
  gTestMeasurementId = aMeasurementId;
}

QString tAnalytics::CollectAddress()
{
  std::lock_guard lock(gEndpointLock);
  if (gTestEndpoint)
    return gTestCollectAddress;
  // PostHitLocked appends '?' and the query to this address.
  return QStringLiteral("https://") + QLatin1String(KV_ANALYTICS_HOST) + QStringLiteral("/g/collect");
}

QString tAnalytics::MeasurementId()
{
  std::lock_guard lock(gEndpointLock);
  if (gTestEndpoint)
    return gTestMeasurementId;
  return QLatin1String(KV_ANALYTICS_MEASUREMENT_ID);
}

// ---------------------------------------------------------------------------------------------
// Life

tAnalytics::tAnalytics() : fTables(std::make_unique<tTables>())
{
  // fStartupStamp is the base of the time_startup dimension. The login notification registered
  // here is what triggers the startup hits (see DoNotify).
  fStartupStamp = Ticks();
  tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, &tAnalytics::DoNotify), QStringLiteral("tAnalytics.Create"));
}

tAnalytics::~tAnalytics()
{
  // The steps run in a fixed order. Clearing fOpen first makes requests already queued to the main
  // thread do nothing. Then the worker is told to stop and its queue emptied under its lock, woken
  // from any pause, and joined. Only after that are the notify hook and the sink removed.
  fOpen->store(false);
  {
    std::lock_guard lock(fCollectLock);
    fStopThread = true;
    fCollected.clear();
  }
  fCollectWake.notify_all();
  if (fCollectThread.joinable())
    fCollectThread.join();
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, &tAnalytics::DoNotify));
  // Clears the sink only if it still points to this object, leaving any other sink in place.
  if (AnalyticsSink() == this)
    SetAnalyticsSink(nullptr);
}

uint32_t tAnalytics::Ticks() const
{
  return gClock().TickCount();
}

bool tAnalytics::Enabled() const
{
  // Closing wins over the enabled flag: once AppStateChanged has seen termination or the form
  // closing, nothing more is posted.
  return fEnabled && !fClosed.load();
}

void tAnalytics::SetEnabled(bool aValue)
{
  fEnabled = aValue;
}

void tAnalytics::SetDebugMode(bool aMode)
{
  // When debug mode is not supported, the call only asserts and leaves the flag unchanged.
  if (!fDebugModeSupported) {
    kvAssert(false, OSFormat(QStringLiteral("_WARNHTTP_tAnalytics.SetDebugMode: DebugMode not supported "
                                            "DebugModeSupported:%d aMode:%d"),
                             {int(fDebugModeSupported), int(aMode)}));
    return;
  }
  fDebugMode = aMode;
  // The base field is written under fHitLock because the worker thread may be building a hit from
  // the same tables.
  std::lock_guard lock(fHitLock);
  fTables->BaseValue(tAnalyticsGA4Field::ga4IsDebug) = fDebugMode ? QStringLiteral("1") : QString();
}

QString tAnalytics::SessionId() const
{
  return fSessionId;
}

int tAnalytics::CollectedCount() const
{
  // Counted under fCollectLock because the worker thread pops from the queue.
  std::lock_guard lock(fCollectLock);
  return static_cast<int>(fCollected.size());
}

void tAnalytics::DoNotify(tSender /*aSender*/, tGUINotifyEventType aEventType)
{
  // The first login sends the startup hits, which also initialize; each later login counts as a
  // user change.
  if (aEventType != tGUINotifyEventType::gnyAfterUserLogin)
    return;
  try {
    if (!fStarted)
      StartupHits();
    else if (fInitialized)
      UserChanged();
  } catch (...) {
    // Analytics never reports its own failures.
  }
}

void tAnalytics::Initialize()
{
  // Device texts and the client id are gathered before taking fHitLock. OnGetClientIdInfo reports
  // whether the id was just created, and that makes StartupHits send first_open.
  const tAnalyticsDeviceTexts device = CollectDeviceTexts();
  QString clientId;
  bool created = false;
  if (OnGetClientIdInfo)
    OnGetClientIdInfo(clientId, created);
  fFirstOpen = created;
  {
    std::lock_guard lock(fHitLock);
    // Replaces every table, dropping earlier values such as the debug flag, which is set again
    // below from fDebugMode.
    fTables = std::make_unique<tTables>();
    using enum tAnalyticsGA4Field;
    fTables->BaseValue(ga4ProtocolVersion) = QStringLiteral("2");
    // The tracking id is read once, here, and later hits reuse it; CollectAddress is read on every
    // hit.
    fTables->BaseValue(ga4TrackingId) = MeasurementId();
    fTables->BaseValue(ga4ScreenResolution) = device.ScreenResolution;
    fTables->BaseValue(ga4ClientId) = clientId;
    fTables->BaseValue(ga4HitCounter) = QStringLiteral("1");
    fTables->BaseValue(ga4UserAgentArchitecture) = device.UserAgentArchitecture;
    fTables->BaseValue(ga4UserAgentBitness) = device.Bitness;
    fTables->BaseValue(ga4UserAgentMobile) = QStringLiteral("0");
    fTables->BaseValue(ga4UserAgentPlatform) = device.UserAgentPlatform;
    fTables->BaseValue(ga4UserAgentPlatformVersion) = device.PlatformVersion;
    fTables->BaseValue(ga4UserAgentWOW64) = QStringLiteral("0");
    fTables->BaseValue(ga4IsDebug) = fDebugMode ? QStringLiteral("1") : QString();
    tAnalyticsTable& c = fTables->Custom;
    c[cdAppName].value = QStringLiteral("Korvane");
    c[cdAppVersion].value = gProgramVersion.AsText();
    c[cdDeviceModel].value = QStringLiteral("WinPC");
    c[cdDeviceType].value = device.DeviceType;
    c[cdDeviceClass].value = device.DeviceClass;
    c[cdDeviceMobile].value = QStringLiteral("0");
    c[cdDeviceSr].value = device.ScreenResolution;
    c[cdDeviceBitness].value = device.Bitness;
    c[cdBuildTarget].value = QStringLiteral("RELEASE_BETA");
    c[cdArchitecture].value = device.DeviceArchitecture;
    c[cdCpuMode].value = QStringLiteral("CPUX64");
    c[cdAppSound].value = device.Sound;
    c[cdOsLanguage].value = device.OSLanguage;
    c[cdOsCountry].value = device.OSCountry;
    c[cdOsSystem].value = device.UserAgentPlatform;
    c[cdOsVersion].value = device.PlatformVersion;
    c[cdClientId].value = clientId;
  }
  fInitialized = true;
  // Starts the first active period unless one is running. Its stamp is the base of time_active and
  // of the first hit's engagement time.
  SetActive();
  UpdateUser();
}

void tAnalytics::SetActive()
{
  // A repeated call keeps the running period. fActiveStamp feeds time_active, and
  // fEngagementStamp, set under fHitLock, is where PostHitLocked measures the next engagement time
  // from.
  if (fActive)
    return;
  fActive = true;
  fActiveStamp = Ticks();
  std::lock_guard lock(fHitLock);
  fEngagementStamp = fActiveStamp;
}

void tAnalytics::UpdateUser()
{
  const QString language = gProgStr.LanguageCode();
  QString userId;
  // Only a cloud user gets an id: the base64 of the UTF-8 account name and of the user name,
  // joined by a dot. Account "ab" and user "c" give "YWI=.Yw=="; a local user gives an empty id.
  tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
  if (user && (user->UserAuthentication() == tUserAuthentication::uaCloudOnline ||
               user->UserAuthentication() == tUserAuthentication::uaCloudOffline))
    userId = QString::fromLatin1(user->CloudAccountname().toUtf8().toBase64()) + u'.' +
             QString::fromLatin1(user->CloudUsername().toUtf8().toBase64());
  QString api;
  if (gCloudSync)
    if (const char* text = cCloudApiVersionText[gCloudSync->CloudApiVersion()])
      api = QLatin1String(text);
  // A new session begins when the user id changes or no session exists yet; the same user keeps
  // its session across calls.
  if (userId != fUserId || fSessionId.isEmpty())
    fSessionId = NewGuidText();
  fUserId = userId;
  std::lock_guard lock(fHitLock);
  fTables->BaseValue(tAnalyticsGA4Field::ga4UserLanguage) = language;
  fTables->BaseValue(tAnalyticsGA4Field::ga4UserId) = fUserId;
  fTables->BaseValue(tAnalyticsGA4Field::ga4SessionId) = fSessionId;
  fTables->UserProps[upUserLogin].value = fUserId;
  fTables->UserProps[upCloudApi].value = api;
  fTables->UserProps[upAppLanguage].value = language;
}

void tAnalytics::StartupHits()
{
  // Sends startup, then a screen remembered before initialization, then first_open, then starts
  // the worker for the queued messages. fStarted makes any second call do nothing.
  if (!fInitialized)
    Initialize();
  if (fStarted)
    return;
  fStarted = true;
  SendGeneral(tAppStateChanged::ascStartup);
  if (fScreenCollected) {
    SendScreen(fCurrentScreen);
    // Cleared after sending, so ScreenChanged then sends only on a real change.
    fScreenCollected = false;
  }
  if (fFirstOpen)
    SendGeneral(tAppStateChanged::ascFirstOpen);
  SendCollectedMessages();
}

void tAnalytics::UserChanged()
{
  if (!fInitialized)
    return;
  // UpdateUser runs first, so the logoff hit already carries the new user id and session. fActive
  // is then cleared so that SetActive restamps the active period before login is sent.
  UpdateUser();
  SendGeneral(tAppStateChanged::ascLogoff);
  fActive = false;
  SetActive();
  SendGeneral(tAppStateChanged::ascLogin);
}

void tAnalytics::RefreshEventDimensions()
{
  // Ticks is read before taking the lock. Example: 125400 ms since startup gives a time_startup of
  // 125.
  const uint32_t now = Ticks();
  std::lock_guard lock(fHitLock);
  fTables->EventDims[edScreen].value = ScreenName(fCurrentScreen.Current);
  fTables->EventDims[edTimeStartup].value = Seconds(now - fStartupStamp);
  fTables->EventDims[edTimeActive].value = Seconds(now - fActiveStamp);
}

void tAnalytics::AppStateChanged(tAppStateChanged aState, const tAppStateInfo& aStateInfo)
{
  using enum tAppStateChanged;
  try {
    // Checked before Enabled, so even a disabled instance stops queued requests and wakes the
    // worker on close.
    if (aState == ascWillTerminate || aState == ascFormClose) {
      fClosed.store(true);
      fOpen->store(false);
      fCollectWake.notify_all();
    }
    if (!Enabled())
      return;
    // Before initialization, only the latest screen and the message states (marked collected) are
    // kept; every other state is dropped.
    if (!fInitialized) {
      if (aState == ascScreen) {
        fCurrentScreen = aStateInfo.Screen;
        fScreenCollected = true;
      } else if (IsMessageState(aState)) {
        tAnalyticsCollectMessage message{aState, aStateInfo.Message};
        message.StateInfo.Collected = QStringLiteral("collected");
        std::lock_guard lock(fCollectLock);
        fCollected.push_back(message);
      }
      return;
    }
    RefreshEventDimensions();
    switch (aState) {
      case ascExerciseSetup:
      case ascExerciseBegin:
      case ascExerciseFinish:
      case ascExerciseEnd: ExerciseStateChanged(aState, aStateInfo.Exercise); break;
      // ScreenChanged refreshes the dimensions again after storing a new screen, so the page_view
      // carries the screen it reports.
      case ascScreen: ScreenChanged(aStateInfo.Screen, true); break;
      case ascSettings: SendSettings(aStateInfo.Settings); break;
      case ascBecameActive:
        if (!fActive) {
          SetActive();
          // Resetting the remembered screen makes the next screen report count as a change unless
          // it equals a default screen.
          fCurrentScreen = tAppStateInfoScreen();
          fScreenCollected = false;
          SendGeneral(ascBecameActive);
        }
        break;
      case ascEnteredBackground:
        // Entering the background ends the active period; a repeated report sends nothing.
        if (fActive) {
          fActive = false;
          SendGeneral(ascEnteredBackground);
        }
        break;
      default:
        if (IsMessageState(aState))
          SendMessage(aState, aStateInfo.Message);
        break;
    }
  } catch (...) {
    // Analytics never reports its own failures.
  }
}

void tAnalytics::ExerciseStateChanged(tAppStateChanged aState, const tAppStateInfoExercise& aExercise)
{
  // An end that comes right after a finish is dropped, so one run reports finish or end but not
  // both. fInExerciseStamp restarts with each sent state, so exercise_time is the span since the
  // previous exercise event.
  if (aState == tAppStateChanged::ascExerciseEnd && fLastExerciseState == tAppStateChanged::ascExerciseFinish)
    return;
  SendExercise(aState, aExercise);
  fLastExerciseState = aState;
  fInExerciseStamp = Ticks();
}

void tAnalytics::ScreenChanged(const tAppStateInfoScreen& aScreen, bool aSend)
{
  // With aSend false the screen is only stored. Otherwise a page_view goes out on a change, or
  // while a screen remembered before initialization is still pending.
  const bool changed = aScreen.Current != fCurrentScreen.Current;
  fCurrentScreen = aScreen;
  if (changed)
    RefreshEventDimensions();
  if (aSend && (changed || fScreenCollected))
    SendScreen(fCurrentScreen);
}

// ---------------------------------------------------------------------------------------------
// Hits

void tAnalytics::SendGeneral(tAppStateChanged aState)
{
  // Everything from clearing the table to building the query runs under fHitLock, since the worker
  // thread sends messages from the same tables.
  std::lock_guard lock(fHitLock);
  tAnalyticsTable& table = fTables->Events[tAnalyticsEventKind::aekGeneral];
  ClearValues(table);
  table[0].value = EventName(aState);
  PostHitLocked(tAnalyticsEventKind::aekGeneral);
}

void tAnalytics::SendMessage(tAppStateChanged aState, const tAppStateInfoMessage& aMessage)
{
  std::lock_guard lock(fHitLock);
  tAnalyticsTable& t = fTables->Events[tAnalyticsEventKind::aekMessage];
  ClearValues(t);
  t[0].value = EventName(aState);
  t[2].value = MessageType(aState);
  t[3].value = Cut(LineBreaksToSemicolons(aMessage.Text));
  t[4].value = Cut(LineBreaksToSemicolons(aMessage.Hint));
  t[5].value = Cut(aMessage.Func);
  t[6].value = Cut(aMessage.Collected);
  // Cut first, then split at the first " - ": "Lessons - Intervals" gives the screen "Lessons" and
  // the full "Lessons - Intervals"; without a dash both are the same.
  const QString screenFull = Cut(aMessage.ContextScreen);
  const qsizetype dash = screenFull.indexOf(QLatin1String(" - "));
  t[7].value = dash >= 0 ? screenFull.left(dash) : screenFull;
  t[8].value = screenFull;
  t[9].value = Cut(aMessage.ContextLesson);
  PostHitLocked(tAnalyticsEventKind::aekMessage);
}

void tAnalytics::SendExercise(tAppStateChanged aState, const tAppStateInfoExercise& aExercise)
{
  const uint32_t sinceLast = Ticks() - fInExerciseStamp;
  std::lock_guard lock(fHitLock);
  tAnalyticsTable& t = fTables->Events[tAnalyticsEventKind::aekExercise];
  ClearValues(t);
  t[0].value = EventName(aState);
  t[2].value = aExercise.CourseType;
  t[3].value = Cut(aExercise.CourseTitle);
  // Sends the low 32 bits as a signed number, so 4294967295 becomes -1.
  t[4].value = QString::number(static_cast<int32_t>(static_cast<uint32_t>(aExercise.CourseId)));
  t[5].value = Cut(aExercise.LessonTitle);
  t[6].value = QString::number(aExercise.ModuleNumber);
  t[7].value = QString::number(aExercise.LessonNumber);
  t[8].value = aExercise.ExerciseTitle;
  t[9].value = aExercise.ExerciseGroup;
  t[10].value = Cut(aExercise.CustomizedPresetName);
  t[13].value = QString::number(aExercise.QuestionsAsked);
  // Time, finished, answered and score are filled only for finish and end; setup and begin carry
  // just the number of questions asked.
  if (aState == tAppStateChanged::ascExerciseFinish || aState == tAppStateChanged::ascExerciseEnd) {
    t[11].value = Seconds(sinceLast);
    t[12].value = aExercise.Finished ? QStringLiteral("1") : QStringLiteral("0");
    t[14].value = QString::number(aExercise.QuestionsAnswered);
    t[15].value = QString::number(aExercise.TotalScore);
  }
  PostHitLocked(tAnalyticsEventKind::aekExercise);
}

void tAnalytics::SendScreen(const tAppStateInfoScreen& aScreen)
{
  std::lock_guard lock(fHitLock);
  tAnalyticsTable& t = fTables->Events[tAnalyticsEventKind::aekScreen];
  ClearValues(t);
  t[0].value = EventName(tAppStateChanged::ascScreen);
  t[2].value = ScreenName(aScreen.Current);
  t[3].value = ScreenName(aScreen.Previous);
  // The current and previous screen names go out twice, under both the page and the screen keys.
  t[4].value = t[2].value;
  t[5].value = t[3].value;
  t[6].value = Cut(aScreen.Details);
  PostHitLocked(tAnalyticsEventKind::aekScreen);
}

void tAnalytics::SendSettings(const tAppStateInfoSettings& aSettings)
{
  std::lock_guard lock(fHitLock);
  tAnalyticsTable& t = fTables->Events[tAnalyticsEventKind::aekSettings];
  ClearValues(t);
  t[0].value = EventName(tAppStateChanged::ascSettings);
  t[2].value = Cut(aSettings.Output);
  t[3].value = Cut(aSettings.Instrument);
  // A negative latency leaves its field empty, while the input latency is always sent.
  if (aSettings.Latency >= 0)
    t[4].value = QString::number(aSettings.Latency);
  t[5].value = QString::number(aSettings.InputLatency);
  PostHitLocked(tAnalyticsEventKind::aekSettings);
}

QString tAnalytics::BuildQueryLocked(tAnalyticsEventKind aKind) const
{
  QStringList parts;
  // Joins base, custom, event dimensions, user properties and then the event's own table in that
  // order, skipping invalid pairs. The result looks like "v=2&...&en=login&_et=1500".
  for (const tAnalyticsTable* table :
       {&fTables->Base, &fTables->Custom, &fTables->EventDims, &fTables->UserProps, &fTables->Events[aKind]})
    for (const tAnalyticsPair& pair : *table)
      if (pair.IsValid())
        parts << pair.GetString();
  return parts.join(u'&');
}

void tAnalytics::PostHitLocked(tAnalyticsEventKind aKind)
{
  // Called with fHitLock held.
  if (!Enabled())
    return;
  const uint32_t now = Ticks();
  // Milliseconds since the previous hit or the start of the active period, at least 1, so two hits
  // in the same tick still report 1.
  const uint32_t engagement = std::max<uint32_t>(1, now - fEngagementStamp);
  fEngagementStamp = now;
  tAnalyticsTable& table = fTables->Events[aKind];
  table[1].value = QString::number(engagement);
  const QString address = CollectAddress() + u'?' + BuildQueryLocked(aKind);
  // The hook receives every built address, including ones that are then not sent.
  if (fOnPostHit)
    fOnPostHit(address);
  // Without a measurement id of the right form nothing leaves the program.
  if (!MeasurementIdValid(fTables->BaseValue(tAnalyticsGA4Field::ga4TrackingId)))
    return;
  // On the main thread the request starts at once; from the worker thread it is queued onto the
  // main thread.
  if (OSIsMainThread()) {
    StartHit(address);
    return;
  }
  // The collected messages' thread: the request (which holds Qt objects) is made on the main
  // thread, unless analytics closed or went away in the meantime.
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // The lambda captures the shared flag instead of this, so the flag can still be read after the
    // object is destroyed.
    std::shared_ptr<std::atomic<bool>> open = fOpen;
    QMetaObject::invokeMethod(
        app,
        [open, address] {
          if (open->load())
            StartHit(address);
        },
        Qt::QueuedConnection);
  }
}

void tAnalytics::StartHit(const QString& aAddress)
{
  // With no HTTP manager the hit is dropped.
  if (!gAsyncHTTPManager)
    return;
  try {
    auto request = gAsyncHTTPManager->GetNewRequest(aAddress, tHTTPRequestMethod::hrmPost);
    request->SetRequestType(cRequestTypeAnalytics);
    // The response is ignored.
    request->OnResponse = [](tAsyncHTTPSend*) {};
    gAsyncHTTPManager->Start(request);  // a full table: the hit is lost (freed with request)
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------------------------
// Collected messages

void tAnalytics::SendCollectedMessages()
{
  {
    std::lock_guard lock(fCollectLock);
    // A worker starts only when messages are waiting and no stop has been asked for. An earlier
    // worker is joined first, so at most one runs at a time.
    if (fCollected.empty() || fStopThread)
      return;
  }
  if (fCollectThread.joinable())
    fCollectThread.join();
  fCollectThread = std::thread([this] { CollectedThreadLoop(); });
}

void tAnalytics::CollectedThreadLoop()
{
  try {
    for (;;) {
      tAnalyticsCollectMessage message;
      {
        std::unique_lock lock(fCollectLock);
        // Each round takes one message under the lock and sends it without holding fCollectLock
        // (SendMessage takes fHitLock). It then pauses cCollectedPauseMS unless a stop or close
        // wakes it. The thread ends when the queue is empty.
        if (fStopThread || fClosed.load() || fCollected.empty())
          return;
        message = fCollected.front();
        fCollected.pop_front();
      }
      SendMessage(message.State, message.StateInfo);
      std::unique_lock lock(fCollectLock);
      fCollectWake.wait_for(lock, std::chrono::milliseconds(cCollectedPauseMS),
                            [this] { return fStopThread || fClosed.load(); });
    }
  } catch (...) {
    // Analytics never reports its own failures.
  }
}
