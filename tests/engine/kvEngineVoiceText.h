#pragma once
// Voices written as short texts for the evaluator and generator tests: tokens separated by
// blanks, each a note value (w h q e s, "." for dotted) followed by a MIDI tone or "r" for a
// rest; a leading "~" ties the note to the one before it. "q60 e.62 ~s62 qr".

#include "score/uVoices.h"
#include "theory/uNote.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kvEngineTest {

inline void FillVoice(tVoiceStaff& aVoice, const char* aText)
{
  aVoice.Clear();
  for (QString token : QString::fromLatin1(aText).split(u' ', Qt::SkipEmptyParts)) {
    const bool tied = token.startsWith(u'~');
    if (tied)
      token.remove(0, 1);
    tNoteValue value = tNoteValue::nvQuarter;
    switch (token[0].toLatin1()) {
      case 'w': value = tNoteValue::nvWhole; break;
      case 'h': value = tNoteValue::nvHalf; break;
      case 'e': value = tNoteValue::nvEighth; break;
      case 's': value = tNoteValue::nv16th; break;
      default: break;
    }
    token.remove(0, 1);
    tNoteType type = tNoteType::ntNormal;
    if (token.startsWith(u'.')) {
      type = tNoteType::ntDotted;
      token.remove(0, 1);
    }
    const bool rest = token == u"r";
    auto* note = new tNote();
    note->SetRhythmProperties(value, type, rest);
    if (!rest)
      note->SetTone(token.toInt());
    tNote* previous = aVoice.Count() > 0 ? aVoice.Items(aVoice.Count() - 1) : nullptr;
    aVoice.AddMonophonicNote(note);
    if (tied && previous != nullptr)
      tNoteLinkList::CreateNoteLinkPairs(previous, note, tNoteLinkType::tstTie, tNotationPlacement::npNone);
  }
}

inline std::vector<tNoteEvaluation> Marks(const tVoiceStaff& aVoice)
{
  std::vector<tNoteEvaluation> marks;
  for (tNote* note : aVoice)
    marks.push_back(note->Evaluation());
  return marks;
}

}  // namespace kvEngineTest
