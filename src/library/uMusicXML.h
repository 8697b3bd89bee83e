#pragma once
// MusicXML import: one partwise MusicXML score (plain ".xml" / ".musicxml", or the compressed
// ".mxl" archive whose "META-INF/container.xml" names the score document) becomes a staff voice
// list: one imported voice on its own stave per score part, and, when a part carries chord
// symbols, a lead-sheet chord voice with its harmony voice in front of them. The score's key,
// scale mode, time signature, clefs and bar count come from the file; the title, composer and
// tempo are read for the caller's score record. Everything the score model cannot hold is
// listed in one running message text and one problem kind per entry.
//
// The score model keeps one key and one time signature for the whole score and one monophonic
// voice per part: the import keeps the first key, stops a part at its first change of time
// signature, merges the staves and voices of a part into one voice and converts overlapping
// notes to a monophonic line.
//
// Outside bytes are bounded before they are parsed: the document (and every archive entry read)
// may hold at most cMusicXMLMaxDocumentSize bytes, element nesting at most cMusicXMLMaxDepth
// levels, measure numbers at most cMusicXMLMaxMeasureNumber, parts with a voice at most
// cMusicXMLMaxParts; notes that would land outside the score's range are refused.
//
// Implementation files: uMusicXML.cpp (tables, the file, the document walk, the part list,
// results and finishing), uMusicXML_Notes.cpp (measures, attributes and notes),
// uMusicXML_Chords.cpp (chord symbols, directions, sound and dynamics).

#include "foundation/uEnum.h"
#include "theory/uNote.h"
#include "theory/uTimeSignature.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class QDomElement;
class tVoiceChordLeadSheet;
class tVoiceImportMusicXml;
class tVoiceListStaff;
class tVoiceStaff;

// ---------------------------------------------------------------------------------------------
// Bounds on outside data

inline constexpr qint64 cMusicXMLMaxDocumentSize = 64 * 1024 * 1024;
inline constexpr qint64 cMusicXMLMaxContainerSize = 1024 * 1024;
inline constexpr int cMusicXMLMaxDepth = 128;
inline constexpr int cMusicXMLMaxMeasureNumber = 10000;
// Every part's voice is completed to the score's length: parts times bars stays bounded.
inline constexpr int cMusicXMLMaxParts = 64;

// ---------------------------------------------------------------------------------------------
// Results, problem kinds, content kinds

// xiSuccess, xiAcceptUnsupported and xiAcceptPartly accept the file; the rest reject it.
enum class tMusicXMLImportResult : uint8_t {
  xiNotSet,
  xiSuccess,
  xiAcceptUnsupported,
  xiAcceptPartly,
  xiRejectNotPartwise,
  xiRejectUnsupported,
  xiRejectUnsupportedNoteValue,
  xiRejectMusicXMLVersion,
  xiRejectInvalidXML
};
KV_ENUM_LAST(tMusicXMLImportResult, xiRejectInvalidXML)

enum class tMusicXMLImportErrorType : uint8_t {
  xieNotSet,
  xiePart,
  xieMeasure,
  xieStaves,
  xieDivisions,
  xieClef,
  xieKeys,
  xieKeysUnsupported,
  xieKeysMultiple,
  xieTime,
  xieTimeUnsupported,
  xieTimeMultiple,
  xieTempo,
  xieTranspose,
  xieNoteUnsupported,
  xieNoteTie,
  xieNoteTied,
  xieNoteSlur,
  xieNoteBeam,
  xieNoteTuplet,
  xieNoteStep,
  xieNoteOctave,
  xieNoteAlter,
  xieDuration,
  xieHarmony,
  xieChord,
  xieChordUnsupported,
  xieChordMultiple,
  xieDynamics,
  xieInstrument,
  xieRepeat,
  xieEnding,
  xieRewind,
  xiePolyphonic
};
KV_ENUM_LAST(tMusicXMLImportErrorType, xiePolyphonic)

enum class tMusicXMLImporterContains : uint8_t {
  xicNotSet,
  xicChords,
  xicDynamics,
  xicLyrics,
  xicArticulations,
  xicTies,
  xicTieds,
  xicSlurs,
  xicBeams,
  xicTuplets,
  xicInstruments
};
KV_ENUM_LAST(tMusicXMLImporterContains, xicInstruments)

using tMusicXMLImporterContainsList = tEnumArray<tMusicXMLImporterContains, bool>;

// "Success", "AcceptUnsupported" ...
QString MusicXMLImportResultShortName(tMusicXMLImportResult aResult);
// The text the caller shows: "Import successful", "Imported partially" ...
QString MusicXMLImportResultText(tMusicXMLImportResult aResult);
// "Part", "Unsupported key", "Repeat marks" ...
QString MusicXMLImportErrorTypeName(tMusicXMLImportErrorType aType);
// "Chords", "Dynamics" ...
QString MusicXMLImporterContainsName(tMusicXMLImporterContains aContains);

// What the import hands back: a record created with the file title, every other field cleared.
struct tMusicXMLImporterStats
{
  QString MusicXmlVersion;
  QString Title;
  QString Composer;
  QString Tempo;
  int32_t PartCount = 0;
  int32_t BarCount = 0;
  tMusicXMLImporterContainsList Contains{};
  QStringList PartList;
  QStringList ClefList;
  QStringList TimeSignatureList;
  QStringList KeySignatureList;
  QStringList TempoList;
  tMusicXMLImportResult ImportResult = tMusicXMLImportResult::xiNotSet;
  std::vector<tMusicXMLImportErrorType> ImportErrorTypeList;
  QStringList ImportErrorTypeStrList;
  QString ImportDetails;

  static tMusicXMLImporterStats Create(const QString& aTitle);
};

// Raised by the import for a file or archive that cannot be opened or read, and for a duration
// met while the divisions are 0 or that leaves the range of ticks; the caller reports it as
// xiRejectInvalidXML.
class eMusicXMLImport : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------------------------

// One importer serves one import.
class tMusicXMLImporter
{
public:
  tMusicXMLImporter();
  ~tMusicXMLImporter();
  tMusicXMLImporter(const tMusicXMLImporter&) = delete;
  tMusicXMLImporter& operator=(const tMusicXMLImporter&) = delete;

  // Fills aVoicelist (created empty and owned by the caller) from the file; aImportStats becomes
  // a fresh record with the file title. The final result. Raises eMusicXMLImport (see there).
  tMusicXMLImportResult ImportXmlFile(const QString& aFilename, tVoiceListStaff* aVoicelist,
                                      tMusicXMLImporterStats& aImportStats);
  // The result so far is xiSuccess, xiAcceptUnsupported or xiAcceptPartly.
  bool IsAccepted() const;

  // The work title (with the work number), the movement title, or the file title.
  QString GetTitle() const;
  QString Title() const { return GetTitle(); }
  // The composer of the identification element.
  const QString& Composer() const { return fComposer; }
  // Round((tempo read, or 120) x 1680 / the beat length of the score's time signature).
  int GetTempoBPM() const;
  int TempoBPM() const { return GetTempoBPM(); }
  // The message text listing every problem met.
  const QString& UnsupportedElements() const { return fUnsupportedElements; }
  // One kind and one detail text per recorded problem.
  const std::vector<tMusicXMLImportErrorType>& ErrorTypeList() const { return fErrorTypeList; }
  const QStringList& ErrorTypeStrList() const { return fErrorTypeStrList; }
  tMusicXMLImportResult LastParseResult() const { return fLastParseResult; }

  // xicChords: a lead-sheet chord voice was put into the voice list. Every other kind: False.
  bool GetContains(tMusicXMLImporterContains aContains) const;
  // Records nothing.
  void SetContains(tMusicXMLImporterContains aContains, bool aValue);

  // Writes the score document of a compressed file beside it under the extension ".xml"; False
  // (after an internal warning) when the file gives no document of an archive.
  bool ConvertMxlFileToXmlFile(const QString& aMxlFilename);

  // "a" 9, "b" 11, "d" 2, "e" 4, "f" 5, "g" 7; every other character 0.
  static int LetterToMidiNote(QChar aChar);
  // duration x 1680 div the current divisions; raises eMusicXMLImport for divisions 0 and for a
  // result outside 32 bits.
  int32_t DivisionsToTicks(int64_t aDuration) const;

private:
  // ---- the file (uMusicXML.cpp) ----
  // The score document's bytes: the file itself, or for ".mxl" the archive's root file. False
  // for "no stream" (aRefusal then holds the reason when a bound refused it).
  bool OpenScoreStream(const QString& aFilename, QByteArray& aData, QString& aRefusal);
  void ParsePartList(const QDomElement& aPartList);
  void ParseScorePart(const QDomElement& aScorePart);
  void ParseIdentification(const QDomElement& aIdentification);
  void ParseWork(const QDomElement& aWork);
  void Finish();
  void AddImportError(tMusicXMLImportResult aResult, tMusicXMLImportErrorType aKind, const QString& aDetail,
                      const QString& aText);

  // ---- measures and notes (uMusicXML_Notes.cpp) ----
  struct tNoteRhythm
  {
    bool Grace = false;
    bool Rest = false;
    bool FullBarRest = false;
    tNoteValueEx ValueEx = tNoteValueEx::nvxQuarter;
    tNoteTypeEx TypeEx = tNoteTypeEx::ntxNormal;
  };

  void ParsePart(const QDomElement& aPart, bool aChordPass, bool aPickupRestsAdded);
  void ResetForPart();
  // The voice of the part, or nullptr after "Part "%s" was not found".
  tVoiceImportMusicXml* FindPartVoice(const QDomElement& aPart);
  // 0-based; -1 when the number attribute is not a usable integer.
  int32_t ReadMeasureNumber(const QDomElement& aMeasure);
  // Starts a measure: the label and the running durations. False after the invalid-number
  // problem.
  bool BeginMeasure(const QDomElement& aMeasure, const QString& aPartId);
  void ParseAttributes(const QDomElement& aAttributes, tVoiceImportMusicXml& aVoice);
  void ParseKey(const QDomElement& aKey);
  void ParseTime(const QDomElement& aTime);
  void ParseClef(const QDomElement& aClef, tVoiceImportMusicXml& aVoice);
  void ParseTranspose(const QDomElement& aTranspose);
  void ParseBackup(const QDomElement& aBackup);
  void ParseForward(const QDomElement& aForward);
  void ParseBarline(const QDomElement& aBarline);
  void ParseNote(const QDomElement& aNote, tVoiceImportMusicXml& aVoice);
  // Grace, rest, full-bar rest, value and type; False when the note is dropped (the problem is
  // recorded).
  bool ReadNoteRhythm(const QDomElement& aNote, tNoteRhythm& aRhythm);
  bool ReadNoteTypeElement(const QDomElement& aNote, tNoteValueEx& aValue, tNoteTypeEx& aType) const;
  bool NoteValueFromDuration(const QDomElement& aNote, tNoteValueEx& aValue, tNoteTypeEx& aType);
  // The duration child as an integer; False after the problem that fits.
  bool ReadDuration(const QDomElement& aNote, int32_t& aDuration);
  void ParseNoteVelocity(const QDomElement& aNote, tNote& aNoteObj);
  void ParseTies(const QDomElement& aNote, tVoiceImportMusicXml& aVoice, tNote& aNoteObj);
  void ParseNotations(const QDomElement& aNote, tVoiceImportMusicXml& aVoice, tNote& aNoteObj);
  void SetTupletPosition(tVoiceImportMusicXml& aVoice, tNote& aNoteObj, const QDomElement& aTuplet);
  void TidyPartVoice(tVoiceImportMusicXml& aVoice, bool& aPickupRestsAdded);
  int32_t BarLength() const;

  // ---- chord symbols, directions, sound (uMusicXML_Chords.cpp) ----
  void ParsePartChordPass(const QDomElement& aPart, bool aPickupRestsAdded);
  void ParseChordPassNote(const QDomElement& aNote);
  void ParseHarmony(const QDomElement& aHarmony);
  void FillChordRests();
  void ParseDirection(const QDomElement& aDirection, tVoiceStaff& aVoice);
  void ParseDynamicsMark(const QDomElement& aDynamics, tVoiceStaff& aVoice, const QString& aPlacement);
  void ParseWedge(const QDomElement& aWedge, tVoiceStaff& aVoice, const QString& aPlacement);
  void ParseWords(const QDomElement& aWords, tVoiceStaff& aVoice, const QString& aPlacement);
  void ParseDashes(const QDomElement& aDashes, tVoiceStaff& aVoice, const QString& aPlacement);
  void ParseSound(const QDomElement& aSound, tVoiceStaff& aVoice);
  // A tempo text: True with the rounded tempo for a usable number above 0.
  bool ReadTempoValue(const QString& aText, bool& aValid, int32_t& aTempo) const;

  tVoiceListStaff* fVoicelist = nullptr;
  std::unique_ptr<tVoiceChordLeadSheet> fChordVoice;
  QStringList fPartIndex;
  std::vector<tVoiceImportMusicXml*> fPartVoices;  // the voice made for each id of fPartIndex
  tMusicXMLImportResult fLastParseResult = tMusicXMLImportResult::xiNotSet;
  QString fCurrentParseElement;
  QString fUnsupportedElements;
  std::vector<tMusicXMLImportErrorType> fErrorTypeList;
  QStringList fErrorTypeStrList;
  int32_t fMajorVersion = 0;
  int32_t fMinorVersion = 0;
  QString fMovementTitle;
  QString fWorkTitle;
  QString fWorkNumber;
  QString fFileTitle;
  QString fComposer;
  int32_t fTempo = -1;
  int32_t fBarCount = 0;
  int32_t fDivisions = 0;
  // The running durations are held wider than the positions they lead to, so that no sum of
  // file values overflows; positions are checked before a note is placed.
  int64_t fRewindDuration = 0;
  int64_t fDurationSinceLastChord = 0;
  int64_t fDurationInMeasure = 0;
  int32_t fMeasureNumber = -1;
  bool fMeasurePickupBar = false;
  bool fKeyHasBeenSet = false;
  bool fKeySignatureMultiple = false;
  bool fTimeSignatureSet = false;
  bool fTimeSignatureMultiple = false;
  tTimeSignatureIndex fTimeSignatureMultiplePrev = tTimeSignatureIndex::tsNotSet;
  bool fBarlineStyle = false;
  bool fBarlineRepeat = false;
  bool fBarlineEnding = false;
  bool fChordVoiceInserted = false;
  // The element after which the main pass of the current part stopped at a new time signature
  // (null when it read the whole part); the chord pass stops there too.
  std::unique_ptr<QDomElement> fMainPassStop;
};
