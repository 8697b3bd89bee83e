#pragma once
// Builders for the score tests: voices added to a score, notes appended to a voice, and one
// representative score that uses most of what the score stream stores.

#include "score/kvScoreTestEnv.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdlib>
#include <memory>

namespace kvScoreTest {

// A visible staff voice (or a voice of class T) added to the score on a stave.
template <class T = tVoiceStaff>
T* AddVoice(tVoiceListStaff& aScore, tVoiceRole aRole, int aStave = 0, const char* aName = "voice")
{
  auto* voice = new T(true, aRole, QString::fromLatin1(aName));
  aScore.Add(voice);
  voice->SetStaffDestStave(aStave);
  voice->SetVisible(true);
  return voice;
}

// A chord-symbol voice with its harmony voice right after it, as a score holds them.
template <class T>
T* AddChordVoice(tVoiceListStaff& aScore, tVoiceRole aRole, int aStave = 0)
{
  T* voice = AddVoice<T>(aScore, aRole, aStave, "chords");
  aScore.Add(voice->TakeHarmonyVoice().release());
  return voice;
}

// Appends a note (tone -1: a rest) where the voice ends.
inline tNote* Append(tVoiceStaff& aVoice, int aTone, tNoteValue aValue, tNoteType aType = tNoteType::ntNormal)
{
  tNote* note = MakeNote(aTone, aValue, aType).release();
  aVoice.AddMonophonicNote(note);
  return note;
}

inline tNote* AppendChord(tVoiceStaff& aVoice, int aRoot, tChordQuality aQuality, tNoteValue aValue,
                          tNoteType aType = tNoteType::ntNormal)
{
  tNote* note = Append(aVoice, aRoot, aValue, aType);
  note->SetChordQuality(aQuality);
  return note;
}

inline QByteArray Write(tVoiceListStaff& aScore, tVoiceListVersion aVersion, tVoiceListStreamingOptions aOptions = {})
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const int written = aScore.WriteStream(buffer, aVersion, aOptions);
  EXPECT_EQ(written, bytes.size());
  return bytes;
}

// Reads a whole stream into a new score; aRead tells whether the reader succeeded.
inline std::unique_ptr<tVoiceListStaff> Read(const QByteArray& aBytes, bool& aRead, bool& aHasUnknownData)
{
  QByteArray copy = aBytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  auto score = std::make_unique<tVoiceListStaff>(true, 0);
  aHasUnknownData = false;
  aRead = score->ReadStream(buffer, aHasUnknownData);
  return score;
}

inline std::string HexOf(const QByteArray& aBytes)
{
  return aBytes.toHex(' ').toUpper().toStdString();
}

// The representative score: a grand staff in C minor (three flats) and 6/8 with a melody
// (question) on the upper stave holding a dotted value, a tie over the bar line, a triplet and
// a note label, a bass on the lower stave, an answer voice with marked and evaluated notes, a
// lead-sheet chord voice with its harmony voice, claps recorded against the melody, a stave
// label and a page label. The claps come from two input methods.
struct tRepresentativeScore
{
  std::unique_ptr<tVoiceListStaff> Score = std::make_unique<tVoiceListStaff>(true, -3);
  tVoiceStaff* Melody = nullptr;
  tVoiceStaff* Bass = nullptr;
  tVoiceStaff* Answer = nullptr;
  tVoiceChordLeadSheet* Chords = nullptr;

  tRepresentativeScore()
  {
    using enum tNoteValue;
    using enum tNoteType;
    tVoiceListStaff& s = *Score;
    s.Key().SetScale(tScaleMode::roMinor);
    s.TimeSignature().SetIndex(tTimeSignatureIndex::ts6_8);
    s.SheetParams().Staves().AddGrandStaff();
    s.SheetParams().SetStaveLabel(0, QStringLiteral("Piano"), tLabelStyle::lsNone);
    s.SheetParams().SetPageLabel(QStringLiteral("Étude in C minor"));

    Melody = AddVoice(s, tVoiceRole::vrQuestion, 0, "melody");
    Melody->BeginUpdate();
    Append(*Melody, 63, nvQuarter, ntDotted)
        ->SetNoteLabel(QStringLiteral("dolce"), tLabelStyle::lsNone, tVerticalAlignment::vaBottom,
                       tHorizontalAlignment::haCenter);
    Append(*Melody, 62, nvEighth);
    Append(*Melody, 60, nvEighth);
    tNote* tieStart = Append(*Melody, 67, nvEighth);
    tNote* tieStop = Append(*Melody, 67, nvEighth);
    tNoteLinkList::CreateNoteLinkPairs(tieStart, tieStop, tNoteLinkType::tstTie, tNotationPlacement::npNone);
    Append(*Melody, 65, nvEighth, ntTriplet);
    Append(*Melody, 63, nvEighth, ntTriplet);
    Append(*Melody, 62, nvEighth, ntTriplet);
    Append(*Melody, 60, nvQuarter, ntDotted);
    Melody->CalculatePosInTuplet();
    Melody->EndUpdate();

    Bass = AddVoice(s, tVoiceRole::vrNone, 1, "bass");
    Append(*Bass, 48, nvHalf, ntDotted);
    Append(*Bass, 43, nvHalf, ntDotted);

    Answer = AddVoice(s, tVoiceRole::vrAnswer, 0, "answer");
    Answer->Assign(Melody, tVoiceAssignMethod::vamCopyNotes);
    Answer->Items(0)->SetEvaluation(tNoteEvaluation::neCorrect);
    Answer->Items(1)->SetEvaluation(tNoteEvaluation::neWrong);
    Answer->Items(2)->SetEvaluation(tNoteEvaluation::neLate);
    Answer->Items(1)->SetMarked(true);

    Chords = AddChordVoice<tVoiceChordLeadSheet>(s, tVoiceRole::vrNone, 0);
    AppendChord(*Chords, 60, tChordQuality::cqMi, nvHalf, ntDotted);
    AppendChord(*Chords, 67, tChordQuality::cq7, nvHalf, ntDotted);

    auto* claps = static_cast<tVoiceItemClapList*>(
        s.GenericItemList().AddRelatedItemType(Melody, tVoiceGenericItemType::vgtClapList));
    claps->SetRecordedTempo(90);
    Melody->UpdatedPlayedPosition(90);
    claps->AddAndLinkClap(0, 0, tAnswerInputMethod::aipKeyboard);
    claps->AddAndLinkClap(1010, 0, tAnswerInputMethod::aipMouse);
    claps->AddAndLinkClap(1340, 0, tAnswerInputMethod::aipKeyboard);
  }
};

// Every tone of a key chord within two ledger lines of the stave it is placed on: a stave's outer
// lines stand four steps from its middle line, a ledger line two more.
inline void ExpectKeyChordOnItsStaves(const tNoteList& aChord, const tSystem& aStaves)
{
  ASSERT_GT(aChord.Count(), 0);
  for (const tNote* note : aChord) {
    const tStave* stave = aStaves.ValidIndex(note->DestStave()) ? aStaves.Items(note->DestStave()) : nullptr;
    ASSERT_NE(stave, nullptr) << int(note->Tone());
    EXPECT_LE(std::abs(stave->StepsAboveMiddleLine(note->NotationMidiTone())), 8)
        << "key chord tone " << int(note->Tone());
  }
}

}  // namespace kvScoreTest
