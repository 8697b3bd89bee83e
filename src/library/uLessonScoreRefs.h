#pragma once
// Lesson score references: what a score-based exercise stores instead of music. A reference
// names a library score by its unique id, picks a passage (start and end position) and says
// which voices are evaluated and which accompany. Lists of references are stored in setups and
// lessons in two record forms (V6: whole bars, 8 voices; V7: 210-tick steps inside bars) and are
// resolved against a score library before use.
//
// Positions read from a stream carry PositionInBar -1 and the step in BeatInBar; the position
// getters turn the step into ticks once a score is known.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "library/uScoreLibrary.h"
#include "theory/uNote.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class tVoiceListStaff;
class tVoiceStaff;

enum class tScoreRefConfig : uint8_t {
  tsrcAccompanying,
  tsrcPitchEvaluation,
  tsrcMultiVoiceEvaluation,
  tsrcChordVoiceEvaluation,
  tsrcEditExisting
};
KV_ENUM_LAST(tScoreRefConfig, tsrcEditExisting)
using tScoreRefConfigSet = tSet<tScoreRefConfig>;

// One flag per real voice 0 to 15 of a score.
using tVoicesBooleanArray = std::array<bool, 16>;

class tLessonScoreReference
{
public:
  static constexpr uint64_t cSaneMarker = 0x4B564C5352454631ull;
  static constexpr int cVoiceFlagCount = 16;
  // Ticks of one step of the V7 positions (a thirty-second note).
  static constexpr int32_t cStepLength = 210;
  static constexpr int cRecordSizeV6 = 14;
  static constexpr int cRecordSizeV7 = 18;

  // Id 0, no score, positions and flags zero.
  explicit tLessonScoreReference(tScoreRefConfigSet aScoreRefConfig);
  // For a score: its id, the first voice to evaluate (voice 1 when the score has chords and a
  // voice, else 0), the others of voices 0 to 7 accompanying when allowed, bars 0 to 1 (to the
  // last bar for scores of fewer than 3 bars).
  static std::unique_ptr<tLessonScoreReference> CreateFromScore(tLibScore* aSourceScore,
                                                                tScoreRefConfigSet aScoreRefConfig);
  virtual ~tLessonScoreReference();
  tLessonScoreReference(const tLessonScoreReference&) = delete;
  tLessonScoreReference& operator=(const tLessonScoreReference&) = delete;

  bool IsSane() const { return fIsSaneObject == cSaneMarker; }
  void Assign(const tLessonScoreReference& aOther);
  bool IsEqual(tLessonScoreReference& aOther);

  // The record of the lesson version; the bytes read or written (0 and a report for versions
  // without a record form). Reading a record that is cut short throws eReadError; a stored
  // value this program does not support throws eUnsupportedFeature.
  int LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);

  // ---- the score ----
  tLibScore* GetScore() const;
  tLibScore* Score() const { return GetScore(); }
  void SetScore(tLibScore* aScore) { fScore = aScore; }
  void ReplaceScore(tLibScore* aNewScore, bool aSkipWarning);
  void UpdateFromScore();
  int64_t ScoreID() const { return fScoreID; }
  void SetScoreID(int64_t aValue) { fScoreID = aValue; }

  // ---- the passage ----
  tNotePosition GetPositionStart();
  tNotePosition GetPositionEnd();
  tNotePosition PositionStart() { return GetPositionStart(); }
  tNotePosition PositionEnd() { return GetPositionEnd(); }
  void SetPositionStart(const tNotePosition& aValue);
  void SetPositionEnd(const tNotePosition& aValue);
  void SetPositionsFullScore();
  int GetBarCount() const { return fPositionEnd.BarNum - fPositionStart.BarNum + 1; }
  int BarCount() const { return GetBarCount(); }
  int GetTempo() const;
  int Tempo() const { return GetTempo(); }
  bool GetIsSubBarActive();
  // "3-5" for bars 2 to 4; a "*" after a bar whose passage starts or ends inside it; the bar
  // count for the whole score.
  QString PositionStartEndStr();

  // ---- configuration ----
  tScoreRefConfigSet ScoreRefConfig() const { return fScoreRefConfig; }
  bool CanHaveAccompaniment() const { return fScoreRefConfig.Contains(tScoreRefConfig::tsrcAccompanying); }
  bool RequirePitchEvaluation() const { return fScoreRefConfig.Contains(tScoreRefConfig::tsrcPitchEvaluation); }
  bool CanHaveMultiVoiceEvaluation() const
  {
    return fScoreRefConfig.Contains(tScoreRefConfig::tsrcMultiVoiceEvaluation);
  }
  bool CanHaveChordVoiceEvaluation() const
  {
    return fScoreRefConfig.Contains(tScoreRefConfig::tsrcChordVoiceEvaluation);
  }

  // ---- voices ----
  bool GetVoiceIsIncluded(int aIndex);
  bool GetVoiceIsAccompanying(int aIndex) const;
  void SetVoiceIsAccompanying(int aIndex, bool aValue);
  bool GetVoiceIsEvaluated(int aIndex);
  void SetVoiceIsEvaluated(int aIndex, bool aValue);
  int GetEvaluationVoiceIndex();
  void SetEvaluationVoiceIndex(int aValue);
  int EvaluationVoiceIndex() { return GetEvaluationVoiceIndex(); }
  tVoiceStaff* GetEvaluationVoice();
  tVoiceStaff* EvaluationVoice() { return GetEvaluationVoice(); }
  tVoicesBooleanArray GetVoicesAccompanying();
  uint16_t GetVoicesAccompanyingSet();
  uint16_t GetVoicesEvaluatedSet() { return VoicesToSet(fVoicesEvaluated); }
  QString GetVoicesAccompanyingStr();
  QString VoicesAccompanyingStr() { return GetVoicesAccompanyingStr(); }
  tVoicesBooleanArray GetVoicesEvaluated() const { return fVoicesEvaluated; }
  QString GetVoicesEvaluatedStr();
  QString VoicesEvaluatedStr() { return GetVoicesEvaluatedStr(); }
  int GetVoicesEvaluatedCount();
  bool GetHasMultiVoiceEvaluation() { return GetVoicesEvaluatedCount() > 1; }
  bool HasMultiVoiceEvaluation() { return GetHasMultiVoiceEvaluation(); }
  bool VoiceCanBeEvaluated(const tVoiceStaff* aVoice) const;
  bool VoiceCanBeEvaluated(int aVoiceIndex) const;
  int GetVoicesCanBeEvaluatedCount() const;
  // Copies the passage of the score into aVoiceList and sets up its voices: evaluated voices
  // answer (monophonic), included voices show, the others are hidden and muted.
  void ApplyToVoicelist(tVoiceListStaff& aVoiceList);
  // The highest real-voice index of a decoded score (15 without one).
  int GetVoiceArrayIndexMax() const;
  uint16_t VoicesToSet(const tVoicesBooleanArray& aFlags) const;
  QString VoicesToStr(const tVoicesBooleanArray& aFlags) const;

  // Set by the editor of a setup whose first reference is a sample.
  bool FirstIsSample = false;

private:
  void CheckNonMultiVoiceEvaluation(int aIndexSet);
  void ClearNonEvaluationVoiceIndex(int aIndex);
  // Resolves a position read from a stream against the score.
  void ResolvePosition(tNotePosition& aPosition) const;
  // The score's real voice, nullptr outside its voices.
  tVoiceStaff* ScoreRealVoice(int aIndex) const;
  int32_t ScoreBarLength() const;
  void LoadV6(QIODevice& aStream);
  void LoadV7(QIODevice& aStream);
  int SaveV6(QIODevice& aStream);
  int SaveV7(QIODevice& aStream);

  int64_t fScoreID = 0;
  uint64_t fIsSaneObject = cSaneMarker;
  tLibScore* fScore = nullptr;
  tNotePosition fPositionStart{0, 0, 0};
  tNotePosition fPositionEnd{0, 0, 0};
  tVoicesBooleanArray fVoicesAccompanying{};
  tVoicesBooleanArray fVoicesEvaluated{};
  tScoreRefConfigSet fScoreRefConfig;
};

class tLessonScoreRefList
{
public:
  explicit tLessonScoreRefList(tScoreRefConfigSet aScoreRefConfig) : fScoreRefConfig(aScoreRefConfig) {}
  virtual ~tLessonScoreRefList() = default;
  tLessonScoreRefList(const tLessonScoreRefList&) = delete;
  tLessonScoreRefList& operator=(const tLessonScoreRefList&) = delete;

  int Count() const { return int(fItems.size()); }
  tLessonScoreReference* Items(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }
  tLessonScoreReference* operator[](int aIndex) const { return Items(aIndex); }
  int Add(std::unique_ptr<tLessonScoreReference> aItem);
  void Delete(int aIndex);
  void Clear() { fItems.clear(); }

  // A reference with the list's configuration, not added.
  std::unique_ptr<tLessonScoreReference> CreateScoreRef() const;
  // The count (unsigned 32-bit) and the references in the form of the lesson version; the
  // bytes read or written. A count the stream cannot hold throws eReadError; for a version
  // without a record form only the count is read (reported, the list stays empty).
  int LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  int SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion);
  void Assign(const tLessonScoreRefList& aOther);
  bool IsEqual(const tLessonScoreRefList& aOther) const;
  bool CheckMove(int aIndex, int aOffset);
  tLessonScoreReference* CloneItem(int aIndex);
  int CountScores() const;
  int CountItems(bool aIncludeSamples) const;
  tLessonScoreReference* ItemsByUniqueID(int64_t aScoreID) const;
  void AddScoresFromList(const tScoreList& aScoreList);
  void GetScoreIDs(std::vector<int64_t>& aScoreIds) const;
  // Resolves every reference against the library; unresolved ones are deleted (and counted in
  // a message). True when none was deleted.
  bool PopulateScores(const tScoreLibraryBase& aScoreLib);
  void ReplaceScores(const tScoreList& aNewScoreList);
  int UpdateScore(int64_t aOldScoreID, bool aUpdateType_Deleted, tLibScore* aNewScore);
  int GetFixedTempo() const;
  bool GetIsSingleKey() const;

  tScoreRefConfigSet ScoreRefConfig() const { return fScoreRefConfig; }

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

private:
  std::vector<std::unique_ptr<tLessonScoreReference>> fItems;
  tScoreRefConfigSet fScoreRefConfig;
};
