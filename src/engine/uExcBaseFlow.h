#pragma once
// The flow of a played question: the sections of one player buffer (tonic tones, first-tone
// reminder, count-in, question, answer), the beat at which each begins, and what happens on every
// beat the player reports: which section is playing, the texts of the control-button bar, the bar
// lights and the bar cursor, the tonic-tone and count-in display, multiple-choice highlighting and
// how often the question was played. The buffer is the process-wide MIDI player's (gMidiPlayer).

#include "engine/uExcBaseAxs.h"
#include "engine/uExcBaseGuiState.h"
#include "engine/uExcBaseShared.h"
#include "foundation/uEnum.h"

#include <QString>

#include <memory>

#include <cstdint>
#include <vector>

class tKey;
class tTimeSignature;
class tVoiceListQuestion;
class tVoiceListRealTime;
enum class tTimeSignatureIndex : uint8_t;

enum class tFlowSectionIdentifier : uint8_t {
  fbiNotSet,
  fbiPlayTonicTones,
  fbiShowTonicTones,
  fbiFirstToneReminder,
  fbiCountInQuestion,
  fbiQuestionPlayStart,
  fbiQuestionSection2,
  fbiCountInAnswer,
  fbiAnswerRecordStart
};
KV_ENUM_LAST(tFlowSectionIdentifier, fbiAnswerRecordStart)
using tFlowSectionIdSet = tSet<tFlowSectionIdentifier>;
QString FlowSectionName(tFlowSectionIdentifier aSection);

enum class tSectionBeatType : uint8_t {
  sbtNotSet,
  sbtFirstBeatOfSection,
  sbtFirstBeatOfBar,
  sbtLastBeatOfBar,
  sbtOther
};
KV_ENUM_LAST(tSectionBeatType, sbtOther)
QString SectionBeatTypeName(tSectionBeatType aType);

enum class tPlayItem : uint8_t {
  piNothing,
  piQuestionAsk,
  piQuestionAskVariant,
  piQuestionAskRepeat,
  piQuestionRecordAnswer,
  piQuestionCorrectAnswer,
  piUserAnswer,
  piMultipleChoiceOption,
  piLeadIn
};
KV_ENUM_LAST(tPlayItem, piLeadIn)
using tPlayItemSet = tSet<tPlayItem>;

struct tFlowSection
{
  tFlowSectionIdentifier SectionID = tFlowSectionIdentifier::fbiNotSet;
  int32_t Beat = 0;
};

class tFlowSectionList
{
public:
  void AddValues(tFlowSectionIdentifier aSectionID, int aBeat) { fItems.push_back({aSectionID, aBeat}); }
  void Clear();
  int Count() const { return int(fItems.size()); }
  const tFlowSection& Items(int aIndex) const { return fItems[size_t(aIndex)]; }
  int CurrentIndex() const { return fCurrentIndex; }
  // The section of a beat; True when another section starts on the same beat.
  bool DetectSectionAndBeat(int aBeatCount, tFlowSectionIdentifier& aSection, tSectionBeatType& aSectionBeatType);
  bool CheckNextBeatIsSection(int aBeatCount, tFlowSectionIdentifier aSection) const;
  tFlowSectionIdentifier GetCurrentSection() const;
  // Makes the first matching entry current (aBeat -1: any beat) and gives its beat.
  void SetCurrentSectionIndex(tFlowSectionIdentifier aSection, int& aBeat);

private:
  std::vector<tFlowSection> fItems;
  int32_t fCurrentIndex = 0;
};

class tExcBaseFlow
{
public:
  tExcBaseFlow(iFlowExerciseAxs* aExcLink, tExControlSettings* aControlSettings, tExGuiState* aGUIstate,
               tExSharedRessourceHost* aSharedRes, tPlayItemSet aAllowedPlayItems);
  virtual ~tExcBaseFlow() = default;
  tExcBaseFlow(const tExcBaseFlow&) = delete;
  tExcBaseFlow& operator=(const tExcBaseFlow&) = delete;

  // ---- virtual operations ----
  virtual void ProcessBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat,
                           tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType);
  virtual void PlaybackFinished(bool aAborted);
  virtual void HandleAutoBarPlaying(tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType, int aBarNum);
  virtual void SetVoiceList(tVoiceListQuestion* aVoiceList) { fVoiceList = aVoiceList; }
  virtual void SetInstrumentManager(iFlowManagerAxs* aManager) { fManager = aManager; }
  virtual void Clear();
  virtual void PlayingStopped();
  // The section begins where the player's buffer now ends.
  virtual void SetBeatFromPlayer(tFlowSectionIdentifier aIdentifier);
  virtual bool IsFirstBeatOfBar() const;
  virtual bool IsLastBeatOfBar() const;

  // ---- playing ----
  tPlayItem IsPlaying() const { return fIsPlaying; }
  void SetIsPlaying(tPlayItem aValue);
  void MidiPlayerAddLeadIn(tTimeSignature* aTimeSignature, bool aAllowCountIn, tKey* aKey, int aFirstMidiTone);
  void CloneSection(tFlowSectionIdentifier aSourceID, tFlowSectionIdentifier aDestinationID);
  // One beat from the player: aCurrentBeat -2 at the end of playback, -3 when aborted.
  void HeartBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, int aCurrentTicks);

  // ---- state ----
  void SetBarsInQuestion(int aValue) { BarsInQuestion = aValue; }
  int PlayQuestionCount() const { return fPlayQuestionCount; }
  void SetPlayQuestionCount(int aValue);
  void IncBarPlaying(bool aUpdateManager) { SetBarPlaying(BarPlaying + 1, aUpdateManager); }
  void SetBarPlaying(int aBarNum, bool aUpdateManager);
  int GetSelectMultipleChoiceAtID(tFlowSectionIdentifier aIdentifier) const
  {
    return fSelectMultipleChoiceAtID[aIdentifier];
  }
  void SetSelectMultipleChoiceAtID(tFlowSectionIdentifier aIdentifier, int aMultipleChoiceID)
  {
    fSelectMultipleChoiceAtID[aIdentifier] = aMultipleChoiceID;
  }
  bool FirstSectionIs(tFlowSectionIdentifier aIdentifier) const;
  bool IsInSection(tFlowSectionIdSet aSections) const;
  bool GetIsAtBeat(tFlowSectionIdentifier aIdentifier) const;
  bool GetIsAtSectionFinish(tFlowSectionIdentifier aIdentifier) const;
  bool IsSectionAtNextBeat(tFlowSectionIdentifier aSection) const;
  bool CheckAllowReplay() const;
  void UpdatePlayQuestionLimitText();
  bool GetHasCountInBar(bool aOnContinousRepetition) const;
  int GetCountInBarsQuestion() const;
  void SetFlowText(const QString& aText);
  void SetFlowSubText(const QString& aText);
  void SetPlayingTonicTones(bool aOn, int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar);
  void SetPlayingCountIn(bool aOn, int aBarNum, int aBarLength, int aBeatInBar, int aBeatsInBar);
  bool IsPlayingTonicTones() const { return fIsPlayingTonicTones; }
  bool IsPlayingCountIn() const { return fIsPlayingCountIn; }
  const tFlowSectionList& FlowSections() const { return fFlowSections; }
  tFlowSectionIdentifier CurrentSection() const { return fCurrentSection; }
  tSectionBeatType CurrentSectionBeatType() const { return fCurrentSectionBeatType; }
  tVoiceListQuestion* VoiceList() const { return fVoiceList; }

  bool FlowTextOnSubText = false;
  int32_t BeatCount = -1;
  int32_t TicksAtBeat = -1;
  int32_t BarPlaying = -1;
  bool QuestionIsAnswered = false;
  bool AutoBarPlaying = false;
  int32_t BarsInQuestion = -1;
  bool HasTonicLeadIn = false;
  bool UpdateFlowFromBarNum = false;
  QString CountInText;
  QString QuestionPlayText;
  QString AnswerRecordText;

protected:
  bool DetectSectionAndBeatType(tFlowSectionIdentifier& aSection, tSectionBeatType& aSectionBeatType);
  void CheckSelectMultipleChoice(tFlowSectionIdentifier aIdentifier);
  int MaxPlayQuestion() const;
  void BarStep(tSectionBeatType aSectionBeatType, int aBarNum, bool aUpdateManager);

  tPlayItemSet fAllowedPlayItems;
  tFlowSectionIdentifier fCurrentSection = tFlowSectionIdentifier::fbiNotSet;
  tSectionBeatType fCurrentSectionBeatType = tSectionBeatType::sbtNotSet;
  int32_t fPlayQuestionCount = 0;
  tPlayItem fIsPlaying = tPlayItem::piNothing;
  tEnumArray<tFlowSectionIdentifier, int32_t> fSelectMultipleChoiceAtID;
  tFlowSectionList fFlowSections;
  bool fIsPlayingTonicTones = false;
  bool fIsPlayingCountIn = false;
  iFlowExerciseAxs* fExerciseLink;
  tVoiceListQuestion* fVoiceList = nullptr;
  iFlowManagerAxs* fManager = nullptr;
  tExControlSettings* fControlSettings;
  tExGuiState* fGUIstate;
  tExSharedRessourceHost* fSharedRes;
};

// Identification, comparison, dictation and correction exercises: the answer is given after the
// question has played.
class tExcNonRealTimeFlow : public tExcBaseFlow
{
public:
  using tExcBaseFlow::tExcBaseFlow;
  void Clear() override;
  // Starts the automatic replay unless the play limit (or a paused replay) has been reached.
  void CheckStartAutoRepeatTimer();
  bool UserHasPausedReplay = false;
};

// Reading exercises: the user sings, plays or claps the question in time after a count-in. The
// flow lights the bars, opens the answer instrument at the right beat, keeps the voice list's time
// reference in step with the player, waits for the first input (timed: the metronome goes on bar
// by bar; untimed: nothing plays until the user starts) and follows a change of time signature
// between questions (uExcBaseFlow_RealTime.cpp).
class tExcRealTimeFlow : public tExcBaseFlow
{
public:
  tExcRealTimeFlow(iFlowExerciseAxs* aExcLink, tExControlSettings* aControlSettings, tExGuiState* aGUIstate,
                   tExSharedRessourceHost* aSharedRes, tPlayItemSet aAllowedPlayItems);
  ~tExcRealTimeFlow() override;

  void ProcessBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, tFlowSectionIdentifier aSection,
                   tSectionBeatType aSectionBeatType) override;
  void PlaybackFinished(bool aAborted) override;
  void HandleAutoBarPlaying(tFlowSectionIdentifier aSection, tSectionBeatType aSectionBeatType, int aBarNum) override;
  // A list that is not a real-time score is reported and ignored.
  void SetVoiceList(tVoiceListQuestion* aVoiceList) override;
  void SetInstrumentManager(iFlowManagerAxs* aManager) override;
  void Clear() override;
  void PlayingStopped() override;
  void SetBeatFromPlayer(tFlowSectionIdentifier aIdentifier) override;
  bool IsFirstBeatOfBar() const override;
  bool IsLastBeatOfBar() const override;
  virtual void CheckAddQuestionRepetition() {}
  // The first sung, played or clapped input of the answer arrived.
  virtual void FirstPitchReceived(uint32_t aTimeStamp, bool aIsAudio);
  virtual bool GetRecordWithMetronome() const;

  bool GetPlayWithMetronome() const;
  void SetNextTimeSignature(tTimeSignatureIndex aTimeSignature);
  int32_t TimeSignatureFromBeat() const { return fTimeSignatureFromBeat; }
  int32_t TimeSignatureFromTicks() const { return fTimeSignatureFromTicks; }
  tVoiceListRealTime* RealTimeVoiceList() const { return fRealTimeVoiceList; }

  int32_t BarsWaitedForAnswer = -1;

protected:
  bool WaitsForAnswer() const;
  void SetReadOnly(bool aValue);

  int32_t fTimeSignatureFromBeat = -1;
  int32_t fTimeSignatureFromTicks = -1;
  tVoiceListRealTime* fRealTimeVoiceList = nullptr;
  iFlowPitchManagerAxs* fManagerPitch = nullptr;
  std::unique_ptr<tTimeSignature> fNextTimeSignature;
};

// Imitation exercises: the question is played first, then the answer is recorded in time.
class tExcImitationFlow : public tExcRealTimeFlow
{
public:
  using tExcRealTimeFlow::tExcRealTimeFlow;
  void ProcessBeat(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat, tFlowSectionIdentifier aSection,
                   tSectionBeatType aSectionBeatType) override;
  void PlaybackFinished(bool aAborted) override;
  // After four (eight without rhythm) bars without input the question plays again.
  void CheckAddQuestionRepetition() override;
  bool GetRecordWithMetronome() const override { return true; }

  int GetCountInBarsAnswer() const;
  bool IsLastForcedRepetition() const;
};
