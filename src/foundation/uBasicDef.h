#pragma once
// The vocabulary every area shares: exercise kinds and their classification, stored version
// vocabularies, answer-input methods, screens and windows, the application-state record for
// usage analytics and error reports, and the conversion between frequency and MIDI tone.
//
// The ordinals of these enumerations are stored in files (results, settings, score streams):
// never reorder or insert values.

#include "foundation/uEnum.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Enumerations

enum class tExerciseID : uint8_t {
  excNone,
  excChordId,
  excIntvalId,
  excIntvalComp,
  excRhythmImit,
  excRhythmRead,
  excRhythmCorr,
  excChordInv,
  excScaleId,
  excMelodyDict,
  excChordProg,
  excRhythmDict,
  excIntvalSing,
  excMelodyRead,
  excMelodyImit
};
KV_ENUM_LAST(tExerciseID, excMelodyImit)

enum class tExerciseGroup : uint8_t { egIntervals, egChords, egScales, egRhythms, egMelodies };
KV_ENUM_LAST(tExerciseGroup, egMelodies)

enum class tExerciseProperty : uint8_t {
  epMultipleChoiceExercise,
  epPercussiveExercise,
  epUsesPlayStyle,
  epUsesDefinedChords,
  epUsesClapInput,
  epUsesSmallSolfegeKeyboard,
  epEstimatesSolfegeKeyboardSize,
  epAlwaysInputSoundWhenAnswered,
  epUsesPercentEvaluation,
  epRealTimePitchInput,
  epCanPlayTonic,
  epCanPlayFirstTone,
  epCanAutoBeginRecord,
  epCanContinousQuestions,
  epCanAutoShowStaff,
  epCanUndo,
  epCanAddIntervals,
  epPresentQuestionOnShow,
  epUsesPlayCursor,
  epUsesSelectedItem,
  epUsesMidiInVelocity,
  epUsesMidiPlayerEventList
};
KV_ENUM_LAST(tExerciseProperty, epUsesMidiPlayerEventList)

enum class tExerciseOption : uint8_t { eoUsesPercentEvaluation };
KV_ENUM_LAST(tExerciseOption, eoUsesPercentEvaluation)

enum class tExSourceMaterial : uint8_t {
  esmNotSet,
  esmAnyRhythm,
  esmAnyPitch,
  esmGenPitch,
  esmGenRhythm,
  esmGenPitchRhythm,
  esmLibScore,
  esmLibInterval,
  esmLibIntervalDirection,
  esmLibChord,
  esmLibChordInv,
  esmLibChordProg,
  esmLibScale
};
KV_ENUM_LAST(tExSourceMaterial, esmLibScale)

enum class tExSourceModifier : uint8_t { exmNotSet, exmNoModification, exmPickTwo, exmAddRhythmErrors };
KV_ENUM_LAST(tExSourceModifier, exmAddRhythmErrors)

enum class tExQuestionPresentation : uint8_t {
  eqpNotSet,
  eqpPlayContent,
  eqpShowContent,
  eqpShowLibName,
  eqpPlayShowVariants
};
KV_ENUM_LAST(tExQuestionPresentation, eqpPlayShowVariants)

enum class tExAnswerType : uint8_t {
  eatNotSet,
  eatIdentifyLibItem,
  eatReproduceLibItem,
  eatCompare,
  eatReproduceFull,
  eatReproduceRhythm,
  eatNotateFull,
  eatNotateRhythm
};
KV_ENUM_LAST(tExAnswerType, eatNotateRhythm)

enum class tExerciseSetupType : uint8_t { xstNone, xstChord, xstRhythm, xstMelody };
KV_ENUM_LAST(tExerciseSetupType, xstMelody)

enum class tExSetupSource : uint8_t { ceNotSet, ceCustomized, ceCourse };
KV_ENUM_LAST(tExSetupSource, ceCourse)

enum class tToneDefinitionType : uint8_t {
  tdtNone,
  tdtInterval,
  tdtIntervalSing,
  tdtChord,
  tdtChordInversion,
  tdtChordProgression,
  tdtScale
};
KV_ENUM_LAST(tToneDefinitionType, tdtScale)

enum class tUserClapInstr : uint8_t { ciMidi, ciWave, ciNone };
KV_ENUM_LAST(tUserClapInstr, ciNone)

enum class tResultDataVersion : uint8_t { rdvNotSet, rdv10, rdv20, rdvFuture };
KV_ENUM_LAST(tResultDataVersion, rdvFuture)

enum class tAnswerInputMethod : uint8_t {
  aipNotSet,
  aipStaff,
  aipPiano,
  aipGuitar,
  aipSolfege,
  aipMultiChoice,
  aipQuality,
  aipKeyboard,
  aipMouse,
  aipTouch,
  aipMidi,
  aipAudio
};
KV_ENUM_LAST(tAnswerInputMethod, aipAudio)

enum class tLessonVersion : uint8_t { lvNotSet, lv60, lv61, lv63, lv70, lv71, lv72, lvFuture };
KV_ENUM_LAST(tLessonVersion, lvFuture)

enum class tVoiceListVersion : uint8_t { vlvNotSet, vlv60, vlv80in60, vlv80, vlvFuture };
KV_ENUM_LAST(tVoiceListVersion, vlvFuture)

enum class tCloudApiVersion : uint8_t { cavNotSet, cavRequest, cavDetect, cavApi11, cavApi12 };
KV_ENUM_LAST(tCloudApiVersion, cavApi12)

enum class tPassState : uint8_t { pstNotSet, pstInProgress, pstPassed };
KV_ENUM_LAST(tPassState, pstPassed)

enum class tPassStatus : uint8_t { pasNotSet, pasFailed, pasAccepted, pasPassed };
KV_ENUM_LAST(tPassStatus, pasPassed)

enum class tWindowShowing : uint8_t {
  wsNone,
  wsBackground,
  wsHome,
  wsResults,
  wsPreferences,
  wsExercise,
  wsLessonIntro,
  wsLessonFinish,
  wsExerciseSetup,
  wsExerciseOptions,
  wsMicrophoneWizard,
  wsStudentResults,
  wsAssignmentManager,
  wsRateApp,
  wsCloudLogin,
  wsCloudLoginInfo,
  wsCourseDescription,
  wsWorkbookEditor,
  wsWorkbookImport,
  wsMusicLibrary,
  wsMusicLibChord,
  wsMusicLibChordInversion,
  wsMusicLibChordProgression,
  wsMusicLibScale,
  wsMusicXmlImport,
  wsScoreViewer,
  wsScoreEditor,
  wsCloudfileManager,
  wsExportBackup,
  wsImportBackup,
  wsTeacherView,
  wsNormalView,
  wsChooseLesson,
  wsChooseActivity,
  wsHelpOverlay
};
KV_ENUM_LAST(tWindowShowing, wsHelpOverlay)

enum class tWindowShowingAction : uint8_t { wsaNone, wsaEvent, wsaRefreshContents, wsaCloudLogin };
KV_ENUM_LAST(tWindowShowingAction, wsaCloudLogin)

enum class tAppStateInfoId : uint8_t { asiNotSet, asiAppLifeCycle, asiExercise, asiMessage, asiScreen, asiSettings };
KV_ENUM_LAST(tAppStateInfoId, asiSettings)

enum class tAppStateChanged : uint8_t {
  ascNotSet,
  ascStartup,
  ascFirstOpen,
  ascLogin,
  ascLogoff,
  ascBecameActive,
  ascEnteredBackground,
  ascWillTerminate,
  ascFormClose,
  ascExerciseSetup,
  ascExerciseBegin,
  ascExerciseFinish,
  ascExerciseEnd,
  ascMessageAssertError,
  ascMessageAssertErrorDebug,
  ascMessageAssertErrorInternal,
  ascMessageAssertWarning,
  ascMessageAssertWarningDebug,
  ascMessageAssertWarningInternal,
  ascMessageAssert,
  ascMessageAssertDebug,
  ascMessageException,
  ascMessageExceptionDebug,
  ascMessageExceptionInternal,
  ascMessageAlert,
  ascMessageAlertDebug,
  ascMessageAlertInternal,
  ascMessageGeneral,
  ascScreen,
  ascSettings
};
KV_ENUM_LAST(tAppStateChanged, ascSettings)

// ---------------------------------------------------------------------------------------------
// Sets (bit n = ordinal n; that is also their stored form)

using tExerciseSet = tSet<tExerciseID>;
using tExerciseProperties = tSet<tExerciseProperty>;
using tExerciseOptions = tSet<tExerciseOption>;
using tAnswerInputMethods = tSet<tAnswerInputMethod>;

// ---------------------------------------------------------------------------------------------
// Dynamic arrays

struct tPitchData;

using tArrayOfString = QStringList;
using tArrayOfInt = std::vector<int32_t>;
using tArrayOfSingle = std::vector<float>;
using tArrayOfClassID = std::vector<int32_t>;
using tArrayOfPitchData = std::vector<tPitchData>;

// ---------------------------------------------------------------------------------------------
// Events and closures
//
// The sender is the object that raises the event. It is an untyped address so that any class
// can raise events: listeners compare it with the objects they know, and cast it only where
// the raising class is certain.

using tSender = void*;

using tNotifyEvent = std::function<void(tSender aSender)>;
using tBooleanNotifyEvent = std::function<void(tSender aSender, bool aBoolValue)>;
using tBoolean2NotifyEvent = std::function<void(tSender aSender, bool aBoolValue1, bool aBoolValue2)>;
using tIntegerNotifyEvent = std::function<void(tSender aSender, int32_t aIntegerValue)>;
using tInteger2NotifyEvent = std::function<void(tSender aSender, uint64_t aUInt64Value, int32_t aIntegerValue)>;
using tStringNotifyEvent = std::function<void(tSender aSender, const QString& aStringValue)>;
// How a pop-up frame reports its visibility to the main window.
using tShowWindowAction = std::function<void(tSender aSender, tWindowShowing aWindow, bool aShow,
                                             tWindowShowingAction aAction, tNotifyEvent aEvent)>;

using tRefProcInteger = std::function<void(int32_t aValue)>;
using tShowFinishProc = std::function<void(tSender aSender)>;

// ---------------------------------------------------------------------------------------------
// Records

// The four-part classification of an exercise. Stored as one unsigned 32-bit value: source
// material in bits 0-7, modifier in bits 8-15, presentation in bits 16-23, answer type in bits
// 24-31.
struct tExerciseType
{
  tExSourceMaterial fSourceMaterial = tExSourceMaterial::esmNotSet;
  tExSourceModifier fSourceModifier = tExSourceModifier::exmNotSet;
  tExQuestionPresentation fQuestionPresentation = tExQuestionPresentation::eqpNotSet;
  tExAnswerType fAnswerType = tExAnswerType::eatNotSet;

  // Fills the record from the exercise's row of cExerciseTypeTable; a source material other
  // than esmNotSet replaces the row's.
  void SetFromExerciseID(tExerciseID aExerciseID, tExSourceMaterial aOverRideSourceMaterial);
  void SetValues(tExSourceMaterial aSourceMaterial, tExSourceModifier aSourceModifier,
                 tExQuestionPresentation aQuestionPresentation, tExAnswerType aAnswerType);

  friend constexpr bool operator==(const tExerciseType&, const tExerciseType&) = default;
};

// The classification of each exercise.
inline constexpr tEnumArray<tExerciseID, tExerciseType> cExerciseTypeTable = {
    // clang-format off
  {tExSourceMaterial::esmNotSet,               tExSourceModifier::exmNotSet,          tExQuestionPresentation::eqpNotSet,           tExAnswerType::eatNotSet},
  {tExSourceMaterial::esmLibChord,             tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatIdentifyLibItem},
  {tExSourceMaterial::esmLibInterval,          tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatIdentifyLibItem},
  {tExSourceMaterial::esmLibInterval,          tExSourceModifier::exmPickTwo,         tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatCompare},
  {tExSourceMaterial::esmAnyRhythm,            tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatReproduceRhythm},
  {tExSourceMaterial::esmAnyRhythm,            tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpShowContent,      tExAnswerType::eatReproduceRhythm},
  {tExSourceMaterial::esmAnyRhythm,            tExSourceModifier::exmAddRhythmErrors, tExQuestionPresentation::eqpPlayShowVariants, tExAnswerType::eatCompare},
  {tExSourceMaterial::esmLibChordInv,          tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatIdentifyLibItem},
  {tExSourceMaterial::esmLibScale,             tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatIdentifyLibItem},
  {tExSourceMaterial::esmAnyPitch,             tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatNotateFull},
  {tExSourceMaterial::esmLibChordProg,         tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatIdentifyLibItem},
  {tExSourceMaterial::esmAnyRhythm,            tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatNotateRhythm},
  {tExSourceMaterial::esmLibIntervalDirection, tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpShowLibName,      tExAnswerType::eatReproduceLibItem},
  {tExSourceMaterial::esmAnyPitch,             tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpShowContent,      tExAnswerType::eatReproduceFull},
  {tExSourceMaterial::esmAnyPitch,             tExSourceModifier::exmNoModification,  tExQuestionPresentation::eqpPlayContent,      tExAnswerType::eatReproduceFull},
    // clang-format on
};

// The texts the online service uses for the API versions; nullptr where a version has none.
inline constexpr tEnumArray<tCloudApiVersion, const char*> cCloudApiVersionText = {nullptr, "?", nullptr, "1.1", "1.2"};

// One pitch measurement of the microphone analysis.
struct tPitchData
{
  int32_t Timestamp = 0;  // ms
  int32_t Tone = -1;      // MIDI tone or -1
  int32_t Precision = 0;  // deviation from Tone in cents
  float Frequency = 0;    // Hz
  float LogPower = 0;
  float Confidence = 0;
  bool TriggerIsOpen = false;
  tArrayOfSingle Audio;  // the samples the pitch was measured on

  // Nearest MIDI tone of a frequency (A4 = tone 69 = aConcertPitch) and the deviation from it
  // in cents (-50 to +50). Only for 9 < aFrequency < 12500 Hz; otherwise tone -1 and 0 cents.
  static void FreqToMidi(double aFrequency, double aConcertPitch, int32_t& aTone, int32_t& aCents);
  // The frequency of a MIDI tone.
  static void MidiToFreq(int32_t aMiditone, float& aFrequency, double aConcertPitch);
};

struct tModuleNLesson
{
  int32_t Module = 0;
  int32_t Lesson = 0;

  friend constexpr bool operator==(const tModuleNLesson&, const tModuleNLesson&) = default;
};

struct tAppStateInfoExercise
{
  QString CourseType;
  QString CourseTitle;
  QString LessonTitle;
  uint64_t CourseId = 0;
  int32_t LessonNumber = 0;
  int32_t ModuleNumber = 0;
  QString ExerciseTitle;
  QString ExerciseGroup;
  QString CustomizedPresetName;
  bool Finished = false;
  int32_t QuestionsAsked = 0;
  int32_t QuestionsAnswered = 0;
  int32_t TotalScore = 0;
};

struct tAppStateInfoMessage
{
  QString Text;
  QString Hint;
  QString Func;
  QString ContextScreen;
  QString ContextLesson;
  QString Collected;
};

struct tAppStateInfoScreen
{
  tWindowShowing Current = tWindowShowing::wsNone;
  tWindowShowing Previous = tWindowShowing::wsNone;
  QString Details;
};

struct tAppStateInfoSettings
{
  QString Output;
  QString Instrument;
  int32_t Latency = 0;       // ms
  int32_t InputLatency = 0;  // ms
};

// One application-state event; Id says which of the four parts is meaningful. Each builder
// sets Id and its own part and leaves the other parts as they are; it returns the record.
struct tAppStateInfo
{
  tAppStateInfoId Id = tAppStateInfoId::asiNotSet;
  tAppStateInfoExercise Exercise;
  tAppStateInfoMessage Message;
  tAppStateInfoScreen Screen;
  tAppStateInfoSettings Settings;

  tAppStateInfo& AppStateMessage(const QString& aText, const QString& aHint, const QString& aFunc,
                                 const QString& aContextScreen, const QString& aContextLesson,
                                 const QString& aCollected);
  tAppStateInfo& AppStateScreen(tWindowShowing aCurrent, tWindowShowing aPrevious, const QString& aDetails);
  tAppStateInfo& AppStateSettings(const QString& aOutput, const QString& aInstrument, int32_t aLatency,
                                  int32_t aInputLatency);
  // Exercise part with empty texts, CourseId 0, Finished false and every number -1.
  tAppStateInfo& AppStateExerciseDefault();
};

// ---------------------------------------------------------------------------------------------
// Routines

// The stored form of the classification SetFromExerciseID builds.
uint32_t ExerciseIDToExerciseType(tExerciseID aExerciseID, tExSourceMaterial aOverRideSourceMaterial);
uint32_t ExerciseTypeToCardinal(const tExerciseType& aExerciseType);
// The bytes are taken as they are; a stored value may carry codes outside the enumerations
// (check them with EnumInRange before using them as indexes).
tExerciseType CardinalToExerciseType(uint32_t aValue);
// The exercise a classification describes; excNone when none.
tExerciseID ExerciseTypeToExerciseID(const tExerciseType& aExerciseType);

// The leading byte of the score stream and its version.
tVoiceListVersion ByteToVoiceListVersion(uint8_t aValue);
uint8_t VoiceListVersionToByte(tVoiceListVersion aVersion);

// The first API version whose text equals aText exactly; aDefault when none does.
tCloudApiVersion StrToCloudApiVersion(const QString& aText, tCloudApiVersion aDefault);
