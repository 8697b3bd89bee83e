// The chord pass over a part with chord symbols, and the directions, sound elements and dynamics
// marks that the main pass hands over.

#include "library/uMusicXML.h"
#include "library/uMusicXML_Internal.h"

#include "foundation/uBaseUtils.h"
#include "score/uVoiceDynamics.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "score/uVoices_ImportMusicXml.h"
#include "theory/uKey.h"

#include <QDomElement>

#include <algorithm>
#include <array>

using namespace kvMusicXml;

namespace {

using enum tMusicXMLImportResult;
using enum tMusicXMLImportErrorType;

// Upper bound for a tempo text. ReadTempoValue calls any larger number invalid and rounds within
// this limit.
constexpr double cMaxTempo = 10000;

// Matches the lower-cased kind text exactly against the table, and the first equal entry wins.
// Unknown text gives False and leaves aQuality untouched. Ninth, 11th and 13th chords fold into
// their seventh-chord quality (dominant ones into cq9), and the empty text counts as major.
bool ChordKindToQuality(const QString& aKind, tChordQuality& aQuality)
{
  using enum tChordQuality;
  struct tKind
  {
    const char* Text;
    tChordQuality Quality;
  };
  // The MusicXML names first, then the empty text, then the short forms.
  static const tKind cKinds[] = {
      {"major", cqMaj},
      {"minor", cqMi},
      {"augmented", cqPlus},
      {"diminished", cqMb5},
      {"dominant", cq7},
      {"major-seventh", cqMaj7},
      {"minor-seventh", cqMi7},
      {"diminished-seventh", cqDim7},
      {"augmented-seventh", cq7s5},
      {"half-diminished", cqMi7b5},
      {"major-minor", cqMiMaj7},
      {"major-sixth", cq6},
      {"minor-sixth", cqMi6},
      {"dominant-ninth", cq9},
      {"dominant-11th", cq9},
      {"dominant-13th", cq9},
      {"major-ninth", cqMaj7},
      {"major-11th", cqMaj7},
      {"major-13th", cqMaj7},
      {"minor-ninth", cqMi7},
      {"minor-11th", cqMi7},
      {"minor-13th", cqMi7},
      {"suspended-second", cqSus2},
      {"suspended-fourth", cqSus4},
      {"", cqMaj},
      {"maj", cqMaj},
      {"min", cqMi},
      {"aug", cqPlus},
      {"dim", cqMb5},
      {"dom7", cq7},
      {"7", cq7},
      {"maj7", cqMaj7},
      {"min7", cqMi7},
      {"dim7", cqDim7},
      {"aug7", cq7s5},
      {"min7b5", cqMi7b5},
      {"majmin", cqMiMaj7},
      {"6", cq6},
      {"min6", cqMi6},
      {"dom11", cq9},
      {"dom13", cq9},
      {"maj9", cqMaj7},
      {"maj11", cqMaj7},
      {"maj13", cqMaj7},
      {"min9", cqMi7},
      {"min1", cqMi7},
      {"min13", cqMi7},
      {"sus2", cqSus2},
      {"sus4", cqSus4},
  };
  // A linear scan is enough: the table is small and is searched once per harmony element.
  for (const tKind& kind : cKinds)
    if (aKind == QLatin1String(kind.Text)) {
      aQuality = kind.Quality;
      return true;
    }
  return false;
}

// One letter (lower-cased) as a pitch class; False for any other text.
bool ReadStep(const QDomElement& aStep, int64_t& aPitchClass)
{
  // Lower-casing makes "G" and "g" both give 7. Any text that is not exactly one character ("",
  // "cb") is refused. A single character that is not a known letter still succeeds and gives 0.
  const QString text = aStep.text().toLower();
  if (text.size() != 1)
    return false;
  aPitchClass = tMusicXMLImporter::LetterToMidiNote(text[0]);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The chord pass

void tMusicXMLImporter::ParsePartChordPass(const QDomElement& aPart, bool aPickupRestsAdded)
{
  // The chord pass starts from fresh per-part state. When the part's voice is not found,
  // FindPartVoice has already recorded the problem and the part is skipped.
  ResetForPart();
  if (FindPartVoice(aPart) == nullptr)
    return;
  // Only one chord voice exists per import. The second part that carries chord symbols is
  // reported, and its chords are not read.
  if (fChordVoice) {
    AddImportError(xiAcceptUnsupported, xieChordMultiple, QString(), QStringLiteral("Multiple voices with Chords"));
    return;
  }
  // The chord voice is bound to the voice list's staves, key and time signature. It stays owned by
  // fChordVoice here until the finishing step.
  fChordVoice = std::make_unique<tVoiceChordLeadSheet>(true, tVoiceRole::vrNone, QStringLiteral("LeadSheetVoice"));
  fChordVoice->SetAutoCalculateEnabled(false);
  fChordVoice->SetStaffDestStave(0);
  fChordVoice->SetSystem(&fVoicelist->SheetParams().Staves());
  fChordVoice->SetKey(&fVoicelist->Key());
  fChordVoice->SetTimeSignature(&fVoicelist->TimeSignature());

  const QString id = aPart.attribute(QStringLiteral("id"));
  // Only measure children are read, and tag names are compared case-insensitively, as in the main
  // pass.
  for (QDomElement measure = aPart.firstChildElement(); !measure.isNull(); measure = measure.nextSiblingElement()) {
    if (measure.tagName().toLower() != QLatin1String("measure"))
      continue;
    // A measure with an unusable number ends the chord pass; BeginMeasure has recorded the
    // problem.
    if (!BeginMeasure(measure, id))
      return;
    for (QDomElement child = measure.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
      const QString name = child.tagName().toLower();
      if (name == QLatin1String("harmony"))
        ParseHarmony(child);
      else if (name == QLatin1String("note"))
        ParseChordPassNote(child);
      else if (name == QLatin1String("backup"))
        ParseBackup(child);
      else if (name == QLatin1String("forward"))
        ParseForward(child);
      // Stops as soon as a recorded problem rejects the file.
      if (!IsAccepted())
        return;
      // fMainPassStop is the element after which the main pass stopped at a new time signature.
      // Comparing with it keeps the chords exactly as long as the melody.
      if (fMainPassStop && child == *fMainPassStop) {
        // The melody ends at the new time signature: so do its chords.
        FillChordRests();
        return;
      }
    }
    // A backup or forward left unconsumed at the end of a measure means the voices did not line
    // up. It is reported, and the pass goes on.
    if (fRewindDuration != 0)
      AddImportError(xiAcceptUnsupported, xieRewind, QString(), QStringLiteral("Rewind error"));
    // In a pickup bar whose melody the main pass padded with rests, the pending chord time is set
    // (not added) to one full bar. The chord rests then cover the padded bar too.
    if (fMeasureNumber == 0 && aPickupRestsAdded)
      fDurationSinceLastChord = BarLength();
  }
  // Time after the last chord symbol becomes beat rests, so the chord voice reaches the melody's
  // end.
  FillChordRests();
}

void tMusicXMLImporter::ParseChordPassNote(const QDomElement& aNote)
{
  // A note with a chord child sounds together with the previous note and takes no extra time.
  if (!aNote.firstChildElement(QStringLiteral("chord")).isNull())
    return;
  tNoteRhythm rhythm;
  // Dropped notes and grace notes do not advance the chord time.
  if (!ReadNoteRhythm(aNote, rhythm) || rhythm.Grace)
    return;
  // A full-bar rest counts one bar of the score's time signature, whatever value it is written
  // with.
  if (rhythm.FullBarRest) {
    fDurationSinceLastChord += BarLength();
    return;
  }
  // The backup or forward before this note has moved the chord time already; like the main
  // pass, the note consumes it.
  fRewindDuration = 0;
  // The note's length in ticks, looked up by its extended type and value.
  fDurationSinceLastChord += cNoteLengthExTicks[size_t(Ord(rhythm.TypeEx))][size_t(Ord(rhythm.ValueEx))];
}

void tMusicXMLImporter::FillChordRests()
{
  // Nothing is pending, or the pending time is negative because the last chord symbol's beat
  // outlasted the notes so far.
  if (fDurationSinceLastChord < 1)
    return;
  const tTimeSignature& time = fVoicelist->TimeSignature();
  const int32_t beat = time.BeatLength();
  if (beat <= 0)
    return;
  // Only whole beats become rests. With a beat of 1680 and 4000 ticks pending, 2 rests are added
  // and 640 ticks stay pending.
  int64_t count = fDurationSinceLastChord / beat;
  // Never past the last bar a file may number.
  const int64_t room =
      (int64_t(cMusicXMLMaxMeasureNumber + 1) * BarLength() - fChordVoice->GetVoiceEndAbsolutePosition()) / beat;
  count = std::clamp<int64_t>(count, 0, std::max<int64_t>(room, 0));
  for (int64_t i = 0; i < count; ++i) {
    // Each rest is one beat long, written with the time signature's beat note value. Ownership
    // passes to the chord voice.
    auto rest = std::make_unique<tNote>(-1, int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
    rest->SetRhythmProperties(time.BeatNoteValue(), tNoteType::ntNormal, true);
    rest->SetNoteValueEx(NoteValueToEx(time.BeatNoteValue()));
    rest->SetNoteTypeEx(tNoteTypeEx::ntxNormal);
    fChordVoice->AddMonophonicNote(rest.release());
  }
  // Only the part below one beat is kept. Whole beats cut off by the clamp are dropped, not
  // carried over.
  fDurationSinceLastChord -= fDurationSinceLastChord / beat * beat;
}

void tMusicXMLImporter::ParseHarmony(const QDomElement& aHarmony)
{
  // A harmony without root or root-step rejects the file as invalid XML.
  const QDomElement root = aHarmony.firstChildElement(QStringLiteral("root"));
  if (root.isNull()) {
    AddImportError(xiRejectInvalidXML, xieHarmony, QString(), QStringLiteral("\"root\" not found in harmony"));
    return;
  }
  const QDomElement rootStep = root.firstChildElement(QStringLiteral("root-step"));
  if (rootStep.isNull()) {
    AddImportError(xiRejectInvalidXML, xieHarmony, QString(), QStringLiteral("\"root-step\" not found in harmony"));
    return;
  }
  int64_t rootTone = 0;
  if (!ReadStep(rootStep, rootTone)) {
    AddImportError(xiRejectInvalidXML, xieHarmony, QString(),
                   QStringLiteral("Invalid value of \"root-step\" in harmony"));
    return;
  }
  int rootAccidental = 0;
  const QDomElement rootAlter = root.firstChildElement(QStringLiteral("root-alter"));
  if (!rootAlter.isNull()) {
    double alter = 0;
    if (!ReadDecimal(rootAlter.text(), alter)) {
      AddImportError(xiRejectInvalidXML, xieHarmony, QString(),
                     QStringLiteral("Invalid value of \"root-alter\" in harmony"));
      return;
    }
    // The alter is rounded (limited by 1000) before it becomes the root's accidental.
    AlterToAccidental(RoundLimited(alter, 1000), rootTone, rootAccidental);
  }

  // The bass is optional. When it is present, it needs a bass-step just as the root does.
  bool hasBass = false;
  int64_t bassTone = 0;
  int bassAccidental = 0;
  const QDomElement bass = aHarmony.firstChildElement(QStringLiteral("bass"));
  if (!bass.isNull()) {
    const QDomElement bassStep = bass.firstChildElement(QStringLiteral("bass-step"));
    if (bassStep.isNull()) {
      AddImportError(xiRejectInvalidXML, xieHarmony, QString(), QStringLiteral("\"bass-step\" not found in harmony"));
      return;
    }
    if (!ReadStep(bassStep, bassTone)) {
      AddImportError(xiRejectInvalidXML, xieHarmony, QString(),
                     QStringLiteral("Invalid value of \"bass-step\" in harmony"));
      return;
    }
    const QDomElement bassAlter = bass.firstChildElement(QStringLiteral("bass-alter"));
    if (!bassAlter.isNull()) {
      double alter = 0;
      if (!ReadDecimal(bassAlter.text(), alter)) {
        AddImportError(xiRejectInvalidXML, xieHarmony, QString(),
                       QStringLiteral("Invalid value of \"bass-alter\" in harmony"));
        return;
      }
      AlterToAccidental(RoundLimited(alter, 1000), bassTone, bassAccidental);
    }
    hasBass = true;
  }

  // A harmony without a kind keeps cqNone and becomes a placeholder item without a quality. An
  // unknown kind is reported and the whole harmony is dropped, so its beat stays pending and later
  // becomes rests.
  tChordQuality quality = tChordQuality::cqNone;
  const QDomElement kind = aHarmony.firstChildElement(QStringLiteral("kind"));
  if (!kind.isNull()) {
    const QString kindText = kind.text().toLower();
    if (!ChordKindToQuality(kindText, quality)) {
      AddImportError(xiAcceptUnsupported, xieChordUnsupported, kindText,
                     OSFormat("Unsupported chord \"%s\"", {kindText.left(100)}));
      return;
    }
    // Only the first degree element is looked at. Its type text is read before the null check,
    // which is harmless because a null element gives empty text.
    const QDomElement degree = aHarmony.firstChildElement(QStringLiteral("degree"));
    int32_t value = 0;
    int32_t alter = 0;
    const QString type = degree.firstChildElement(QStringLiteral("degree-type")).text();
    if (!degree.isNull() && !degree.firstChildElement(QStringLiteral("degree-type")).isNull() &&
        (type == QLatin1String("add") || type == QLatin1String("subtract") || type == QLatin1String("alter")) &&
        ChildInt(degree, QStringLiteral("degree-value"), value) &&
        ChildInt(degree, QStringLiteral("degree-alter"), alter)) {
      using enum tChordQuality;
      // A fifth altered by -1 turns m7 into m7b5 and 7 into 7b5, and an added fourth turns 7 into
      // sus4 7. Every other degree is reported, and the quality read from the kind stays.
      const bool alterFifthDown = type == QLatin1String("alter") && value == 5 && alter == -1;
      if (quality == cqMi7 && alterFifthDown)
        quality = cqMi7b5;
      else if (quality == cq7 && alterFifthDown)
        quality = cq7b5;
      else if (quality == cq7 && type == QLatin1String("add") && value == 4 && alter == 0)
        quality = cqSus47;
      else
        AddImportError(xiAcceptUnsupported, xieChord, QString(),
                       OSFormat("Unsupported alteration of chord \"%s\": %s %d",
                                {tTonesNaming::GetChordQualityNameShort(quality, false), type, value}));
    }
  }

  // The offset, given in divisions, is converted to ticks. For example, 1 division with divisions
  // 4 gives 1 x 1680 / 4 = 420. The conversion raises eMusicXMLImport while the divisions are 0.
  int64_t offset = 0;
  int32_t offsetDivisions = 0;
  if (ChildInt(aHarmony, QStringLiteral("offset"), offsetDivisions))
    offset = DivisionsToTicks(offsetDivisions);
  int32_t relativeX = 0;
  // With no offset, a harmony drawn more than 15 units to the left is moved one tick earlier.
  if (offset == 0 && ReadInt(aHarmony.attribute(QStringLiteral("relative-x")), relativeX) && relativeX < -15)
    offset = -1;
  // The offset is added before the rests are filled, so the rests reach the chord's own point. The
  // subtraction afterwards takes away the chord's beat plus that offset. Example with a beat of
  // 1680: 3360 pending plus 420 offset gives 2 rests with 420 left, then 420 - 1680 - 420 = -1680,
  // so the next beat of notes lies under this chord.
  fDurationSinceLastChord += offset;
  FillChordRests();

  const tTimeSignature& time = fVoicelist->TimeSignature();
  const tNoteValue beatValue = time.BeatNoteValue();
  std::unique_ptr<tNote> note;
  if (quality != tChordQuality::cqNone) {
    // Adding 60 places the root's pitch class in the octave starting at MIDI note 60. The bass is
    // placed the same way.
    note = std::make_unique<tNote>(int(rootTone + 60), int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
    note->SetChordQuality(quality);
    if (rootAccidental != 0)
      note->SetAbsoluteAccidental(tAccidental(tAccidentalUse::auAbsolute, rootAccidental));
    if (hasBass) {
      note->SetChordBassTone(int(bassTone + 60));
      note->SetAbsoluteAccidental(tAccidental(tAccidentalUse::auAbsolute, bassAccidental));
    }
    // Scale degree and accidental are worked out against the score's single key.
    const tKey& key = fVoicelist->Key();
    key.CalculateScaleDegree(note.get());
    key.CalculateAccidental(note.get(), false);
  } else {
    note = std::make_unique<tNote>(-2, int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
    note->SetChordQuality(tChordQuality::cqNone);
  }
  // Every chord item, placeholder or not, is one beat long.
  note->SetNoteValue(beatValue);
  note->SetNoteType(tNoteType::ntNormal);
  note->SetNoteValueEx(NoteValueToEx(beatValue));
  note->SetNoteTypeEx(tNoteTypeEx::ntxNormal);
  // Once the chord voice reaches the bar limit, further chords are dropped. Their time is still
  // subtracted, so the pending total stays consistent.
  const int64_t limit = int64_t(cMusicXMLMaxMeasureNumber + 1) * BarLength();
  if (fChordVoice->GetVoiceEndAbsolutePosition() < limit)
    fChordVoice->AddMonophonicNote(note.release());
  fDurationSinceLastChord -= time.BeatLength() + offset;
}

// ---------------------------------------------------------------------------------------------
// Directions and sound

void tMusicXMLImporter::ParseDirection(const QDomElement& aDirection, tVoiceStaff& aVoice)
{
  // The direction's placement attribute is passed to every mark it holds. Children other than
  // direction-type, and marks other than the four handled here, are ignored.
  const QString placement = aDirection.attribute(QStringLiteral("placement"));
  for (QDomElement type = aDirection.firstChildElement(); !type.isNull(); type = type.nextSiblingElement()) {
    if (type.tagName().toLower() != QLatin1String("direction-type"))
      continue;
    for (QDomElement child = type.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
      const QString name = child.tagName().toLower();
      if (name == QLatin1String("dynamics"))
        ParseDynamicsMark(child, aVoice, placement);
      else if (name == QLatin1String("wedge"))
        ParseWedge(child, aVoice, placement);
      else if (name == QLatin1String("words"))
        ParseWords(child, aVoice, placement);
      else if (name == QLatin1String("dashes"))
        ParseDashes(child, aVoice, placement);
    }
  }
  // Only the first sound element is read.
  const QDomElement sound = aDirection.firstChildElement(QStringLiteral("sound"));
  if (!sound.isNull())
    ParseSound(sound, aVoice);
  // per-minute is looked for directly under the direction and is used only while no tempo has been
  // read. A sound tempo in the same direction is read first and therefore wins.
  if (fTempo < 0) {
    const QDomElement perMinute = aDirection.firstChildElement(QStringLiteral("per-minute"));
    if (!perMinute.isNull()) {
      bool valid = false;
      int32_t tempo = 0;
      // A number that is valid but 0 or below is skipped without a problem. Text that is not a
      // number, or a value above cMaxTempo, rejects the file.
      if (ReadTempoValue(perMinute.text(), valid, tempo))
        fTempo = tempo;
      else if (!valid)
        AddImportError(xiRejectInvalidXML, xieTempo, QString(), QStringLiteral("Invalid value of \"per-minute\""));
    }
  }
}

bool tMusicXMLImporter::ReadTempoValue(const QString& aText, bool& aValid, int32_t& aTempo) const
{
  double value = 0;
  // aValid is False for text that is not a number or for a value above cMaxTempo. A value of 0 or
  // below is valid but yields no tempo.
  aValid = ReadDecimal(aText, value) && value <= cMaxTempo;
  if (!aValid || value <= 0)
    return false;
  // A tempo that rounds to 0 would stop the clock: the slowest tempo is 1.
  aTempo = std::max(1, RoundLimited(value, cMaxTempo));
  return true;
}

void tMusicXMLImporter::ParseDynamicsMark(const QDomElement& aDynamics, tVoiceStaff& aVoice, const QString& aPlacement)
{
  // Without a dynamics list for the voice, the mark is not kept.
  tVoiceDynamicsList* list = fVoicelist->GenericItemList().GetVoiceDynamicsList(&aVoice, true);
  if (list == nullptr)
    return;
  // The mark is attached at the voice's current item count, which is the position of the next note
  // placed.
  const int32_t index = aVoice.Count();
  const QDomElement first = aDynamics.firstChildElement();
  // The first child's tag names the marking. For other-dynamics, its text is the name and the mark
  // is flagged as an option.
  QString name = first.isNull() ? QString() : first.tagName().toLower();
  bool option = false;
  if (name == QLatin1String("other-dynamics")) {
    name = first.text();
    option = true;
  }
  // An empty or known marking absorbs a qualifier word pending at the same position: the word is
  // removed and its kind is copied onto the marking. A name that is neither a marking nor a
  // qualifier is dropped without a problem.
  if (name.isEmpty() || DynamicsMarkingFromName(name) != tDynamicsMarking::dmNone) {
    tDynamicsOtherMarking qualifier = tDynamicsOtherMarking::domNone;
    if (tVoiceDynamicsOtherMarking* word = list->GetLastDynamicsOtherMarking(index)) {
      qualifier = word->DOM;
      list->Remove(word);
    }
    auto marking = std::make_unique<tVoiceDynamicsMarking>(name, aPlacement, index, -1, option);
    marking->DOM = qualifier;
    list->AddDynamics(std::move(marking));
    return;
  }
  const tDynamicsOtherMarking word = DynamicsOtherMarkingFromName(name);
  if (word != tDynamicsOtherMarking::domNone) {
    auto item = std::make_unique<tVoiceDynamicsOtherMarking>(name, aPlacement, index, -1, option);
    item->DOM = word;
    list->AddDynamics(std::move(item));
  }
}

void tMusicXMLImporter::ParseWedge(const QDomElement& aWedge, tVoiceStaff& aVoice, const QString& aPlacement)
{
  tVoiceDynamicsList* list = fVoicelist->GenericItemList().GetVoiceDynamicsList(&aVoice, true);
  if (list == nullptr)
    return;
  const int32_t index = aVoice.Count();
  // Any type other than "stop" starts a new wedge. A stop closes the last wedge with the same
  // number, and the number is -1 when it is absent or not an integer. For niente, only the
  // attribute's presence counts.
  const QString type = aWedge.attribute(QStringLiteral("type"));
  int32_t number = -1;
  if (!ReadInt(aWedge.attribute(QStringLiteral("number")), number))
    number = -1;
  const bool niente = aWedge.hasAttribute(QStringLiteral("niente"));
  if (type != QLatin1String("stop")) {
    list->AddDynamics(std::make_unique<tVoiceDynamicsWedge>(type, aPlacement, index, number, niente));
    return;
  }
  if (tVoiceDynamicsWedge* wedge = list->GetLastDynamicsWedge(number))
    wedge->Stop(index, number, fMeasureNumber, niente);
}

void tMusicXMLImporter::ParseWords(const QDomElement& aWords, tVoiceStaff& aVoice, const QString& aPlacement)
{
  tVoiceDynamicsList* list = fVoicelist->GenericItemList().GetVoiceDynamicsList(&aVoice, true);
  if (list == nullptr)
    return;
  // Words are kept lower-cased at the next note's position, where a following dashes start can
  // take them as its label.
  list->AddDynamics(
      std::make_unique<tVoiceDynamicsWords>(aWords.text().toLower(), aPlacement, aVoice.Count(), -1, false));
}

void tMusicXMLImporter::ParseDashes(const QDomElement& aDashes, tVoiceStaff& aVoice, const QString& aPlacement)
{
  tVoiceDynamicsList* list = fVoicelist->GenericItemList().GetVoiceDynamicsList(&aVoice, true);
  if (list == nullptr)
    return;
  const int32_t index = aVoice.Count();
  int32_t number = -1;
  if (!ReadInt(aDashes.attribute(QStringLiteral("number")), number))
    number = -1;
  const QString type = aDashes.attribute(QStringLiteral("type"));
  // A dashes start takes the words pending at its position as its name and removes them. A stop
  // closes the last line with the same number, and any other type is ignored.
  if (type == QLatin1String("start")) {
    QString name;
    if (tVoiceDynamicsWords* words = list->GetLastDynamicsWords(index)) {
      name = words->Name;
      list->Remove(words);
    }
    list->AddDynamics(std::make_unique<tVoiceDynamicsLine>(name, aPlacement, index, number, true));
  } else if (type == QLatin1String("stop")) {
    if (tVoiceDynamicsLine* line = list->GetLastDynamicsLine(number))
      line->Stop(index, number, fMeasureNumber);
  }
}

void tMusicXMLImporter::ParseSound(const QDomElement& aSound, tVoiceStaff& aVoice)
{
  // Unlike per-minute, a sound tempo replaces any tempo read before it.
  if (aSound.hasAttribute(QStringLiteral("tempo"))) {
    bool valid = false;
    int32_t tempo = 0;
    if (ReadTempoValue(aSound.attribute(QStringLiteral("tempo")), valid, tempo))
      fTempo = tempo;
    else if (!valid)
      AddImportError(xiRejectInvalidXML, xieTempo, QString(), QStringLiteral("Invalid value of \"tempo\""));
  }
  if (aSound.hasAttribute(QStringLiteral("dynamics"))) {
    double value = 0;
    // An unreadable dynamics value rejects the file and continues as -1. The value is clamped to
    // the range -1 to 1e6 before it is converted to float. It is applied only to the last marking
    // at this position, and only when no qualifier word is pending there.
    if (!ReadDecimal(aSound.attribute(QStringLiteral("dynamics")), value)) {
      AddImportError(xiRejectInvalidXML, xieDynamics, QString(), QStringLiteral("Invalid value of \"dynamics\""));
      value = -1;
    }
    tVoiceDynamicsList* list = fVoicelist->GenericItemList().GetVoiceDynamicsList(&aVoice, true);
    const int32_t index = aVoice.Count();
    if (list != nullptr && list->GetLastDynamicsOtherMarking(index) == nullptr)
      if (tVoiceDynamicsMarking* marking = list->GetLastDynamicsMarking(index))
        marking->SetSoundDynamics(index, float(std::clamp(value, -1.0, 1e6)));
  }
}
