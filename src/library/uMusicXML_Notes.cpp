// The main pass over one part: measures, attributes, notes, and the tidying of the part's voice.

#include "library/uMusicXML.h"
#include "library/uMusicXML_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_ImportMusicXml.h"
#include "theory/uKey.h"

#include <QDomElement>

#include <algorithm>
#include <array>
#include <cmath>

using namespace kvMusicXml;

namespace {

using enum tMusicXMLImportResult;
using enum tMusicXMLImportErrorType;
using enum tNoteValueEx;
using enum tNoteTypeEx;

// The highest tick a note may start at: past the last measure number a file may use, in the
// longest bar the score knows (3/1).
constexpr int64_t cMaxNotePosition = int64_t(cMusicXMLMaxMeasureNumber + 1) * 20160;

// Compares the lower-cased text with the eight note-type names; the caller trims it first. A name
// outside the table, such as "128th", gives false and leaves aValue unchanged, so
// ReadNoteTypeElement fails and ReadNoteRhythm falls back to the duration. "64th" is recognised
// here but is refused later in ParseNote.
bool NoteValueFromTypeText(const QString& aText, tNoteValueEx& aValue)
{
  static const std::array<std::pair<const char*, tNoteValueEx>, 8> cTypes{{{"breve", nvxBreve},
                                                                           {"whole", nvxWhole},
                                                                           {"half", nvxHalf},
                                                                           {"quarter", nvxQuarter},
                                                                           {"eighth", nvxEighth},
                                                                           {"16th", nvx16th},
                                                                           {"32nd", nvx32nd},
                                                                           {"64th", nvx64th}}};
  const QString text = aText.toLower();
  for (const auto& [name, value] : cTypes)
    if (text == QLatin1String(name)) {
      aValue = value;
      return true;
    }
  return false;
}

// Gives the basic value that is stored next to the extended one on the note. Breve and full-bar
// rest both become a whole, and 64th or any other value gives nvNotSet.
tNoteValue BasicValue(tNoteValueEx aValue)
{
  switch (aValue) {
    case nvx32nd: return tNoteValue::nv32nd;
    case nvx16th: return tNoteValue::nv16th;
    case nvxEighth: return tNoteValue::nvEighth;
    case nvxQuarter: return tNoteValue::nvQuarter;
    case nvxHalf: return tNoteValue::nvHalf;
    case nvxWhole:
    case nvxBreve:
    case nvxFullBarRest: return tNoteValue::nvWhole;
    default: return tNoteValue::nvNotSet;
  }
}

// Only single-dotted notes and the three tuplet kinds have a basic counterpart. Double and triple
// dots fall to the default and give ntNormal, while the extended type still keeps the dots.
tNoteType BasicType(tNoteTypeEx aType)
{
  switch (aType) {
    case ntxDotted: return tNoteType::ntDotted;
    case ntxTriplet: return tNoteType::ntTriplet;
    case ntxQuintuplet: return tNoteType::ntQuintuplet;
    case ntxSeptuplet: return tNoteType::ntSeptuplet;
    default: return tNoteType::ntNormal;
  }
}

// The match is case-sensitive, so ParseKey lower-cases the mode text first. "none" and "ionian"
// both give major, and "aeolian" gives minor.
bool ScaleModeFromText(const QString& aText, tScaleMode& aMode)
{
  using enum tScaleMode;
  static const std::array<std::pair<const char*, tScaleMode>, 10> cModes{{{"major", roMajor},
                                                                          {"none", roMajor},
                                                                          {"ionian", roMajor},
                                                                          {"minor", roMinor},
                                                                          {"aeolian", roMinor},
                                                                          {"dorian", roDorian},
                                                                          {"phrygian", roPhrygian},
                                                                          {"lydian", roLydian},
                                                                          {"mixolydian", roMixolydian},
                                                                          {"locrian", roLocrian}}};
  for (const auto& [name, mode] : cModes)
    if (aText == QLatin1String(name)) {
      aMode = mode;
      return true;
    }
  return false;
}

// The signature a key stores for aFifths.
int StoredSignature(int aFifths)
{
  // A throwaway key turns aFifths into the value SetSignature would store, so a later key element
  // is compared with the score's key only after the same handling the first one got.
  tKey key(0);
  key.SetSignature(aFifths);
  return key.Signature();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Parts and measures

int32_t tMusicXMLImporter::BarLength() const
{
  // Reads the score's time signature on every call, so the result changes once ParseTime sets the
  // first signature.
  return fVoicelist->TimeSignature().BarLength();
}

// Clears the per-part state before a main pass. fMeasureNumber -1 can never equal an index from
// ReadMeasureNumber, so BeginMeasure always treats the part's first measure as new and resets the
// durations. Key, divisions and the time-signature-set flag are not touched here.
void tMusicXMLImporter::ResetForPart()
{
  fDurationSinceLastChord = 0;
  fMeasureNumber = -1;
  fRewindDuration = -1;
  fKeySignatureMultiple = false;
  fTimeSignatureMultiple = false;
  fTimeSignatureMultiplePrev = tTimeSignatureIndex::tsNotSet;
  fMeasurePickupBar = false;
  fBarlineStyle = false;
  fBarlineRepeat = false;
  fBarlineEnding = false;
}

// The part's id must appear in fPartIndex, and the voice at the same index must still be in the
// voice list. If either check fails, the file is rejected as invalid XML and null is returned.
tVoiceImportMusicXml* tMusicXMLImporter::FindPartVoice(const QDomElement& aPart)
{
  const QString id = aPart.attribute(QStringLiteral("id"));
  const int index = fPartIndex.indexOf(id);
  if (index < 0) {
    AddImportError(xiRejectInvalidXML, xiePart, QString(), OSFormat("Part \"%s\" was not found", {id}));
    return nullptr;
  }
  tVoiceImportMusicXml* voice = fPartVoices[size_t(index)];
  if (!fVoicelist->Contains(voice)) {
    kvWarnInternal(
        OSFormat("tMusicXMLImporter.PrintImportResult: VoiceIndex:%d Count:%d", {index, fVoicelist->Count()}));
    AddImportError(xiRejectInvalidXML, xiePart, QString(), OSFormat("Part \"%s\" was not found", {id}));
    return nullptr;
  }
  return voice;
}

// Turns the number attribute into a zero-based index. It returns -1 for text that is not an
// integer or lies outside 0..cMusicXMLMaxMeasureNumber. A measure numbered 0 marks a pickup bar
// for the rest of the part, and numbers are then used as written: measures 0,1,2 give 0,1,2, while
// 1,2,3 without a pickup also give 0,1,2.
int32_t tMusicXMLImporter::ReadMeasureNumber(const QDomElement& aMeasure)
{
  int32_t number = 0;
  if (!ReadInt(aMeasure.attribute(QStringLiteral("number")), number) || number < 0 ||
      number > cMusicXMLMaxMeasureNumber)
    return -1;
  if (number == 0)
    fMeasurePickupBar = true;
  return fMeasurePickupBar ? number : number - 1;
}

bool tMusicXMLImporter::BeginMeasure(const QDomElement& aMeasure, const QString& aPartId)
{
  const QString raw = aMeasure.attribute(QStringLiteral("number"));
  const int32_t number = ReadMeasureNumber(aMeasure);
  // A valid number never maps to -1, so -1 always means the attribute was refused.
  if (number == -1) {
    AddImportError(xiRejectInvalidXML, xieMeasure, QString(),
                   OSFormat("Part id \"%s\" Measure number \"%s\" was not found", {aPartId, raw}));
    return false;
  }
  // A measure that repeats the previous number continues that measure: the durations are kept and
  // only the parse label gains "cont.". A new number restarts the position in the measure and
  // drops any pending backup or forward.
  if (number != fMeasureNumber) {
    fDurationInMeasure = 0;
    fRewindDuration = 0;
    fCurrentParseElement = OSFormat("Part id \"%s\" Measure \"%s\"", {aPartId, raw});
  } else {
    fCurrentParseElement = OSFormat("Part id \"%s\" Measure \"%s\" cont.", {aPartId, raw});
  }
  fMeasureNumber = number;
  return true;
}

// The main pass turns the voice's automatic calculation off while notes are added. It handles each
// child of each measure in document order, then tidies the voice. It calls itself with aChordPass
// true only if a harmony element was seen, passing on whether pickup rests were added.
void tMusicXMLImporter::ParsePart(const QDomElement& aPart, bool aChordPass, bool aPickupRestsAdded)
{
  if (aChordPass) {
    ParsePartChordPass(aPart, aPickupRestsAdded);
    return;
  }
  ResetForPart();
  tVoiceImportMusicXml* voice = FindPartVoice(aPart);
  if (voice == nullptr)
    return;
  const QString id = aPart.attribute(QStringLiteral("id"));
  voice->SetAutoCalculateEnabled(false);
  bool hasHarmony = false;
  // Cleared so that fMainPassStop holds an element only when this pass ends early on a change of
  // time signature.
  fMainPassStop.reset();

  const QString measureName = QStringLiteral("measure");
  for (QDomElement measure = aPart.firstChildElement(); !measure.isNull(); measure = measure.nextSiblingElement()) {
    // Tag names are compared in lower case, and any child of the part that is not a measure is
    // skipped.
    if (measure.tagName().toLower() != measureName)
      continue;
    if (!BeginMeasure(measure, id))
      return;
    bool stopPart = false;
    for (QDomElement child = measure.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
      const QString name = child.tagName().toLower();
      if (name == QLatin1String("note"))
        ParseNote(child, *voice);
      else if (name == QLatin1String("attributes"))
        ParseAttributes(child, *voice);
      else if (name == QLatin1String("direction"))
        ParseDirection(child, *voice);
      else if (name == QLatin1String("sound"))
        ParseSound(child, *voice);
      else if (name == QLatin1String("harmony"))
        hasHarmony = true;
      else if (name == QLatin1String("backup"))
        ParseBackup(child);
      else if (name == QLatin1String("forward"))
        ParseForward(child);
      else if (name == QLatin1String("barline"))
        ParseBarline(child);
      // A rejection from any handler ends the part at once. The tidying, the re-enabling of
      // automatic calculation and the bar count after the loop are then not reached.
      if (!IsAccepted())
        return;
      // ParseTime sets this when a later time signature differs from the one in force.
      if (fTimeSignatureMultiple) {
        // The part ends here; every later change of time signature is still reported.
        auto readTimes = [this](const QDomElement& aAttributes) {
          for (QDomElement time = aAttributes.firstChildElement(QStringLiteral("time")); !time.isNull() && IsAccepted();
               time = time.nextSiblingElement(QStringLiteral("time")))
            ParseTime(time);
        };
        // The rest of this measure is scanned first, then every later measure. Only attributes
        // elements are read there, and only their time children are parsed, so each further change
        // is reported while no more notes are added.
        for (QDomElement next = child.nextSiblingElement(); !next.isNull() && IsAccepted();
             next = next.nextSiblingElement())
          if (next.tagName().toLower() == QLatin1String("attributes"))
            readTimes(next);
        for (QDomElement later = measure.nextSiblingElement(); !later.isNull() && IsAccepted();
             later = later.nextSiblingElement()) {
          if (later.tagName().toLower() != measureName)
            continue;
          for (QDomElement next = later.firstChildElement(); !next.isNull() && IsAccepted();
               next = next.nextSiblingElement())
            if (next.tagName().toLower() == QLatin1String("attributes"))
              readTimes(next);
        }
        if (!IsAccepted())
          return;
        // Keeps a copy of the element where the main pass stopped.
        fMainPassStop = std::make_unique<QDomElement>(child);
        stopPart = true;
        break;
      }
    }
    if (stopPart)
      break;
    // Backup and forward amounts stay pending until the next timed note uses them. Anything still
    // pending when a measure ends is reported as unsupported, but the file is not rejected.
    if (fRewindDuration != 0)
      AddImportError(xiAcceptUnsupported, xieRewind, QString(), QStringLiteral("Rewind error"));
  }

  bool pickupRestsAdded = false;
  TidyPartVoice(*voice, pickupRestsAdded);
  voice->SetAutoCalculateEnabled(true);
  // The bar count grows to cover the last measure index reached: index 31 means at least 32 bars.
  // It never shrinks because of a shorter later part.
  fBarCount = std::max(fBarCount, fMeasureNumber + 1);
  // The second call goes straight to ParsePartChordPass and skips the reset and the main pass.
  if (hasHarmony)
    ParsePart(aPart, true, pickupRestsAdded);
}

// The steps run in a fixed order. Generic items are first updated for the parsed voice.
// Unsupported notes are converted, then the voice is sorted by position before polyphony is
// checked and pickup rests are added. The generic items get their sorted update after that. Repeat
// barlines are updated only if the part had a repeat, and polyphony is converted to monophony
// last.
void tMusicXMLImporter::TidyPartVoice(tVoiceImportMusicXml& aVoice, bool& aPickupRestsAdded)
{
  tVoiceGenericItemList& items = fVoicelist->GenericItemList();
  items.ImportMusicXmlUpdate(&aVoice, tImportMusicXmlProcessType::impParsed, 0);
  QString report;
  if (aVoice.ConvertUnsupportedNotes(report))
    AddImportError(xiAcceptUnsupported, xieNoteUnsupported, report,
                   OSFormat("Unsupported notes converted, details:%s", {report}));
  aVoice.SortByPosition();
  aVoice.SetIsPolyphonic(aVoice.CheckIsPolyphonic());
  // The result goes back to ParsePart, which hands it to the chord pass.
  aPickupRestsAdded = fVoicelist->AddPickupRestNotes(&aVoice);
  items.ImportMusicXmlUpdate(&aVoice, tImportMusicXmlProcessType::impSorted, 0);
  if (fBarlineRepeat) {
    report.clear();
    aVoice.BarlinesUpdate(report);
    // Only a non-empty report from BarlinesUpdate is passed on as an import error.
    if (!report.isEmpty())
      AddImportError(xiAcceptUnsupported, xieRepeat, report,
                     OSFormat("Unsupported \"repeat\" marks, details:%s", {report}));
  }
  if (aVoice.GetIsPolyphonic()) {
    aVoice.ConvertPolyToMonophonic();
    AddImportError(xiAcceptUnsupported, xiePolyphonic, QString(),
                   QStringLiteral("Polyphonic voices found and converted to monophonic"));
  }
}

// ---------------------------------------------------------------------------------------------
// Attributes

void tMusicXMLImporter::ParseAttributes(const QDomElement& aAttributes, tVoiceImportMusicXml& aVoice)
{
  // staves is checked before any other child. A value other than 1 or 2 rejects the whole
  // attributes element, so divisions, key or time inside it are never read.
  const QDomElement staves = aAttributes.firstChildElement(QStringLiteral("staves"));
  if (!staves.isNull()) {
    int32_t count = 0;
    if (!ReadInt(staves.text(), count) || (count != 1 && count != 2)) {
      AddImportError(xiRejectInvalidXML, xieStaves, staves.text(),
                     QStringLiteral("Invalid value of \"staves\" ") + staves.text());
      return;
    }
  }
  for (QDomElement child = aAttributes.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    const QString name = child.tagName().toLower();
    // Only text that is not an integer, or a negative value, is refused. Otherwise the value
    // replaces fDivisions for all later durations.
    if (name == QLatin1String("divisions")) {
      int32_t divisions = 0;
      // Negative divisions would turn every duration around: refused like text.
      if (!ReadInt(child.text(), divisions) || divisions < 0)
        AddImportError(xiRejectInvalidXML, xieDivisions, child.text(),
                       QStringLiteral("Invalid value of \"divisions\" ") + child.text());
      else
        fDivisions = divisions;
    } else if (name == QLatin1String("key")) {
      ParseKey(child);
    } else if (name == QLatin1String("time")) {
      ParseTime(child);
    } else if (name == QLatin1String("clef")) {
      ParseClef(child, aVoice);
    } else if (name == QLatin1String("transpose")) {
      ParseTranspose(child);
    }
    // Stops at the first child that caused a rejection; later children of the element stay unread.
    if (!IsAccepted())
      return;
  }
}

// The first fifths value in the file sets the score's key, and later ones are only compared with
// it. Fifths text that is not an integer rejects the file. The mode is read only while no key has
// been set, which includes the element that sets it.
void tMusicXMLImporter::ParseKey(const QDomElement& aKey)
{
  tKey& key = fVoicelist->Key();
  const QDomElement fifthsElement = aKey.firstChildElement(QStringLiteral("fifths"));
  bool setsKey = false;
  bool secondKey = false;
  int32_t fifths = 0;
  if (!fifthsElement.isNull()) {
    if (!ReadInt(fifthsElement.text(), fifths)) {
      AddImportError(xiRejectInvalidXML, xieKeys, QString(), QStringLiteral("Invalid value of \"fifths\""));
      return;
    }
    if (!fKeyHasBeenSet) {
      key.SetSignature(fifths);
      setsKey = true;
    } else if (StoredSignature(fifths) != key.Signature()) {
      secondKey = true;
    }
  }
  if (!fKeyHasBeenSet) {
    const QDomElement modeElement = aKey.firstChildElement(QStringLiteral("mode"));
    if (!modeElement.isNull()) {
      const QString mode = modeElement.text().toLower();
      tScaleMode scaleMode = tScaleMode::roMajor;
      if (ScaleModeFromText(mode, scaleMode))
        key.SetScale(scaleMode);
      else
        AddImportError(xiAcceptUnsupported, xieKeys, mode,
                       QStringLiteral("Key (\"mode\") is \"") + mode + QLatin1Char('"'));
    }
  }
  // A different later key is reported and accepted, but the score keeps the first key.
  if (secondKey) {
    AddImportError(xiAcceptUnsupported, xieKeysMultiple,
                   OSFormat("%s, %s", {tKey::GetKeySignatureName(key.Signature()),
                                       tKey::GetKeySignatureName(StoredSignature(fifths))}),
                   QStringLiteral("Multiple key signatures found"));
    fKeySignatureMultiple = true;
  }
  // The flag is set only after the mode has been handled, so a mode in the same element as the
  // first fifths still applies.
  if (setsKey)
    fKeyHasBeenSet = true;
}

// Both beats and beat-type must be integers, or the file is rejected. The signature is looked up
// as written, then doubled, then halved if beats is even. A match from doubling or halving is
// accepted partly with a report; no match rejects the file.
void tMusicXMLImporter::ParseTime(const QDomElement& aTime)
{
  int32_t beats = 0;
  int32_t beatType = 0;
  if (!ChildInt(aTime, QStringLiteral("beats"), beats)) {
    AddImportError(xiRejectInvalidXML, xieTime, QString(), QStringLiteral("Invalid value of \"beats\""));
    return;
  }
  if (!ChildInt(aTime, QStringLiteral("beat-type"), beatType)) {
    AddImportError(xiRejectInvalidXML, xieTime, QString(), QStringLiteral("Invalid value of \"beat-type\""));
    return;
  }
  if (beats == -1 || beatType == -1) {
    AddImportError(xiRejectInvalidXML, xieTime, QString(), QString());
    return;
  }
  const QString written = OSFormat("%d/%d", {beats, beatType});
  tTimeSignatureIndex found = tTimeSignatureList::GetNearestTimeSignature(beats, beatType);
  if (found == tTimeSignatureIndex::tsNotSet) {
    // Doubled or halved: 6/16 reads as 3/8, 1/2 as 2/4. The table's numbers are small, so
    // numbers beyond a few hundred need no trying (and cannot overflow).
    const bool small = std::abs(int64_t(beats)) < 1000 && std::abs(int64_t(beatType)) < 1000;
    // Doubling is tried first: 1/2 is not found as written but 2/4 is. 6/16 reaches 3/8 only
    // through halving, which is tried afterwards.
    if (small)
      found = tTimeSignatureList::GetNearestTimeSignature(beats * 2, beatType * 2);
    // Halving is tried only when beats is even. The beat type is halved with integer division.
    if (small && found == tTimeSignatureIndex::tsNotSet && beats % 2 == 0)
      found = tTimeSignatureList::GetNearestTimeSignature(beats / 2, beatType / 2);
    if (found != tTimeSignatureIndex::tsNotSet)
      AddImportError(
          xiAcceptPartly, xieTimeUnsupported, written,
          OSFormat("Unsupported time signature: %s using %s", {written, tTimeSignatureList::GetAsString(found)}));
  }
  if (found == tTimeSignatureIndex::tsNotSet) {
    AddImportError(xiRejectUnsupported, xieTimeUnsupported, written, QStringLiteral("Unsupported time signature: "));
    return;
  }
  tTimeSignature& score = fVoicelist->TimeSignature();
  // The first accepted signature sets the score's. fTimeSignatureSet is not reset in ResetForPart,
  // so later parts compare their signatures with the score's.
  if (!fTimeSignatureSet) {
    score.SetTimeSignatureIndex(found);
    fTimeSignatureSet = true;
    return;
  }
  // A change from the signature in force: the score's, or the last change reported in this part.
  const tTimeSignatureIndex inForce = fTimeSignatureMultiple ? fTimeSignatureMultiplePrev : score.Index();
  if (found != inForce) {
    const QString names =
        OSFormat("%s, %s", {tTimeSignatureList::GetAsString(found), tTimeSignatureList::GetAsString(score.Index())});
    AddImportError(xiAcceptPartly, xieTimeMultiple, names, QStringLiteral("Multiple time signatures found: ") + names);
    // Once this is set, ParsePart stops adding notes after the current child, and the next
    // comparison is made against this signature.
    fTimeSignatureMultiple = true;
    fTimeSignatureMultiplePrev = found;
  }
}

// The sign element is required, and its text is compared in lower case. Octave change matters only
// for G: -1 gives the 8vb clef, and any other or missing value gives plain G. An unknown sign is
// reported but accepted, and the clef is left as it was. A voice without a stave keeps no clef.
void tMusicXMLImporter::ParseClef(const QDomElement& aClef, tVoiceImportMusicXml& aVoice)
{
  const QDomElement signElement = aClef.firstChildElement(QStringLiteral("sign"));
  if (signElement.isNull()) {
    AddImportError(xiRejectInvalidXML, xieClef, QString(), QStringLiteral("\"sign\" node was not found"));
    return;
  }
  int32_t octaveChange = 0;
  if (!ChildInt(aClef, QStringLiteral("clef-octave-change"), octaveChange))
    octaveChange = 0;
  const QString sign = signElement.text().toLower();
  tClefType clef;
  if (sign == QLatin1String("g"))
    clef = octaveChange == -1 ? tClefType::ctG_8vb : tClefType::ctG;
  else if (sign == QLatin1String("f"))
    clef = tClefType::ctF;
  else if (sign == QLatin1String("c"))
    clef = tClefType::ctC;
  else if (sign == QLatin1String("percussion"))
    clef = tClefType::ctPercussionStaff;
  else {
    AddImportError(xiAcceptUnsupported, xieClef, signElement.text(),
                   OSFormat("Clef (\"sign\") is \"%s\"", {signElement.text()}));
    return;
  }
  if (tStave* stave = aVoice.GetStave())
    stave->SetClefType(clef);
}

// This only checks the element. A number attribute is reported as unsupported and nothing more is
// checked. Otherwise chromatic must be present as an integer, or the file is rejected as invalid.
void tMusicXMLImporter::ParseTranspose(const QDomElement& aTranspose)
{
  if (aTranspose.hasAttribute(QStringLiteral("number"))) {
    AddImportError(xiAcceptUnsupported, xieTranspose, QString(), QStringLiteral("Transpose number attribute found"));
    return;
  }
  int32_t chromatic = 0;
  if (!ChildInt(aTranspose, QStringLiteral("chromatic"), chromatic))
    AddImportError(xiRejectInvalidXML, xieTranspose, QString(), QStringLiteral("\"chromatic\" value was not found"));
}

// ---------------------------------------------------------------------------------------------
// Backup, forward, barline

void tMusicXMLImporter::ParseBackup(const QDomElement& aBackup)
{
  int32_t duration = 0;
  if (!ChildInt(aBackup, QStringLiteral("duration"), duration))
    return;
  fRewindDuration -= duration;
  fDurationSinceLastChord -= DivisionsToTicks(duration);
}

// A forward directly followed by a barline is ignored completely. It neither moves the position
// nor counts as pending when the measure ends.
void tMusicXMLImporter::ParseForward(const QDomElement& aForward)
{
  const QDomElement next = aForward.nextSiblingElement();
  if (!next.isNull() && next.tagName().toLower() == QLatin1String("barline"))
    return;
  int32_t duration = 0;
  if (!ChildInt(aForward, QStringLiteral("duration"), duration))
    return;
  fRewindDuration += duration;
  fDurationSinceLastChord += DivisionsToTicks(duration);
  // A positive pending amount means the forward went past the backups before it. For example,
  // backup 4 then forward 6 leaves 2. This is reported, but the amount is kept, so the next note
  // moves ahead by it.
  if (fRewindDuration > 0)
    AddImportError(xiAcceptUnsupported, xieRewind, QString(),
                   QStringLiteral("\"forward\" element does not match \"backup\" element"));
}

// The three flags stay set until the next ResetForPart. After the first repeat or ending in a
// part, every later barline reports it again.
void tMusicXMLImporter::ParseBarline(const QDomElement& aBarline)
{
  if (!aBarline.firstChildElement(QStringLiteral("bar-style")).isNull())
    fBarlineStyle = true;
  if (!aBarline.firstChildElement(QStringLiteral("repeat")).isNull())
    fBarlineRepeat = true;
  if (!aBarline.firstChildElement(QStringLiteral("ending")).isNull())
    fBarlineEnding = true;
  if (fBarlineRepeat)
    AddImportError(xiAcceptUnsupported, xieRepeat, QString(), QStringLiteral("Unsupported \"repeat\" marks"));
  if (fBarlineEnding)
    AddImportError(xiAcceptUnsupported, xieEnding, QString(),
                   QStringLiteral("Unsupported \"ending\" (volta) brackets"));
}

// ---------------------------------------------------------------------------------------------
// Notes

bool tMusicXMLImporter::ReadNoteTypeElement(const QDomElement& aNote, tNoteValueEx& aValue, tNoteTypeEx& aType) const
{
  const QDomElement type = aNote.firstChildElement(QStringLiteral("type"));
  tNoteValueEx value = nvxNotSet;
  if (type.isNull() || !NoteValueFromTypeText(type.text().trimmed(), value))
    return false;
  tNoteTypeEx noteType = ntxNormal;
  const QDomElement modification = aNote.firstChildElement(QStringLiteral("time-modification"));
  int32_t actual = 0;
  if (!modification.isNull() && ChildInt(modification, QStringLiteral("actual-notes"), actual)) {
    switch (actual) {
      case 3: noteType = ntxTriplet; break;
      case 5: noteType = ntxQuintuplet; break;
      case 7: noteType = ntxSeptuplet; break;
      default: return false;
    }
  }
  int dots = 0;
  for (QDomElement dot = aNote.firstChildElement(QStringLiteral("dot")); !dot.isNull();
       dot = dot.nextSiblingElement(QStringLiteral("dot")))
    ++dots;
  if (dots > 0) {
    if (noteType != ntxNormal || dots > 3)
      return false;
    noteType = dots == 1 ? ntxDotted : dots == 2 ? ntxDoubleDotted : ntxTripleDotted;
  }
  aValue = value;
  aType = noteType;
  return true;
}

// A note that comes before any time signature is rejected, since its position needs BarLength. A
// missing or non-integer duration is rejected as invalid XML.
bool tMusicXMLImporter::ReadDuration(const QDomElement& aNote, int32_t& aDuration)
{
  if (!fTimeSignatureSet) {
    AddImportError(xiRejectUnsupported, xieDuration, QString(),
                   QStringLiteral("Note found before a time signature was defined"));
    return false;
  }
  if (!ChildInt(aNote, QStringLiteral("duration"), aDuration)) {
    AddImportError(xiRejectInvalidXML, xieDuration, QString(), QStringLiteral("\"duration\" not found or invalid"));
    return false;
  }
  return true;
}

// This is the fallback when the note has no usable type. It goes through the values from 32nd up
// to breve. For each value it builds the base length in divisions and tests five candidates
// against the duration, and the first exact match wins. A duration with no match rejects the file.
bool tMusicXMLImporter::NoteValueFromDuration(const QDomElement& aNote, tNoteValueEx& aValue, tNoteTypeEx& aType)
{
  int32_t duration = 0;
  if (!ReadDuration(aNote, duration))
    return false;
  static const std::array<tNoteValueEx, 7> cValues{nvx32nd, nvx16th,  nvxEighth, nvxQuarter,
                                                   nvxHalf, nvxWhole, nvxBreve};
  for (size_t i = 0; i < cValues.size(); ++i) {
    const int rank = int(i) + 2;  // 32nd 2 ... whole 7, breve 8
    // Base length is floor(4 / 2^(7-rank) * divisions). With divisions 24 this gives 3 for a 32nd,
    // 24 for a quarter, 96 for a whole and 192 for a breve.
    const int64_t length = int64_t(std::floor(4.0 / std::ldexp(1.0, 7 - rank) * double(fDivisions)));
    // Integer division truncates. For a quarter with divisions 24, the candidates are 13, 19, 16,
    // 24 and 36, so duration 16 becomes a quarter triplet.
    const std::array<std::pair<int64_t, tNoteTypeEx>, 5> candidates{{{length * 4 / 7, ntxSeptuplet},
                                                                     {length * 4 / 5, ntxQuintuplet},
                                                                     {length * 2 / 3, ntxTriplet},
                                                                     {length, ntxNormal},
                                                                     {length * 3 / 2, ntxDotted}}};
    // The order decides clashes. With divisions 24, duration 9 is both a dotted 16th (6*3/2) and
    // an eighth quintuplet (12*4/5), and the 16th wins because it comes first.
    for (const auto& [candidate, type] : candidates)
      if (candidate == duration) {
        aValue = cValues[i];
        aType = type;
        return true;
      }
  }
  AddImportError(xiRejectInvalidXML, xieDuration, QString(), OSFormat("invalid \"duration\" value:%d", {duration}));
  return false;
}

bool tMusicXMLImporter::ReadNoteRhythm(const QDomElement& aNote, tNoteRhythm& aRhythm)
{
  aRhythm = tNoteRhythm();
  tNoteValueEx value = nvxQuarter;
  tNoteTypeEx type = ntxNormal;
  // A grace element counts only together with a readable type. A grace note without one goes
  // through the ordinary path as a timed note.
  if (!aNote.firstChildElement(QStringLiteral("grace")).isNull() && ReadNoteTypeElement(aNote, value, type)) {
    aRhythm.Grace = true;
    aRhythm.ValueEx = value;
    aRhythm.TypeEx = type;
  }
  const QDomElement rest = aNote.firstChildElement(QStringLiteral("rest"));
  if (!rest.isNull()) {
    aRhythm.Rest = true;
    if (rest.attribute(QStringLiteral("measure")).toLower() == QLatin1String("yes")) {
      aRhythm.FullBarRest = true;
    } else if (ReadNoteTypeElement(aNote, value, type) && value == nvxWhole) {
      int32_t duration = 0;
      // A duration failure here drops the note; ReadDuration has already reported it.
      if (!ReadDuration(aNote, duration))
        return false;
      const int32_t barLength = BarLength();
      aRhythm.FullBarRest = DivisionsToTicks(duration) == barLength && barLength != 6720;
    }
    if (aRhythm.FullBarRest) {
      aRhythm.ValueEx = nvxFullBarRest;
      aRhythm.TypeEx = ntxFullBarRest;
    }
  }
  // Grace notes and full-bar rests keep the value set above. For other notes, value and type are
  // reset because the rest branch may have overwritten them.
  if (aRhythm.Grace || aRhythm.FullBarRest)
    return true;
  value = nvxQuarter;
  type = ntxNormal;
  // The type element is tried first, and the duration only if that fails. Only the duration path
  // reports an error, so a note fails silently only if ReadDuration was never reached.
  if (!ReadNoteTypeElement(aNote, value, type) && !NoteValueFromDuration(aNote, value, type))
    return false;
  aRhythm.ValueEx = value;
  aRhythm.TypeEx = type;
  return true;
}

// Reads the pitch, then the rhythm. Pending backup or forward is applied, unsupported 64th and
// breve forms are refused, and the position is worked out. The note is then built and added, the
// measure position advances, and velocity, ties and tuplets are read last.
void tMusicXMLImporter::ParseNote(const QDomElement& aNote, tVoiceImportMusicXml& aVoice)
{
  // Pitch.
  int64_t tone = -1;
  // tone is 64-bit so the octave arithmetic cannot overflow. -1 marks a note without a pitch
  // element.
  int accidental = 0;
  const QDomElement pitch = aNote.firstChildElement(QStringLiteral("pitch"));
  if (!pitch.isNull()) {
    const QDomElement step = pitch.firstChildElement(QStringLiteral("step"));
    if (step.isNull()) {
      AddImportError(xiRejectInvalidXML, xieNoteStep, QString(), QStringLiteral("\"step\" not found"));
      return;
    }
    const QString stepText = step.text().toLower();
    // The step must be a single character. The error text keeps at most 100 characters of it.
    if (stepText.size() != 1) {
      AddImportError(xiRejectInvalidXML, xieNoteStep, stepText,
                     OSFormat("Invalid value of \"step\":%s", {stepText.left(100)}));
      return;
    }
    int32_t octave = 0;
    if (!ChildInt(pitch, QStringLiteral("octave"), octave)) {
      AddImportError(xiRejectInvalidXML, xieNoteOctave, QString(), QStringLiteral("\"octave\" not found"));
      return;
    }
    // Octave 4 adds 4*12+12 = 60 to the letter's value.
    tone = LetterToMidiNote(stepText[0]) + int64_t(octave) * 12 + 12;
    const QDomElement alterElement = pitch.firstChildElement(QStringLiteral("alter"));
    if (!alterElement.isNull()) {
      double alter = 0;
      if (!ReadDecimal(alterElement.text(), alter)) {
        AddImportError(xiRejectInvalidXML, xieNoteAlter, QString(), QStringLiteral("Invalid value of \"alter\""));
        return;
      }
      // Rounding is half to even. An alter of 1.5 becomes 2 and raises the tone by two, 0.5
      // becomes 0 and stays natural, and 3 leaves the tone unshifted and natural.
      AlterToAccidental(RoundLimited(alter, 1000), tone, accidental);
    }
    if (tone < 0 || tone > 127) {
      // Whole octaves into the MIDI range, so the tone is never wrapped by its byte later.
      const int64_t written = tone;
      // The tone is moved by the fewest whole octaves needed. 130 becomes 118, 140 needs two
      // octaves and becomes 116, and -5 becomes 7. The note is kept, and the move is reported as
      // unsupported.
      if (tone > 127)
        tone -= (tone - 127 + 11) / 12 * 12;
      else
        tone += (-tone + 11) / 12 * 12;
      AddImportError(xiAcceptUnsupported, xieNoteOctave, OSFormat("%d", {written}),
                     OSFormat("Tone %d outside the MIDI range, moved by octaves to %d", {written, tone}));
    }
  }

  tNoteRhythm rhythm;
  if (!ReadNoteRhythm(aNote, rhythm))
    return;
  // Pending backup or forward is applied only before a timed note. Grace notes and full-bar rests
  // take the current place and leave the amount pending.
  if (!rhythm.Grace && !rhythm.FullBarRest) {
    fDurationInMeasure += DivisionsToTicks(fRewindDuration);
    fRewindDuration = 0;
  }
  if (rhythm.ValueEx == nvx64th) {
    AddImportError(xiRejectUnsupportedNoteValue, xieNoteUnsupported, QStringLiteral("64th"),
                   QStringLiteral("64th Note types are not supported"));
    return;
  }
  // A breve may only be normal or dotted. The probe note exists only to print the rejected form's
  // name.
  if (rhythm.ValueEx == nvxBreve && rhythm.TypeEx != ntxNormal && rhythm.TypeEx != ntxDotted) {
    tNote probe;
    probe.SetNoteValueEx(rhythm.ValueEx);
    probe.SetNoteTypeEx(rhythm.TypeEx);
    const QString text = probe.PrintNoteTypeExStr();
    AddImportError(xiRejectUnsupportedNoteValue, xieNoteUnsupported, text,
                   OSFormat("Unsupported breve note: %s", {text}));
    return;
  }

  const bool chordMember = !aNote.firstChildElement(QStringLiteral("chord")).isNull();
  int64_t position = 0;
  // A chord member takes the position of the last note in the voice. On an empty voice it is
  // placed like an ordinary note. Otherwise the position is measure index times bar length plus
  // the ticks so far: index 2, bar 1000 and 250 into the measure give 2250.
  if (chordMember && aVoice.Count() > 0)
    position = aVoice.GetNoteAbsolutePosition(aVoice.Count() - 1);
  else
    position = int64_t(fMeasureNumber) * BarLength() + fDurationInMeasure;
  // The check runs on the 64-bit value, so the cast to int32 below only sees bounded positions.
  if (position < 0 || position > cMaxNotePosition) {
    AddImportError(xiRejectInvalidXML, xieDuration, QString(), OSFormat("Note position out of range:%d", {position}));
    return;
  }

  auto note = std::make_unique<tNote>(int(tone), int8_t(0), -1, tNoteEvaluation::neNotEvaluated);
  note->SetNoteValueEx(rhythm.ValueEx);
  note->SetNoteTypeEx(rhythm.TypeEx);
  note->SetNoteValue(BasicValue(rhythm.ValueEx));
  note->SetNoteType(BasicType(rhythm.TypeEx));
  note->SetGrace(rhythm.Grace);
  // A note without pitch on a pitched clef is always made a rest, with a warning if it had no rest
  // element. On other clefs it becomes a rest only with a rest element, so an unpitched note there
  // stays a note with tone -1.
  if (tone < 0) {
    const tStave* stave = aVoice.GetStave();
    if (stave != nullptr && IsPitchedClef(stave->ClefType())) {
      if (!rhythm.Rest)
        kvWarnInternal(QStringLiteral("tMusicXMLImporter.ParseNote: Tone not rest, but not pitch either"));
      note->SetRest(true);
    } else if (rhythm.Rest) {
      note->SetRest(true);
    }
    note->SetChordQuality(tChordQuality::cqNone);
  } else {
    // The accidental from alter is stored as absolute. When the voice has a key, the key then
    // works out the note's scale degree and accidental.
    if (accidental != 0)
      note->SetAbsoluteAccidental(tAccidental(tAccidentalUse::auAbsolute, accidental));
    if (const tKey* key = aVoice.Key()) {
      key->CalculateScaleDegree(note.get());
      key->CalculateAccidental(note.get(), false);
    }
  }
  // Stem values other than up or down leave the note's direction as constructed.
  const QString stem = aNote.firstChildElement(QStringLiteral("stem")).text().toLower();
  if (stem == QLatin1String("up"))
    note->SetStemDirection(tStemDirection::sdUp);
  else if (stem == QLatin1String("down"))
    note->SetStemDirection(tStemDirection::sdDown);

  // The raw pointer is kept before ownership passes to the voice. A negative result from AddNote
  // means the voice did not keep the note, so it is deleted here and dropped without a report.
  tNote* added = note.get();
  aVoice.SetNoteAbsolutePosition(added, int32_t(position));
  if (aVoice.AddNote(note.release()) < 0) {
    delete added;
    return;
  }
  // Only notes that are neither chord members nor grace notes advance the measure position, using
  // the length the voice gives the note.
  if (!chordMember && !rhythm.Grace)
    fDurationInMeasure += aVoice.GetExNoteLength(added);

  // These run after AddNote because ties and tuplets look up the note's index in the voice.
  ParseNoteVelocity(aNote, *added);
  ParseTies(aNote, aVoice, *added);
  ParseNotations(aNote, aVoice, *added);
}

// The dynamics attribute is read as a percentage, scaled by 0.9, rounded and clamped to 7..127.
// 100 gives 90, 5 gives 4.5, rounds to 4 and is raised to 7, and 200 gives 127. Rests, missing or
// unreadable values and values of zero or less leave the accentuation unchanged.
void tMusicXMLImporter::ParseNoteVelocity(const QDomElement& aNote, tNote& aNoteObj)
{
  if (aNoteObj.IsRest() || !aNote.hasAttribute(QStringLiteral("dynamics")))
    return;
  double value = 0;
  if (!ReadDecimal(aNote.attribute(QStringLiteral("dynamics")), value) || value <= 0)
    return;
  // Accentuation values up to 6 are accent steps that the voice works out itself: the softest
  // velocity a file can give is therefore 7.
  const int32_t velocity = std::clamp(RoundLimited(value * 90.0 / 100.0, 1000), 7, 127);
  aNoteObj.SetAccentuation(int8_t(velocity));
}

// Every tie element is handled. A start marks the note. A stop links it to the previous note the
// voice finds from this note's index. If there is no match, it is reported as unsupported and the
// note stays untied.
void tMusicXMLImporter::ParseTies(const QDomElement& aNote, tVoiceImportMusicXml& aVoice, tNote& aNoteObj)
{
  for (QDomElement tie = aNote.firstChildElement(QStringLiteral("tie")); !tie.isNull();
       tie = tie.nextSiblingElement(QStringLiteral("tie"))) {
    const QString type = tie.attribute(QStringLiteral("type")).toLower();
    if (type == QLatin1String("start")) {
      aNoteObj.NoteLinkList().SetXmlTieStartMark();
    } else if (type == QLatin1String("stop")) {
      QString error;
      const int previous = aVoice.FindPrevNoteToBeTied(aVoice.IndexOf(&aNoteObj), error);
      if (previous >= 0) {
        aNoteObj.NoteLinkList().SetTiedNotePrev(aVoice.Items(previous), true, false);
      } else {
        const QString text = aNoteObj.AsDebugStr(false);
        AddImportError(xiAcceptUnsupported, xieNoteTie, text,
                       OSFormat("No matching note found for tied note:%s", {text}));
      }
    }
  }
}

// Only the first tuplet of each notations element is used. A note that is part of a tuplet but
// still has no place afterwards gets one inferred from the note before it.
void tMusicXMLImporter::ParseNotations(const QDomElement& aNote, tVoiceImportMusicXml& aVoice, tNote& aNoteObj)
{
  for (QDomElement notations = aNote.firstChildElement(QStringLiteral("notations")); !notations.isNull();
       notations = notations.nextSiblingElement(QStringLiteral("notations"))) {
    const QDomElement tuplet = notations.firstChildElement(QStringLiteral("tuplet"));
    if (!tuplet.isNull())
      SetTupletPosition(aVoice, aNoteObj, tuplet);
  }
  if (aNoteObj.GetIsTuplet() && aNoteObj.PosInTuplet() < 1)
    SetTupletPosition(aVoice, aNoteObj, QDomElement());
}

// Groups of length 1 or less are ignored. A start gives place 1. A stop takes the smaller of the
// previous note's tuplet length and this note's; with no previous note it does nothing. Any other
// case fills in a place that is not yet set: in a triplet, a note after place 3 gets 4, which
// wraps to 1.
void tMusicXMLImporter::SetTupletPosition(tVoiceImportMusicXml& aVoice, tNote& aNoteObj, const QDomElement& aTuplet)
{
  const int length = aNoteObj.GetTupletLength();
  if (length <= 1)
    return;
  const int index = aVoice.IndexOf(&aNoteObj);
  const tNote* previous = index > 0 ? aVoice.Items(index - 1) : nullptr;
  const QString type = aTuplet.isNull() ? QString() : aTuplet.attribute(QStringLiteral("type"));
  if (type == QLatin1String("start")) {
    aNoteObj.SetPosInTuplet(1);
  } else if (type == QLatin1String("stop") && previous != nullptr) {
    aNoteObj.SetPosInTuplet(std::min(previous->GetTupletLength(), length));
  } else if (aNoteObj.PosInTuplet() < 1 && previous != nullptr) {
    // A chord member shares its note's place; any other note follows the previous one, and a
    // note after a complete group (or after a note outside any group) starts a new group.
    const int prevPos = previous->PosInTuplet();
    const bool sameStart = aVoice.GetNoteAbsolutePosition(index) == aVoice.GetNoteAbsolutePosition(index - 1);
    int position = sameStart ? prevPos : prevPos + 1;
    if (position < 1 || position > length)
      position = 1;
    aNoteObj.SetPosInTuplet(position);
  }
}
