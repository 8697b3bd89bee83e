#pragma once
// A staff voice built from one part of an imported MusicXML file, with the operations that turn
// what the file can express into what the score model holds: ties are joined to the notes they
// start from, note values and types the model cannot draw or play are rewritten as tied notes or
// removed, a short first bar gets pickup rests in front, and bar numbers are recomputed.
//
// Each note's extended value and type carry what the file said; its own value and type carry what
// the model draws and plays. Rewritten notes get an extended pair that matches their own pair.

#include "score/uVoices.h"

#include <QString>

#include <cstdint>
#include <vector>

using tNoteUnsupportedTypeList = std::vector<tNoteUnsupportedType>;

// "NotSet", "TupletMixed", "DoubleDotted", "TripleDotted", "Breve", "BreveDotted", "64th",
// "Grace", "FullBarRest".
QString NoteUnsupportedTypeName(tNoteUnsupportedType aType);

class tVoiceImportMusicXml : public tVoiceStaff
{
public:
  // aVoiceTitle becomes the voice's custom title.
  tVoiceImportMusicXml(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName, const QString& aVoiceTitle);

  QString ClassName() const override { return QStringLiteral("tVoiceImportMusicXml"); }

  // The bar length for a full-bar rest, else the length of the note's extended value and type.
  int32_t GetExNoteLength(const tNote* aNote) const;
  // The earlier note that a tie stop at aIndex belongs to: a note with a pending tie-start mark,
  // the same tone, that ends where aIndex starts (or ends a short pickup bar when aIndex lies in
  // bar 1). -1 with "error: not found" or "error: already tied".
  int FindPrevNoteToBeTied(int aIndex, QString& aErrorStr) const;
  // Rewrites every note the model cannot hold; True when anything was rewritten, with the kinds
  // rewritten, in the order first met, joined by ",".
  bool ConvertUnsupportedNotes(QString& aErrorStr);
  // Rests in front of a short first bar, marked as pickup rests; aDuration is the missing length
  // of the first bar (0 or less when nothing was added).
  bool AddPickupRestNotes(int32_t& aDuration);
  // Recomputes the positions; "Number of bars changed from %d to %d" when the bar count changed.
  void BarlinesUpdate(QString& aErrorStr);

private:
  // Inserts a copy of note aIndex at its end, tied from it (the note's forward ties move to the
  // copy); aIndex moves to the copy.
  void SplitNoteAtEnd(int& aIndex);
  // The double-dotted rule for the note at aIndex; aIndex ends at the last note made.
  bool ConvertDoubleDotted(int& aIndex);
  // The mixed-tuplet rule for the group that starts at aIndex; aIndex ends at its last note.
  bool ConvertMixedTuplet(int& aIndex);
  bool ConvertFullBarRest(int& aIndex);
  void SetNoteValues(tNote& aNote, tNoteValue aValue, tNoteType aType) const;
};
