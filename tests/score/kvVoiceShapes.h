#pragma once
// Compact text pictures of a voice for the editing tests: one token per note, value letter
// (w h q e s t for whole .. 32nd), "." for dotted, "3" "5" "7" for tuplets, then the tone or "r"
// for a rest, "~" when the note is tied to the next one, "@bar:pos" when asked for.
//   "q60 q60~ h62"    "h.r qr"

#include "theory/uNote.h"
#include "theory/uNoteList.h"

#include <QString>
#include <QStringList>

#include <string>

namespace kvScoreTest {

inline QString NoteToken(const tNote& aNote, bool aWithPosition = false)
{
  static const char* const cValues = "?tseqhw";
  QString token = QChar::fromLatin1(cValues[Ord(aNote.NoteValue())]);
  switch (aNote.NoteType()) {
    case tNoteType::ntDotted: token += '.'; break;
    case tNoteType::ntTriplet: token += '3'; break;
    case tNoteType::ntQuintuplet: token += '5'; break;
    case tNoteType::ntSeptuplet: token += '7'; break;
    default: break;
  }
  token += aNote.IsRest() ? QStringLiteral("r") : QString::number(aNote.GetTone());
  if (aNote.IsTiedForward())
    token += '~';
  if (aWithPosition)
    token += QStringLiteral("@%1:%2").arg(aNote.BarNum()).arg(aNote.PositionInBar());
  return token;
}

inline std::string Shape(const tNoteList& aVoice, bool aWithPositions = false)
{
  QStringList tokens;
  for (const tNote* note : aVoice)
    tokens << NoteToken(*note, aWithPositions);
  return tokens.join(' ').toStdString();
}

}  // namespace kvScoreTest
