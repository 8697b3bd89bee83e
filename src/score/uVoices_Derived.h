#pragma once
// Voices for particular jobs, derived from the staff voice:
// - tVoiceEditRhythm: the answer voice of rhythm exercises (a fixed number of bars, grayed rest
//   placeholders in the old timed input, bar-space checks);
// - tVoiceHarmony: the sounding notes generated from a chord-symbol voice;
// - tVoiceChordQuality: a chord-symbol voice (one note per chord symbol: root, quality, slash
//   bass) with a companion harmony voice that voices the chords;
// - tVoiceChordProg: a chord-progression answer voice that also steers its harmony voice's
//   visibility and stave;
// - tVoiceChordLeadSheet: the chord symbols of a melody score;
// - tVoiceStandAlone: a voice outside any score, with a time signature of its own.
//
// Chord-symbol voices look their chords up in the process-wide tone library, which has to exist
// before such a voice calculates its harmony.

#include "score/uVoiceEditable.h"
#include "theory/uExSetupDataV6.h"

#include <memory>
#include <vector>

class tTimeSignature;
class tToneLibrary;

// ---------------------------------------------------------------------------------------------

class tVoiceEditRhythm : public tVoiceEdit
{
public:
  tVoiceEditRhythm(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);

  QString ClassName() const override { return QStringLiteral("tVoiceEditRhythm"); }

  void Notify(tNote* aNote, tListNotification aAction) override;
  // The editable voice's copy; from another rhythm answer voice also its number of bars (as
  // BarCountFixed) and ShowGrayedRests.
  void Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod) override;
  using tVoiceEdit::Clear;
  // The editable voice's Clear; in the new notation input mode a fixed number of bars is then
  // filled with rests again.
  void Clear() override;
  void InitDefaultValues() override;
  bool EnoughSpace(const tInputCursor& aInputCursor, const tNote* aNote) override;
  using tVoiceEdit::IsInsertAtCursorAllowed;
  bool IsInsertAtCursorAllowed(const tInputCursor& aInputCursor, tNoteValue aNoteValue, tNoteType aNoteType) override;
  bool IsSetInputCursorAllowed(const tInputCursor& aInputCursor) override;
  using tVoiceEdit::SetInputCursor;
  void SetInputCursor(const tInputCursor& aInputCursor) override;

  bool NoteValueFitsInBar(tNoteValue aNoteValue, tNoteType aNoteType);
  bool NoteValueFitsInBar(const tInputCursor& aInputCursor, tNoteValue aNoteValue, tNoteType aNoteType);
  // Some rest is a grayed placeholder (always False in the new notation input mode).
  bool HasGrayedRests() const;
  void ConvertGrayedRestsToRests();
  // Some note from aStartIndex to aEndIndex is grayed.
  bool HasGrayedNotes(int aStartIndex, int aEndIndex) const;

  // 0 = not fixed, -1 = the voice has no rhythm.
  int32_t BarCountFixed() const { return fBarCountFixed; }
  // A positive value clears the voice (the new notation input mode fills the bars with rests)
  // and puts the cursor at 0.
  void SetBarCountFixed(int32_t aValue);
  bool ShowGrayedRests() const { return fShowGrayedRests; }
  void SetShowGrayedRests(bool aValue);

protected:
  bool LandsOnGrayedRests() const override { return true; }

private:
  // Whether a length of aLength ticks fits into the bar of note aIndex (replacing that note).
  bool FitsInBar(int aIndex, bool aReplacing, int32_t aLength) const;
  bool TupletNoteFitsInBar(const tInputCursor& aInputCursor, const tNote* aNote) const;

  int32_t fBarCountFixed = 0;
  bool fShowGrayedRests = true;
};

// ---------------------------------------------------------------------------------------------

class tVoiceHarmony : public tVoiceStaff
{
public:
  tVoiceHarmony(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);

  QString ClassName() const override { return QStringLiteral("tVoiceHarmony"); }
  bool IsHarmonyVoice() const override { return true; }
  // Only the preparing step, the bar properties, the stems and the played lengths.
  void CalculateStaffProperties() override;
  // A chord's tones on one stave share one stem direction, taken from the tone farthest from
  // the stave's middle line: up when it lies below the line, down when above, on the line or
  // when the highest and the lowest tone are as far from it. A set direction of the voice
  // (always up or down) stays as it is. Rhythm and visibility do not matter: the tones of a
  // progression without time have stems too.
  void SetStemDirections() override;
  // The staff voice's stave choice; then the stems again, since a chord may now be split
  // between the staves of a grand staff.
  void CalculateNotesStave(const tSystem* aStaves) override;
};

// ---------------------------------------------------------------------------------------------

class tVoiceChordQuality : public tVoiceEdit
{
public:
  tVoiceChordQuality(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);
  ~tVoiceChordQuality() override;

  QString ClassName() const override { return QStringLiteral("tVoiceChordQuality"); }
  // Each note is a chord symbol, a chord of its own time: a sort keeps the chords in their order.
  bool SortKeepsTimes() const override { return true; }

  void Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod) override;
  // Mutes or unmutes the harmony voice only; the chord voice itself stays muted.
  void SetMute(bool aValue) override;
  void SetVisible(bool aValue) override;
  void SetStaffDestStave(int32_t aValue) override;
  void SetMidiAttackOffset(int32_t aValue) override;
  // The chord voice first, then the harmony voice; EndUpdate the other way round.
  void BeginUpdate() override;
  void EndUpdate() override;
  // The preparing and bar-properties steps, the harmony voice, then the rest of the staff
  // voice's calculation.
  void CalculateStaffProperties() override;
  // The chord names joined by " - ".
  QString GetToneNameList() const override;

  // The companion voice (not owned once taken by a score; see TakeHarmonyVoice).
  tVoiceHarmony* HarmonyVoice() const;
  // Hands the harmony voice over to a score, which then owns and frees it. Until then the chord
  // voice frees it itself.
  std::unique_ptr<tVoiceHarmony> TakeHarmonyVoice();

  // Rebuilds the harmony voice from the chord symbols.
  void UpdateHarmonyVoice();
  // Lengthens each chord over the rests that follow it in its bar when together they make one
  // note value; the rests are deleted.
  void ExtendRootTones();
  // Copies of the harmony notes that sound with the chord note at aIndex (the caller owns them).
  std::vector<std::unique_ptr<tNote>> CreateSingleChordNotes(int aIndex) const;

  bool DeepRoot() const { return fDeepRoot; }
  void SetDeepRoot(bool aValue) { fDeepRoot = aValue; }
  bool Remove5th() const { return fRemove5th; }
  void SetRemove5th(bool aValue) { fRemove5th = aValue; }
  tChordProgVoicingFileV5 Voicing() const { return fVoicing; }
  void SetVoicing(tChordProgVoicingFileV5 aValue) { fVoicing = aValue; }
  int32_t ToneToMatch() const { return fToneToMatch; }
  void SetToneToMatch(int32_t aValue) { fToneToMatch = aValue; }

protected:
  bool fControlHarmonyVoice = false;

private:
  tVoiceHarmony* fHarmonyVoice = nullptr;
  std::unique_ptr<tVoiceHarmony> fOwnedHarmonyVoice;
  bool fDeepRoot = true;
  bool fRemove5th = true;
  tChordProgVoicingFileV5 fVoicing = tChordProgVoicingFileV5::cpvLastIsRoot;
  int32_t fToneToMatch = 0;
};

class tVoiceChordProg : public tVoiceChordQuality
{
public:
  tVoiceChordProg(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);

  QString ClassName() const override { return QStringLiteral("tVoiceChordProg"); }
};

class tVoiceChordLeadSheet : public tVoiceChordQuality
{
public:
  tVoiceChordLeadSheet(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);

  QString ClassName() const override { return QStringLiteral("tVoiceChordLeadSheet"); }
  // The staff voice's copy, then the chord in force at the start is kept and the chords outside
  // the passage are marked as the mode asks.
  void AssignRange(const tVoiceStaff* aSource, const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                   tAssignMode aAssignMode, bool aKeepDestStave) override;
};

// ---------------------------------------------------------------------------------------------

class tVoiceStandAlone : public tVoiceStaff
{
public:
  explicit tVoiceStandAlone(bool aOwnsObjects);
  ~tVoiceStandAlone() override;
  static std::unique_ptr<tVoiceStandAlone> Create(bool aOwnsObjects);

  QString ClassName() const override { return QStringLiteral("tVoiceStandAlone"); }
  // The staff voice's copy; the source's time signature is copied into this voice's own.
  void Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod) override;

private:
  std::unique_ptr<tTimeSignature> fOwnTimeSignature;
};

// ---------------------------------------------------------------------------------------------
// Chord voicing (the arithmetic of tVoiceChordQuality.UpdateHarmonyVoice)

struct tChordVoicingOptions
{
  tChordProgVoicingFileV5 Voicing = tChordProgVoicingFileV5::cpvLastIsRoot;
  bool DeepRoot = true;
  bool Remove5th = true;
  int32_t ToneToMatch = 0;
};

// The pitches of each chord note in ascending order (one row per note of aChordNotes, same
// order). Chord symbols are looked up in the process-wide tone library.
std::vector<std::vector<tSimplePitchNote>> CalculateChordVoicings(const std::vector<const tNote*>& aChordNotes,
                                                                  const tChordVoicingOptions& aOptions);
