// Writes the seed corpora of the harnesses, made by the program's own writers, into
// <folder>/<harness>/ (the folder is the first argument).
#include "kvFuzzSupport.h"
#include "../tests/online/kvStoredZip.h"

#include "foundation/uAES.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uXmlDoc.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "setup/uExSetup.h"
#include "setup/uExSetupPresets.h"
#include "sound/uMidi.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"
#include "theory/uNote.h"
#include "theory/uNote_Records.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"
#include "users/uFileCommon.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"
#include "users/uResults_Lists.h"
// ---- users: assignments, classes, user XML
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uUserInfo.h"
// ----
// ---- users: user index, user files, backup archive
#include "users/uLoginUser.h"
#include "users/uUserLists.h"
// ----
// ---- courses: configuration, containers, course texts
#include "courses/uCourse.h"
#include "courses/uCourseConfig.h"
#include "courses/uCourseTextParser.h"
#include <QColor>
#include <QImage>
#include <zip.h>
// ----
// ---- online: course caches
#include "foundation/uOSCommon_Paths.h"
#include "online/uCloudCourseCache.h"
// ----

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

// Root folder of the corpus, taken from the first argument in main before any seed function runs.
// Seed builds every path from it, so it has to be set first; an empty value would put the harness
// folders at the file-system root.
QString gOut;

// Writes one seed file to gOut/<harness>/<name>, creating the harness folder when it is missing.
// The harness name has to match the folder the replay program reads for that harness. The result
// of FuzzWriteFile is dropped, so a write that fails leaves that seed out without stopping the
// run. A second seed under the same name replaces the first.
void Seed(const char* aHarness, const QString& aName, const QByteArray& aBytes)
{
  const QString folder = gOut + QLatin1Char('/') + QString::fromLatin1(aHarness);
  QDir().mkpath(folder);
  FuzzWriteFile(folder + QLatin1Char('/') + aName, aBytes);
}

// Runs a writer against an in-memory device and returns what it wrote. The buffer is attached to
// the local array, so once the callback returns, the array holds every byte written through the
// device.
QByteArray Written(const std::function<void(QIODevice&)>& aWrite)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadWrite);
  aWrite(buffer);
  return bytes;
}

// Mode byte 1, the plain length, then the zlib stream: the form the harnesses encrypt.
QByteArray Compressed(uint8_t aMode, const QByteArray& aPlain)
{
  // QBuffer needs a non-const array, so the constant input is copied first.
  QByteArray plain = aPlain;
  QBuffer source(&plain);
  source.open(QIODevice::ReadOnly);
  // The plain length goes out low byte first, with the top byte cut to four bits, giving the
  // 28-bit length that FuzzContainerFromBytes reads back. For example, a 300-byte text gives the
  // bytes 2C 01 00 00.
  const uint32_t n = uint32_t(aPlain.size());
  // The layout is the mode byte, then the four length bytes, then the compressed stream.
  QByteArray out;
  out.append(char(aMode))
      .append(char(n & 0xFF))
      .append(char((n >> 8) & 0xFF))
      .append(char((n >> 16) & 0xFF))
      .append(char((n >> 24) & 0x0F));
  // ZlibCompress reads the whole plain text from the source buffer, and its output is appended
  // after the five header bytes.
  return out + ZlibCompress(source);
}

// Each of the four texts (empty, one byte, a small XML, 300 repeated letters) yields two seeds.
// The first is mode 0 with a ready container. The second is mode 1 with the plain length and zlib
// stream that the harness encrypts itself. The file names carry the text's index.
void ContainerSeeds()
{
  const QByteArray texts[] = {QByteArray(), QByteArray("a"), QByteArray("<root><item a=\"1\"/></root>"),
                              QByteArray(300, 'x')};
  int i = 0;
  for (const QByteArray& t : texts) {
    // Mode byte 0, then a container already built and encrypted by the support code.
    Seed("fuzz_container", QStringLiteral("stored%1").arg(i), QByteArray(1, '\0') + FuzzEncrypted(t));
    // Mode byte 1 and the compressed form; for the 300-letter text the length bytes are 2C 01 00
    // 00.
    Seed("fuzz_container", QStringLiteral("payload%1").arg(i), Compressed(1, t));
    ++i;
  }
}

// The document has an attribute with non-ASCII letters and with &, < and >, so the written XML
// contains escapes. The mode bytes follow fuzz_xmldoc: bit 0 tells the loader to expect a
// container, and bit 1 has the harness wrap the rest.
void XmlSeeds()
{
  IXMLDocument doc = tXmlDoc::CreateXMLDoc("Settings");
  QDomElement child = doc->createElement(QStringLiteral("Item"));
  child.setAttribute(QStringLiteral("Name"), QStringLiteral("Größe & <Maß>"));
  child.appendChild(doc->createTextNode(QStringLiteral("text")));
  doc->documentElement().appendChild(child);
  const QByteArray xml = doc->XML();
  // Mode 0: plain text, read as plain text.
  Seed("fuzz_xmldoc", QStringLiteral("plain"), QByteArray(1, '\0') + xml);
  // Mode 1: plain text given to a loader that is told to expect a container, so it starts on its
  // mismatch path.
  Seed("fuzz_xmldoc", QStringLiteral("plain_as_encrypted"), QByteArray(1, '\1') + xml);
  // Mode 1 with a real container around the document.
  Seed("fuzz_xmldoc", QStringLiteral("stored"), QByteArray(1, '\1') + FuzzEncrypted(xml));
  // Mode 3 sets both bits. The harness takes the four length bytes and the zlib stream from
  // Compressed and encrypts them into a container that the loader is told to expect.
  Seed("fuzz_xmldoc", QStringLiteral("payload"), Compressed(3, xml));
  // Nested one level deeper than the loader accepts: the fuzzer starts next to the depth check.
  const QByteArray deep = QByteArray("<e>").repeated(cXmlMaxDepth) + "<e/>" + QByteArray("</e>").repeated(cXmlMaxDepth);
  // The deep document is seeded plain and in wrapped form, so the depth limit is reached both
  // straight from the text and after decompression.
  Seed("fuzz_xmldoc", QStringLiteral("deep"), QByteArray(1, '\0') + deep);
  Seed("fuzz_xmldoc", QStringLiteral("deep_payload"), Compressed(3, deep));
}

// The body holds one value per operation, in the order the op bytes list them, so each reader the
// harness picks finds what the matching writer put there. The seed is the op bytes followed by the
// body.
void StreamSeeds()
{
  // Ops: string, string count, compressed block, fixed field, pair, small ints, counts, floats,
  // numeric text, seek.
  QByteArray ops = QByteArray::fromHex("0a 00 01 02 03 04 05 06 07 08 09");
  QByteArray body = Written([](QIODevice& s) {
    // A string with a non-ASCII letter, followed by an empty string.
    StreamWriteString(s, QStringLiteral("Hello, wörld"));
    StreamWriteString(s, QString());
    // The compressed block is written into a buffer of its own first so that its size is known. It
    // is then stored as a cardinal length followed by the block bytes.
    QByteArray plain("compressed block content");
    QBuffer source(&plain);
    source.open(QIODevice::ReadOnly);
    QByteArray block;
    QBuffer dest(&block);
    dest.open(QIODevice::WriteOnly);
    StreamWriteCompressed(source, dest);
    StreamWriteCardinal(s, uint32_t(block.size()));
    s.write(block);
    StreamWriteByte(s, 7);
    // The fixed field is exactly eight bytes: three letters padded with five zero bytes.
    s.write("abc\0\0\0\0\0", 8);
    StreamWriteCardinal(s, 1);
    StreamWriteCardinal(s, 2);
    StreamWriteUInt24(s, 0x123456);
    StreamWriteSmallInt(s, -5);
    StreamWriteShortInt(s, -1);
    StreamWriteByte(s, 1);
    StreamWriteWord(s, 2);
    StreamWriteCardinal(s, 3);
    StreamWriteDouble(s, 45000.25);
    StreamWriteSingle(s, 1.5f);
    StreamWriteUInt64(s, 42);
    // A number written as text with a decimal comma.
    StreamWriteString(s, QStringLiteral("3,25"));
    StreamWriteByte(s, 0);
  });
  Seed("fuzz_streams", QStringLiteral("all"), ops + body);
}

// The small file starts with a UTF-8 byte-order mark and mixes CRLF, a lone LF and a final lone
// CR. It also has a comment line, a %s placeholder, an ampersand in a text and bracketed link
// markup.
void LanguageSeeds()
{
  Seed("fuzz_langfile", QStringLiteral("small"),
       QByteArray("\xEF\xBB\xBF"
                  "1=File\r\n2=Open %s\r\n; comment\r\n300=See [[link|https://www.korvane.example/]]\r\n"
                  "5005=Error\n7000=&Cancel\r"));
  // Only the first 4096 bytes of the shipped English file are used. When the file can't be opened,
  // that seed is left out and nothing fails.
  QFile shipped(QStringLiteral(KV_SOURCE_DIR "/resources/Language/English_US.lan"));
  if (shipped.open(QIODevice::ReadOnly))
    Seed("fuzz_langfile", QStringLiteral("shipped_head"), shipped.read(4096));
}

// One name=value line per setting, from ordinal 1 up to Count-1; ordinal 0 is skipped. Boolean
// settings get "true", and the others get ten times their ordinal, so ordinal 3 is written as 30.
void DeveloperSettingsSeeds()
{
  QByteArray text;
  for (int i = 1; i < tDeveloperSettings::Count; ++i) {
    const auto id = EnumFromOrd<tDeveloperSettingId>(i);
    text += (tDeveloperSettings::FileName(id) + QLatin1Char('=') +
             (tDeveloperSettings::IsBoolean(id) ? QStringLiteral("true") : QString::number(i * 10)) + QLatin1Char('\n'))
                .toUtf8();
  }
  Seed("fuzz_devsettings", QStringLiteral("all"), text);
}

// Copies the given tones in order into the fixed Tones array and sets TonesCount to how many were
// given. The chord ID is stored as passed, and the name defaults to empty.
tChordDefinitionStatic Definition(int aID, std::initializer_list<tBasicNote> aTones, const char* aName = "")
{
  tChordDefinitionStatic def;
  def.ChordID = aID;
  int i = 0;
  for (const tBasicNote& tone : aTones)
    def.Tones[size_t(i++)] = tone;
  def.TonesCount = i;
  def.Name = QString::fromUtf8(aName);
  return def;
}

// The tone and accidental are narrowed to int8_t, so they must lie in -128..127. The third field
// is always 0.
tBasicNote T(int aTone, int aAccidental = 0, tChordQuality aQuality = tChordQuality::cqNone)
{
  return tBasicNote{int8_t(aTone), int8_t(aAccidental), 0, aQuality};
}

// Custom definitions with IDs 256, 300 and 257 go into the chord list, the progressions and the
// scale list. This lets the written library carry entries of all three kinds.
void ToneLibrarySeeds()
{
  using enum tToneDefinitionType;
  tToneLibrary library;
  library.GetToneDefinitionList(tdtChord)->SetCustomChord(256, Definition(0, {T(60), T(63, 1), T(67)}, "m"));
  library.ChordProgressions()->SetCustomChord(
      300, Definition(0, {T(67, 0, tChordQuality::cq7), T(60, 0, tChordQuality::cqMaj)}));
  library.GetToneDefinitionList(tdtScale)->SetCustomChord(257, Definition(0, {T(60), T(62)}, "two"));
  // One lv71 chunk serves two seeds: with the "TL70" tag in front, and the same bytes without it
  // under the name lv63.
  const QByteArray chunk = Written([&](QIODevice& s) { library.SaveToStream(s, tLessonVersion::lv71); });
  Seed("fuzz_tonelibrary", QStringLiteral("lv71"), QByteArray("TL70") + chunk);
  Seed("fuzz_tonelibrary", QStringLiteral("lv63"), chunk);
  // An empty library, written with the tag, gives the reader a chunk with no custom entries.
  tToneLibrary empty;
  Seed("fuzz_tonelibrary", QStringLiteral("empty"),
       QByteArray("TL70") + Written([&](QIODevice& s) { empty.SaveToStream(s, tLessonVersion::lv71); }));
}

// A single note with rhythm, tone, chord quality, evaluation, a label and one articulation mark,
// so that the optional parts of a note record are filled in.
std::unique_ptr<tNote> SampleNote()
{
  auto note = std::make_unique<tNote>();
  note->SetRhythmProperties(tNoteValue::nvEighth, tNoteType::ntTriplet, false);
  note->SetTone(63);
  note->SetChordQuality(tChordQuality::cqMi);
  note->SetEvaluation(tNoteEvaluation::neLate);
  note->SetNoteLabel(QStringLiteral("dolce"), tLabelStyle::lsCorrect, tVerticalAlignment::vaBottom,
                     tHorizontalAlignment::haCenter);
  note->NoteArticulationList().Add(std::make_unique<tNoteArticulationMark>(
      QStringLiteral("staccato"), QString(), QString(), QString(), tNotationPlacement::npNone, 1, -2));
  return note;
}

// The two sample notes are tied to each other, so link records have a partner to point at.
void NoteRecordSeeds()
{
  auto first = SampleNote();
  auto second = SampleNote();
  tNoteLinkList::CreateNoteLinkPairs(first.get(), second.get(), tNoteLinkType::tstTie, tNotationPlacement::npNone);
  // Three 0xFF bytes: all option bits set.
  const QByteArray allOptions = QByteArray::fromHex("ffffff");
  // Mode byte (reader in the low 3 bits, version in the high nibble), 3 option bytes, records.
  auto seed = [&](const char* aName, uint8_t aMode, const QByteArray& aOptions, const QByteArray& aBody) {
    Seed("fuzz_noterecords", QString::fromLatin1(aName), QByteArray(1, char(aMode)) + aOptions + aBody);
  };
  // Mode 0x00: reader 0 in the low three bits and version nibble 0. The first note is written with
  // false as the last argument, the second with true.
  seed("v6", 0x00, allOptions, Written([&](QIODevice& s) {
         tNoteRecords::WriteStreamV6(*first, s, tVoiceListVersion::vlv60, false);
         tNoteRecords::WriteStreamV6(*second, s, tVoiceListVersion::vlv60, true);
       }));
  // Mode 0x10 selects the same reader with version nibble 1, matching vlv80in60.
  seed("v80in60", 0x10, allOptions, Written([&](QIODevice& s) {
         tNoteRecords::WriteStreamV6(*first, s, tVoiceListVersion::vlv80in60, false);
         tNoteRecords::WriteStreamV6(*second, s, tVoiceListVersion::vlv80in60, false);
       }));
  // The option bytes are reassembled low byte first into the 24-bit set passed to the writer, so
  // the records hold exactly the fields the harness is told about. For "00f00f" the bytes 00, F0,
  // 0F give 0x0FF000.
  for (const char* hex : {"ffffff", "000000", "00f00f"}) {
    const QByteArray options = QByteArray::fromHex(hex);
    const auto set = tVoiceIncludedValuesV8::FromBits(
        uint64_t(uint8_t(options[0])) | uint64_t(uint8_t(options[1])) << 8 | uint64_t(uint8_t(options[2])) << 16);
    // The seed names carry the hex text, such as v8_000000, all with mode 1.
    seed((QByteArray("v8_") + hex).constData(), 0x01, options, Written([&](QIODevice& s) {
           tNoteRecords::WriteStreamV8(*first, s, tVoiceListVersion::vlv80, set);
           tNoteRecords::WriteStreamV8(*second, s, tVoiceListVersion::vlv80, set);
         }));
  }
  // Version nibbles 0x00, 0x10 and 0x20 map to vlv60, vlv80in60 and vlv80. The low bits 2, 3 and 4
  // pick the link, mark and label readers. The tag is the decimal value, so the names are links0,
  // links16 and links32.
  for (uint8_t v : {0x00, 0x10, 0x20}) {
    const auto version = v == 0      ? tVoiceListVersion::vlv60
                         : v == 0x10 ? tVoiceListVersion::vlv80in60
                                     : tVoiceListVersion::vlv80;
    const QByteArray tag = QByteArray::number(v);
    seed(("links" + tag).constData(), uint8_t(0x02 | v), allOptions, Written([&](QIODevice& s) {
           first->NoteLinkList().WriteStream(s, version, tNoteLinkTypes::All());
           second->NoteLinkList().WriteStream(s, version, tNoteLinkTypes::All());
         }));
    seed(("marks" + tag).constData(), uint8_t(0x03 | v), allOptions,
         Written([&](QIODevice& s) { first->NoteArticulationList().WriteStream(s, version); }));
    seed(("label" + tag).constData(), uint8_t(0x04 | v), allOptions,
         Written([&](QIODevice& s) { first->NoteLabel()->WriteToStream(s, version); }));
  }
  // A tag stream with a value tag, a long tag holding seven payload bytes and an empty long tag.
  // The same bytes go to mode 5 and mode 6.
  const QByteArray tags = Written([](QIODevice& s) {
    tAddValueTagStreamer streamer;
    streamer.BeginWriteTags(s);
    streamer.fAddValueTag = tAddValueTag::Create(true, 3, 7);
    // The value tag's data goes straight to the stream, and fTagCount is raised by hand alongside
    // it.
    StreamWriteCardinal(s, streamer.fAddValueTag.fData);
    ++streamer.fTagCount;
    streamer.BeginWriteLongTag(6);
    s.write("payload");
    streamer.EndWriteLongTag();
    streamer.BeginWriteLongTag(4);
    streamer.EndWriteLongTag();
    streamer.EndWriteTags();
  });
  seed("tags_skip", 0x05, allOptions, tags);
  seed("tags_read", 0x06, allOptions, tags);
  // One dynamics point built from five literal fields, written on its own under mode 7.
  tDynamicsPointFileV8 point{3, 2, 480, 5, 90};
  seed("dynamics", 0x07, allOptions, Written([&](QIODevice& s) { point.Write(s); }));
}

// A negative tone makes a rest and leaves the tone unset. The returned pointer stays in use after
// the note is added, as ScoreSeeds does when it ties two notes or sets a label.
tNote* Append(tVoiceStaff& aVoice, int aTone, tNoteValue aValue, tNoteType aType = tNoteType::ntNormal)
{
  auto* note = new tNote();
  note->SetRhythmProperties(aValue, aType, aTone < 0);
  if (aTone >= 0)
    note->SetTone(aTone);
  aVoice.AddMonophonicNote(note);
  return note;
}

// The score has a minor key, 6/8 time, a grand staff and labels. It holds a melody on stave 0 with
// a label, a tie, a triplet and a rest, a bass on stave 1, a chord voice whose harmony voice is
// added separately, and a clap list tied to the melody.
void ScoreSeeds()
{
  using enum tNoteValue;
  using enum tNoteType;
  SetScreenScale(1.0);
  tVoiceListStaff score(true, -3);
  score.Key().SetScale(tScaleMode::roMinor);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts6_8);
  score.SheetParams().Staves().AddGrandStaff();
  score.SheetParams().SetStaveLabel(0, QStringLiteral("Piano"), tLabelStyle::lsNone);
  score.SheetParams().SetPageLabel(QStringLiteral("Étude"));
  auto* melody = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("melody"));
  score.Add(melody);
  melody->SetStaffDestStave(0);
  melody->SetVisible(true);
  // The melody's notes are added between BeginUpdate and EndUpdate. The tuplet positions are
  // worked out once every note is in, before the update ends.
  melody->BeginUpdate();
  Append(*melody, 63, nvQuarter, ntDotted)
      ->SetNoteLabel(QStringLiteral("dolce"), tLabelStyle::lsNone, tVerticalAlignment::vaBottom,
                     tHorizontalAlignment::haCenter);
  // The two eighth notes of the same tone are created first and then linked as a tie.
  tNote* tieStart = Append(*melody, 67, nvEighth);
  tNote* tieStop = Append(*melody, 67, nvEighth);
  tNoteLinkList::CreateNoteLinkPairs(tieStart, tieStop, tNoteLinkType::tstTie, tNotationPlacement::npNone);
  Append(*melody, 65, nvEighth, ntTriplet);
  Append(*melody, 63, nvEighth, ntTriplet);
  Append(*melody, 62, nvEighth, ntTriplet);
  Append(*melody, -1, nvQuarter, ntDotted);
  melody->CalculatePosInTuplet();
  melody->EndUpdate();
  auto* bass = new tVoiceStaff(true, tVoiceRole::vrNone, QStringLiteral("bass"));
  score.Add(bass);
  bass->SetStaffDestStave(1);
  bass->SetVisible(true);
  Append(*bass, 48, nvHalf, ntDotted);
  auto* chords = new tVoiceChordLeadSheet(true, tVoiceRole::vrNone, QStringLiteral("chords"));
  score.Add(chords);
  chords->SetStaffDestStave(0);
  chords->SetVisible(true);
  // The harmony voice is taken out of the chord voice and added to the score as a voice of its
  // own.
  score.Add(chords->TakeHarmonyVoice().release());
  Append(*chords, 60, nvHalf, ntDotted)->SetChordQuality(tChordQuality::cqMi);
  // The generic item comes back as its base type and is cast to a clap list, because a clap list
  // is the type requested.
  auto* claps = static_cast<tVoiceItemClapList*>(
      score.GenericItemList().AddRelatedItemType(melody, tVoiceGenericItemType::vgtClapList));
  // The clap list's tempo and the melody's played positions are both set to 90 before the claps
  // are added. The two claps at 0 and 1010 use keyboard and mouse input.
  claps->SetRecordedTempo(90);
  melody->UpdatedPlayedPosition(90);
  claps->AddAndLinkClap(0, 0, tAnswerInputMethod::aipKeyboard);
  claps->AddAndLinkClap(1010, 0, tAnswerInputMethod::aipMouse);
  // The same score is written in three list versions, one seed each.
  for (const auto& [name, version] :
       {std::pair{"v60", tVoiceListVersion::vlv60}, std::pair{"v80in60", tVoiceListVersion::vlv80in60},
        std::pair{"v80", tVoiceListVersion::vlv80}}) {
    Seed("fuzz_scorestream", QString::fromLatin1(name),
         Written([&, v = version](QIODevice& s) { score.WriteStream(s, v, {}); }));
  }
  // The vlv80 form again, with the self-contained option, as a fourth written layout.
  Seed("fuzz_scorestream", QStringLiteral("v80_selfcontained"), Written([&](QIODevice& s) {
         score.WriteStream(s, tVoiceListVersion::vlv80,
                           tVoiceListStreamingOptions{tVoiceListStreamingOption::vlsIsSelfContained});
       }));
  // Found by fuzzing: a swung older-layout voice with a note at position -2147481128 in its bar
  // overflowed the played-time arithmetic after reading.
  // clang-format off
  Seed("fuzz_scorestream", QStringLiteral("v80in60_position_overflow"),
       QByteArray::fromBase64(
           "UAMCBv3///8ADQAAAAMFAFBpYW5vAQEABwAAAAD/AAL/AAEAPwAEAQD/ARAAAAAAAAAA//7///8AAAAABQBkb2xjZUMAAwAA/wAAAAAA2AkAgP/"
           "+////AQAAAAEBAgAAAABDAAMAAP//AAAAACANAAD/AQAAAAEAAAABAgEAAAAAQQADAgD/AQAAAABoEAAAAf7///8AAAAAPwADAgD//"
           "wAAAACYEgAAAv7///8AAAAAPgADAgD/AAAAAQAYAQAAA/7///8AAAAAAAAAAAA/AAMCAP8A/wAAAAAAAAAAAAAA//7///"
           "8AAAAAAQEAAAD/AAAA/wA8AQMFAgD///8AAAAAAFsAAA=="));
  // clang-format on
}

// ---- lesson score references (fuzz_scoreref) ----

void ScoreRefSeeds()
{
  using enum tNoteValue;
  // Two voices, each with four full bars of three quarter notes in 3/4. The tone is 60+bar+beat,
  // with the second voice an octave lower, so bar 3 beat 2 is 65 in the first voice and 53 in the
  // second.
  SetScreenScale(1.0);
  tVoiceListStaff score(true, 1);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_4);
  score.SheetParams().Staves().AddGrandStaff();
  for (int v = 0; v < 2; ++v) {
    auto* voice = new tVoiceStaff(true, v == 0 ? tVoiceRole::vrQuestion : tVoiceRole::vrNone, QStringLiteral("v"));
    score.Add(voice);
    voice->SetStaffDestStave(v);
    voice->SetVisible(true);
    for (int bar = 0; bar < 4; ++bar)
      for (int beat = 0; beat < 3; ++beat)
        Append(*voice, 60 + bar + beat - 12 * v, nvQuarter);
  }
  // The score stream is written once, in vlv80, and added after the references in both seeds.
  const QByteArray blob = Written([&](QIODevice& s) { score.WriteStream(s, tVoiceListVersion::vlv80, {}); });
  using enum tScoreRefConfig;
  // These two configuration flags go into the reference list and, as bits, into the mode byte.
  const tScoreRefConfigSet config{tsrcAccompanying, tsrcPitchEvaluation};
  tLessonScoreRefList list(config);
  // The first reference evaluates voice 0, marks voice 1 as accompanying, and spans from a
  // position in bar 1 to one in bar 2. The second evaluates voice 1 over the whole score.
  auto first = list.CreateScoreRef();
  first->SetEvaluationVoiceIndex(0);
  first->SetVoiceIsAccompanying(1, true);
  first->SetPositionStart(tNotePosition::Create(1, 420));
  first->SetPositionEnd(tNotePosition::Create(2, 5040));
  list.Add(std::move(first));
  auto whole = list.CreateScoreRef();
  whole->SetEvaluationVoiceIndex(1);
  whole->SetPositionsFullScore();
  list.Add(std::move(whole));
  // The reference list is written for lv72 and lv63 under the names v7 and v6.
  for (const auto& [name, version] : {std::pair{"v7", tLessonVersion::lv72}, std::pair{"v6", tLessonVersion::lv63}}) {
    const QByteArray refs = Written([&, v = version](QIODevice& s) { list.SaveToStream(s, v); });
    // The mode byte is the version's ordinal, ORed with the configuration bits shifted up three
    // places.
    QByteArray input(1, char(Ord(version) | int(config.Bits() << 3)));
    // A two-byte length of the references, low byte first, then the references, then the score
    // stream, so the harness can split them. A reference block of 65536 bytes or more would not
    // fit this length.
    input.append(char(refs.size() & 0xFF)).append(char(refs.size() >> 8)).append(refs).append(blob);
    Seed("fuzz_scoreref", QString::fromLatin1(name), input);
  }
}

// ---- Exercise setups: the selector byte of fuzz_setupstream, then a section or a Base64 text.
void ExSetupSeeds()
{
  // Seven kinds times three versions give 21 setups and 42 seeds. The selector holds the kind
  // index in bits 0-2, the version code (2, 4 or 5) in bits 3-5, and sets bit 6 for the Base64
  // form. For example, kind 3 with code 5 gives 0x2B, or 0x6B in Base64, named k3v5 and k3v5b64.
  const tExerciseID kinds[] = {tExerciseID::excChordId,   tExerciseID::excIntvalId, tExerciseID::excIntvalComp,
                               tExerciseID::excChordInv,  tExerciseID::excScaleId,  tExerciseID::excChordProg,
                               tExerciseID::excIntvalSing};
  const tLessonVersion versions[] = {tLessonVersion::lv63, tLessonVersion::lv71, tLessonVersion::lv72};
  const int versionCodes[] = {2, 4, 5};
  for (int k = 0; k < 7; ++k)
    for (int v = 0; v < 3; ++v) {
      auto setup = tExSetupBase::CreateType(kinds[k]);
      // Each kind gets a distinct evaluation-voice value (0, 10, ... 60), so a reader that drops
      // the field changes the written bytes.
      setup->AsPitch()->SetMidiInstEvalVoice(k * 10);
      const uint8_t selector = uint8_t(k | (versionCodes[v] << 3));
      const QByteArray section = Written([&](QIODevice& s) { setup->SaveToStream(s, versions[v]); });
      Seed("fuzz_setupstream", QStringLiteral("k%1v%2").arg(k).arg(versionCodes[v]),
           QByteArray(1, char(selector)) + section);
      Seed("fuzz_setupstream", QStringLiteral("k%1v%2b64").arg(k).arg(versionCodes[v]),
           QByteArray(1, char(selector | 0x40)) + setup->GetAsBase64(versions[v]).toLatin1());
    }
}

// ---- Rhythm and melody setups (fuzz_setupstream, selector bit 7): defaults and setups with
// library references, every stored version.
void ScoreSetupSeeds()
{
  // Seven kinds times six versions give 42 setups. The selector sets bit 7, holds the kind index
  // in bits 0-2 and the version index 0-5 in bits 3-5, so kind 4 with version index 5 gives 0xAC.
  const tExerciseID kinds[] = {tExerciseID::excRhythmImit, tExerciseID::excRhythmRead, tExerciseID::excRhythmCorr,
                               tExerciseID::excRhythmDict, tExerciseID::excMelodyDict, tExerciseID::excMelodyRead,
                               tExerciseID::excMelodyImit};
  const tLessonVersion versions[] = {tLessonVersion::lv60, tLessonVersion::lv61, tLessonVersion::lv63,
                                     tLessonVersion::lv70, tLessonVersion::lv71, tLessonVersion::lv72};
  for (int k = 0; k < 7; ++k)
    for (int v = 0; v < 6; ++v) {
      auto setup = tExSetupBase::CreateType(kinds[k]);
      tScoreLibExSetup* scoreLib = setup->AsScoreLib();
      // The odd kinds (rhythm reading, rhythm dictation, melody reading) take their melody from
      // the library. They get one score reference with an ID wider than 32 bits and an evaluation
      // voice set to their index.
      if (k % 2 == 1) {
        scoreLib->SetMelodySource(tMelodySource::msScoreLibrary);
        auto& list = scoreLib->ScoreReferenceList();
        list.Add(list.CreateScoreRef());
        list.Items(0)->SetScoreID(0x1234567890LL);
        scoreLib->SetMidiInstEvalVoice(k);
      }
      const uint8_t selector = uint8_t(0x80 | k | (v << 3));
      const QByteArray section = Written([&](QIODevice& s) { setup->SaveToStream(s, versions[v]); });
      Seed("fuzz_setupstream", QStringLiteral("s%1v%2").arg(k).arg(v), QByteArray(1, char(selector)) + section);
      Seed("fuzz_setupstream", QStringLiteral("s%1v%2b64").arg(k).arg(v),
           QByteArray(1, char(selector | 0x40)) + setup->GetAsBase64(versions[v]).toLatin1());
    }
}

// ---- WAV sounds (fuzz_wav): the shipped sounds, and small hand-made files of other layouts.
void WavSeeds()
{
  // The shipped sounds go in under mode 0 (a WAV file), cut to their first 4096 bytes. A sound
  // that can't be opened is skipped.
  for (const char* name : {"Correct.wav", "Wrong.wav", "TapClap.wav", "TapPiano.wav"}) {
    QFile file(QStringLiteral(KV_SOURCE_DIR "/resources/Media/") + QString::fromLatin1(name));
    if (file.open(QIODevice::ReadOnly))
      Seed("fuzz_wav", QString::fromLatin1(name), QByteArray(1, '\0') + file.read(4096));
  }
  // Low byte first. A negative value is written as its 16-bit two's complement, so -100 becomes 9C
  // FF.
  const auto le16 = [](int aValue) {
    QByteArray bytes;
    bytes.append(char(aValue & 0xFF)).append(char((aValue >> 8) & 0xFF));
    return bytes;
  };
  // Two 16-bit halves, the low half first.
  const auto le32 = [&](uint32_t aValue) { return le16(int(aValue & 0xFFFF)) + le16(int(aValue >> 16)); };
  // The four-character ID, the content size without padding, the content, and one zero pad byte
  // when the size is odd. For example, "INFOx" gives size 5 and a 14-byte chunk.
  const auto chunk = [&](const char* aId, const QByteArray& aContent) {
    return QByteArray(aId, 4) + le32(uint32_t(aContent.size())) + aContent +
           (aContent.size() % 2 ? QByteArray(1, '\0') : QByteArray());
  };
  // An 18-byte format block: tag 1, 2 channels, 22050 samples per second, 88200 bytes per second
  // (22050 × 4), 4 bytes per frame, 16 bits, and a trailing extension size of 0.
  const QByteArray format18 = le16(1) + le16(2) + le32(22050) + le32(88200) + le16(4) + le16(16) + le16(0);
  // A LIST chunk with odd content comes before the format, so the reader has to skip it and its
  // pad byte. The data holds two stereo frames.
  const QByteArray body =
      chunk("LIST", "INFOx") + chunk("fmt ", format18) + chunk("data", le16(100) + le16(-100) + le16(200) + le16(-200));
  // The RIFF size counts the "WAVE" tag plus the body.
  Seed("fuzz_wav", QStringLiteral("stereo"),
       QByteArray(1, '\0') + "RIFF" + le32(uint32_t(4 + body.size())) + "WAVE" + body);
  // Mode 1: three floats in host byte order, one of them outside -1..1.
  const float raw[] = {0.5f, -1.5f, 0.25f};
  Seed("fuzz_wav", QStringLiteral("raw"),
       QByteArray(1, '\1') + QByteArray(reinterpret_cast<const char*>(raw), sizeof(raw)));
}

// ---- Score lists inside streams (fuzz_scorechunks): selector byte, then the chunk after its id.
void ScoreChunkSeeds()
{
  // Two scores, in 3/4 and 6/8. Each holds two dotted half notes, so each bar is full. The blob
  // hash is taken from the blob bytes after the voice list has been assigned.
  tStreamScoreLib lib;
  for (int n = 0; n < 2; ++n) {
    tVoiceListEdit score(false);
    score.TimeSignature().SetIndex(n == 0 ? tTimeSignatureIndex::ts3_4 : tTimeSignatureIndex::ts6_8);
    auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("melody"));
    score.Add(voice);
    voice->SetStaffDestStave(0);
    voice->SetVisible(true);
    Append(*voice, 60 + n, tNoteValue::nvHalf, tNoteType::ntDotted);
    Append(*voice, 64 + n, tNoteValue::nvHalf, tNoteType::ntDotted);
    auto libScore = lib.CreateNewScore();
    libScore->SetTitle(QStringLiteral("Tune %1").arg(n));
    libScore->AssignVoiceList(&score);
    libScore->SetBlobHash(tLibScore::HashBlob(libScore->BlobBytes()));
    lib.ScoreList().Add(std::move(libScore));
  }
  // The library is written in vlv60 and vlv80, and its first four bytes are dropped, leaving the
  // chunk after its ID under selector 0.
  for (const auto& [name, version] :
       {std::pair{"ks75v60", tVoiceListVersion::vlv60}, std::pair{"ks75v80", tVoiceListVersion::vlv80}})
    Seed("fuzz_scorechunks", QString::fromLatin1(name),
         QByteArray(1, '\0') + Written([&, v = version](QIODevice& s) { lib.SaveToStream(s, v); }).mid(4));
  // The same scores go into the database form and are written to its SQL list before saving. The
  // first eight bytes are dropped, and the seed uses selector 1.
  tSQLiteStreamScoreLib database(1);
  database.Assign(lib, true);
  database.WriteScoreListToSQL();
  Seed("fuzz_scorechunks", QStringLiteral("kvmd"),
       QByteArray(1, '\1') + Written([&](QIODevice& s) { database.SaveToStream(s, tVoiceListVersion::vlv80); }).mid(8));
}

// ---- Course files (fuzz_coursefile): selector byte (0 whole reader, 1 header only, 2 asset
// body), then the file or the body. Our writer in every version, with own tone definitions,
// scores and assets.
void CourseFileSeeds()
{
  // The course has two modules, its own tone library with a custom chord, and three lessons: a
  // text lesson, a chord lesson using that chord, and a dictation from the course's score library.
  // It also has two assets.
  tFileCourse course;
  course.Header().InitNewCourse(QStringLiteral("Ann"));
  course.Header().fTitle = QStringLiteral("Seed course");
  course.GetModuleList(tExerciseID::excNone)
      .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("First")));
  course.GetModuleList(tExerciseID::excNone)
      .AddModule(std::make_unique<tCourseModule>(1, tExerciseID::excNone, QString()));
  auto library = std::make_unique<tToneLibrary>();
  tChordDefinitionStatic custom;
  custom.ChordID = 256;
  custom.Tones[0].Tone = 60;
  custom.Tones[1].Tone = 64;
  custom.Tones[2].Tone = 69;
  custom.TonesCount = 3;
  custom.Name = QStringLiteral("Six");
  library->Chords()->SetCustomChord(256, custom);
  // The list pointer is taken before the library moves into the course. Moving a unique_ptr leaves
  // the object where it is, so the pointer is still valid when the chord lesson uses it below.
  tToneDefinitionList* chords = library->Chords();
  course.SetOwnToneLibrary(std::move(library));

  auto intro = tCourseLesson::CreateForExercise(tExerciseID::excNone);
  intro->SetTitle(QStringLiteral("Welcome"));
  intro->SetDescription(QStringLiteral("Read me"));
  intro->SetModuleIndex(0);
  course.AddLesson(std::move(intro));
  auto chord = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  // The chord lesson uses the course's own chord list, checks custom chord 256, carries eight
  // bytes of extra data and falls back to lesson 0.
  chord->ExSetup()->AsChord()->SetOwnToneDefinitionList(chords);
  chord->ExSetup()->AsChord()->SetCheckedID(256, true);
  chord->SetExtraData({1, 2, 3, 4, 5, 6, 7, 8});
  chord->SetFallbackLesson(0);
  chord->SetModuleIndex(0);
  course.AddLesson(std::move(chord));

  auto scores = std::make_unique<tStreamScoreLib>();
  auto dictation = tCourseLesson::CreateForExercise(tExerciseID::excMelodyDict);
  dictation->ExSetup()->AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
  tVoiceListEdit music(false);
  music.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_4);
  auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("melody"));
  music.Add(voice);
  voice->SetStaffDestStave(0);
  voice->SetVisible(true);
  Append(*voice, 62, tNoteValue::nvHalf, tNoteType::ntDotted);
  Append(*voice, 66, tNoteValue::nvHalf, tNoteType::ntDotted);
  auto score = scores->CreateNewScore();
  score->SetTitle(QStringLiteral("Tune"));
  score->AssignVoiceList(&music);
  score->SetBlobHash(tLibScore::HashBlob(score->BlobBytes()));
  // The reference is made from the score while the local pointer still holds it. After the move
  // into the score list, that pointer is empty.
  tLessonScoreRefList& references = dictation->ExSetup()->AsScoreLib()->ScoreReferenceList();
  references.Add(tLessonScoreReference::CreateFromScore(score.get(), references.ScoreRefConfig()));
  scores->ScoreList().Add(std::move(score));
  course.SetScoreLibrary(std::move(scores));
  dictation->SetModuleIndex(1);
  course.AddLesson(std::move(dictation));

  course.Header().fAssets = std::make_unique<tCourseAssets>();
  // Twelve bytes: the eight-byte PNG signature and four dots.
  QByteArray png("\x89PNG\r\n\x1a\n....", 12);
  QBuffer picture(&png);
  picture.open(QIODevice::ReadOnly);
  course.Header().fAssets->LoadAssetFromStream(QStringLiteral("HomeScreenIcon"), tAssetDataType::atPNG, &picture);
  QByteArray text("seed-1");
  QBuffer textStream(&text);
  textStream.open(QIODevice::ReadOnly);
  course.Header().fAssets->LoadAssetFromStream(QStringLiteral("UniqueId"), tAssetDataType::atTXT, &textStream);

  // Five course versions under selector 0. The lv71 file is also seeded under selector 1, so the
  // header reader gets a whole file as well.
  for (const auto& [name, version] : {std::pair{"lv60", tLessonVersion::lv60}, std::pair{"lv61", tLessonVersion::lv61},
                                      std::pair{"lv70", tLessonVersion::lv70}, std::pair{"lv71", tLessonVersion::lv71},
                                      std::pair{"lv72", tLessonVersion::lv72}}) {
    const QByteArray file = Written([&, v = version](QIODevice& s) { course.SaveCourseToStream(s, v); });
    Seed("fuzz_coursefile", QString::fromLatin1(name), QByteArray(1, '\0') + file);
    if (version == tLessonVersion::lv71)
      Seed("fuzz_coursefile", QStringLiteral("header_lv71"), QByteArray(1, '\1') + file);
  }
  // The assets on their own, with their first eight bytes dropped, under selector 2.
  const QByteArray assets = Written([&](QIODevice& s) { course.Header().fAssets->SaveToStream(s); });
  Seed("fuzz_coursefile", QStringLiteral("assets_v2"), QByteArray(1, '\2') + assets.mid(8));
  // A hand-made body starting with byte 1: ten entries of a length byte, a zero byte and the text
  // (only the first is non-empty), then four entries of a length byte, three zero bytes and the
  // data (the third holds 20 bytes). It comes to 61 bytes.
  QByteArray v1("\x01", 1);
  for (int i = 0; i < 10; ++i) {
    const QByteArray t = i == 0 ? QByteArray("id-7") : QByteArray();
    v1 += char(t.size()) + QByteArray(1, '\0') + t;
  }
  for (int i = 0; i < 4; ++i) {
    const QByteArray p = i == 2 ? QByteArray(20, 'p') : QByteArray();
    v1 += char(p.size()) + QByteArray(3, '\0') + p;
  }
  Seed("fuzz_coursefile", QStringLiteral("assets_v1"), QByteArray(1, '\2') + v1);
}

// ---- The presets XML (fuzz_presets): selector byte, then the document.
void PresetSeeds()
{
  // The factory presets go in under selector 1 when the file can be opened.
  QFile asset(QStringLiteral(KV_SOURCE_DIR "/resources/Assets/AID_FactoryPresetsXML.xml"));
  if (asset.open(QIODevice::ReadOnly))
    Seed("fuzz_presets", QStringLiteral("factory"), QByteArray(1, '\1') + asset.readAll());
  // A user preset list with a new scale preset of 12 questions, and a chord setup of 30 questions
  // passed to DoSelectedExSetupChanged with a null first argument. It is written under a root with
  // version lv71, selector 2.
  tCustomExSetupPresets presets;
  presets.NewPreset(tExerciseID::excScaleId)->ExSetup()->SetQuestionCount(12);
  auto changed = tExSetupBase::CreateType(tExerciseID::excChordId);
  changed->SetQuestionCount(30);
  presets.DoSelectedExSetupChanged(nullptr, changed.get());
  IXMLDocument doc = tXmlDoc::CreateXMLDoc("presets");
  doc->documentElement().setAttribute(QStringLiteral("version"), QStringLiteral("lv71"));
  QDomElement root = doc->documentElement();
  presets.WriteToXMLnode(root, tLessonVersion::lv71);
  Seed("fuzz_presets", QStringLiteral("user"), QByteArray(1, '\2') + doc->XML());
}

// ---- MIDI input (sound area) ----
void MidiInSeeds()
{
  // Each MIDI message is packed into three bytes, low byte first, so each message starts at a
  // multiple of three.
  QByteArray bytes;
  auto add = [&](tMidiData aMessage) {
    for (int i = 0; i < 3; ++i)
      bytes.append(char((aMessage >> (8 * i)) & 0xFF));
  };
  using enum tMidiDataType;
  // Four note-ons (tone 60 twice), a note-on with velocity 0, a note-off, controller 64 at 127,
  // and a program change on channel 9.
  for (int note : {60, 64, 67, 60})
    add(tMidiDataHelper::Init(mtNoteOn, 0, uint32_t(note), 100));
  add(tMidiDataHelper::Init(mtNoteOn, 0, 64, 0));
  add(tMidiDataHelper::Init(mtNoteOff, 0, 60, 64));
  add(tMidiDataHelper::Init(mtControlChange, 0, 64, 127));
  add(tMidiDataHelper::Init(mtProgramChange, 9, 5, 0));
  add(0x2000E0);  // pitch bend: dropped by the filter
  Seed("fuzz_midiin", QStringLiteral("keyboard"), bytes);

  // Seven stored remote messages (tone 60 any channel, controller 64, program 5 on channel 9,
  // the rest off), then the same keyboard.
  QByteArray remote;
  // Seven words of four bytes, each low byte first: 28 bytes.
  for (uint32_t word : {0x3C0030u, 0x3C0030u, 0x3E0023u, 0x0u, 0x401030u, 0x052029u, 0x0u})
    for (int i = 0; i < 4; ++i)
      remote.append(char((word >> (8 * i)) & 0xFF));
  // 28 + 2 = 30, a multiple of three.
  remote.append(2, char(0));  // the keyboard's messages start on a whole message
  Seed("fuzz_midiin", QStringLiteral("remote"), remote + bytes);
}

// ---- MIDI keyboard into the answer (input area): mode byte, then messages ----
void InstMidiInputSeeds()
{
  // Note-ons for 60, 64 and 67, then a note-off for 64, a velocity-0 note-on for 67, the sustain
  // controller at 127, a note-off for 60, and a last note 72 with a velocity-0 note-off.
  QByteArray played;
  auto add = [&](tMidiData aMessage) {
    for (int i = 0; i < 3; ++i)
      played.append(char((aMessage >> (8 * i)) & 0xFF));
  };
  using enum tMidiDataType;
  for (int note : {60, 64, 67})
    add(tMidiDataHelper::Init(mtNoteOn, 0, uint32_t(note), 100));
  add(tMidiDataHelper::Init(mtNoteOff, 0, 64, 64));
  add(tMidiDataHelper::Init(mtNoteOn, 0, 67, 0));
  add(tMidiDataHelper::Init(mtControlChange, 0, 64, 127));
  add(tMidiDataHelper::Init(mtNoteOff, 0, 60, 64));
  add(tMidiDataHelper::Init(mtNoteOn, 0, 72, 90));
  add(tMidiDataHelper::Init(mtNoteOff, 0, 72, 0));
  // Melody and chord-scale with one-note input, chord-scale with MIDI notes, chords, rhythm.
  const std::pair<char, const char*> modes[] = {{char(0x08 | 1), "melody"},
                                                {char(0x08 | 2), "chordscale"},
                                                {char(2), "chordscale_notes"},
                                                {char(3), "chords"},
                                                {char(4), "rhythm"}};
  // The same played bytes go after each of the five mode bytes.
  for (const auto& [mode, name] : modes)
    Seed("fuzz_instmidiinput", QString::fromLatin1(name), QByteArray(1, mode) + played);
}

// ---- MusicXML import (hand-written documents; the program has no MusicXML writer) ----

void MusicXmlSeeds()
{
  // A two-part score that touches titles, creators, key, time and clef changes, dynamics and
  // tempo, ties, chords, a grace note, harmonies with bass and degree, wedges, dashes,
  // backup/forward, a tuplet, a dot, a repeat barline, a transposing part and a whole-bar rest.
  const QByteArray rich =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise version=\"3.1\">"
      "<work><work-title>Seed</work-title><work-number>1</work-number></work><movement-title>One</movement-title>"
      "<identification><creator type=\"composer\">Someone</creator></identification>"
      "<part-list><score-part id=\"P1\"><part-name>Melody</part-name></score-part>"
      "<score-part id=\"P2\"><part-name>Bass</part-name></score-part></part-list>"
      "<part id=\"P1\"><measure "
      "number=\"0\"><attributes><divisions>2</divisions><key><fifths>-1</fifths><mode>minor</mode>"
      "</key><time><beats>3</beats><beat-type>4</beat-type></time><clef><sign>G</sign><line>2</line></clef></"
      "attributes>"
      "<direction placement=\"below\"><direction-type><dynamics><mf/></dynamics></direction-type>"
      "<sound tempo=\"96.5\" dynamics=\"80\"/></direction>"
      "<note dynamics=\"70\"><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration><type>quarter</type>"
      "<tie type=\"start\"/><stem>up</stem></note></measure>"
      "<measure number=\"1\"><harmony><root><root-step>D</root-step></root><kind>minor</kind></harmony>"
      "<note><pitch><step>A</step><octave>4</octave></pitch><duration>2</duration><type>quarter</type><tie "
      "type=\"stop\"/></note>"
      "<direction><direction-type><wedge type=\"crescendo\" number=\"1\"/></direction-type></direction>"
      "<note><pitch><step>B</step><alter>-1</alter><octave>4</octave></pitch><duration>1</duration><type>eighth</"
      "type></note>"
      "<note><chord/><pitch><step>D</step><octave>5</octave></pitch><duration>1</duration><type>eighth</type></note>"
      "<note><grace/><pitch><step>C</step><octave>5</octave></pitch><type>16th</type></note>"
      "<note><pitch><step>C</step><octave>5</octave></pitch><duration>1</duration><type>eighth</type></note>"
      "<harmony><root><root-step>G</root-step></root><kind>dominant</kind><bass><bass-step>B</bass-step></bass>"
      "<degree><degree-value>4</degree-value><degree-alter>0</degree-alter><degree-type>add</degree-type></degree>"
      "<offset>-1</offset></harmony>"
      "<direction><direction-type><wedge type=\"stop\" number=\"1\"/></direction-type></direction>"
      "<backup><duration>2</duration></backup><forward><duration>2</duration></forward>"
      "<note><rest/><duration>2</duration><type>quarter</type></note>"
      "<barline location=\"right\"><bar-style>light-heavy</bar-style><repeat "
      "direction=\"backward\"/></barline></measure>"
      "<measure number=\"2\"><direction><direction-type><words>cresc.</words></direction-type></direction>"
      "<direction><direction-type><dashes type=\"start\" number=\"2\"/></direction-type><per-minute>72</per-minute>"
      "</direction><note><pitch><step>E</step><octave>4</octave></pitch><duration>4</duration>"
      "<time-modification><actual-notes>3</actual-notes><normal-notes>2</normal-notes></time-modification>"
      "<notations><tuplet type=\"start\"/></notations></note>"
      "<note><pitch><step>F</step><octave>4</octave></pitch><duration>2</duration><dot/></note>"
      "<direction><direction-type><dashes type=\"stop\" number=\"2\"/></direction-type></direction>"
      "<attributes><time><beats>6</beats><beat-type>16</beat-type></time></attributes></measure></part>"
      "<part id=\"P2\"><measure number=\"1\"><attributes><staves>2</staves><clef><sign>F</sign><line>4</line></clef>"
      "<transpose><diatonic>0</diatonic><chromatic>-12</chromatic></transpose></attributes>"
      "<note><rest measure=\"yes\"/><duration>6</duration></note></measure></part></score-partwise>";
  // A container document that names score.xml as its root file.
  const QByteArray container = "<?xml version=\"1.0\"?><container><rootfiles><rootfile full-path=\"score.xml\" "
                               "media-type=\"application/vnd.recordare.musicxml+xml\"/></rootfiles></container>";
  // The score under selectors 0 and 2, and the container document under selector 3.
  Seed("fuzz_musicxml", QStringLiteral("plain"), QByteArray(1, '\0') + rich);
  Seed("fuzz_musicxml", QStringLiteral("archived"), QByteArray(1, '\2') + rich);
  Seed("fuzz_musicxml", QStringLiteral("container"), QByteArray(1, '\3') + container);
}

}  // namespace

// ---- Users: settings file, common data, client settings, preference texts ----
namespace {

void UserSettingsSeeds()
{
  // Two records written by tFileSettingsV6: a default one and one with user 3 and a correct sound.
  tFileSettingsV6 one;
  tFileSettingsV6 three;
  three.SetUserID(3);
  three.Wave.SetCorrectSound(QStringLiteral("Correct.wav"));
  // Mode 0, then the id bytes 07 00 00, read low byte first, giving user 7. No record is written
  // with that ID.
  Seed("fuzz_usersettings", QStringLiteral("settings_two"),
       QByteArray("\0\x07\0\0", 4) + one.ToBytes() + three.ToBytes());
  // ID 3, and the second record cut to 100 bytes. The file is not a whole number of records, and
  // the harness rounds its size down to whole records.
  Seed("fuzz_usersettings", QStringLiteral("settings_tail"),
       QByteArray("\0\x03\0\0", 4) + one.ToBytes() + three.ToBytes().left(100));
  tFileCommonV7 common;
  // With 12 the harness takes ID 12 and then expects 13 both in memory and after reloading.
  common.NextUserID = 12;
  Seed("fuzz_usersettings", QStringLiteral("common"), QByteArray(1, '\1') + common.ToBytes());
  tFileCommonV6 older;
  // The older file's next ID, 65541, is above 65535.
  older.SetNextUserID(65541);
  Seed("fuzz_usersettings", QStringLiteral("common_v6"), QByteArray(1, '\2') + older.ToBytes());
  // Mode 3: an INI text with a section name containing an encoded slash. FluidBufferSize 256 meets
  // the harness's -1-or-at-least-128 check.
  Seed("fuzz_usersettings", QStringLiteral("client"),
       QByteArray("\3[7.0]\nCloudAccount=acc\nCloudPassword=kv1:AQJ4eQ==\n[7.0%2FMIDI]\nInputDevice=Keys\n"
                  "SyncrodelayPitch=80\nFluidBufferSize=256\n"));
  tUserPreferences prefs;
  prefs.SetStaffZoom(tStaffZoomIndex::zixMultiTwoSingleLineMelody, 140);
  prefs.SetResultColumnWidths({100, 80, 60});
  // One seed per preference from ordinal 1 up, with byte 1 holding the ordinal. The harness takes
  // it modulo the count, so each byte picks its own preference.
  for (int p = 1; p < EnumCount<tXMLpreference>(); ++p)
    Seed("fuzz_usersettings", QStringLiteral("pref%1").arg(p),
         QByteArray(1, '\4') + QByteArray(1, char(p)) + prefs.GetXMLpref(EnumFromOrd<tXMLpreference>(p)).toUtf8());
  // Preference 2 with quoted fields, doubled quotes, runs of empty fields, an extra field and an
  // unclosed quote.
  Seed("fuzz_usersettings", QStringLiteral("pref_quoted"),
       QByteArray(1, '\4') + QByteArray(1, char(2)) +
           QByteArray("Pi; \"staff,piano\" ;\"\"x\"\";;;;;;;;;;;extra;\"open"));
}

}  // namespace
// ---- Result records and result files (fuzz_results) ----

std::unique_ptr<tResultInfo> SeedResult(double aDate, bool aCustomized, tExerciseID aExercise)
{
  // A result with a course or customized origin, user 1, the given date, score 72.5 and 2 of 10
  // questions answered. It has two question items (the second with an ID from its text hash) and
  // two answer items.
  auto r = std::make_unique<tResultInfo>();
  tExerciseType type;
  type.SetFromExerciseID(aExercise, tExSourceMaterial::esmNotSet);
  r->SetExerciseType(type);
  if (aCustomized)
    r->InitCustomizedResult(QStringLiteral("Preset"));
  else
    r->InitCourseResult(0x1122334455667788ull, 1, 2, 3, QStringLiteral("Course"), QStringLiteral("Module"),
                        QStringLiteral("Lesson"));
  r->SetUserID(1);
  r->SetDateTime(aDate);
  r->SetScore(72.5f);
  r->SetQuestionsInLesson(10);
  r->SetQuestionsAnswered(2);
  r->SetOption(tResultOption::roDoUpload, true);
  r->SetQuestionItemCount(2);
  r->SetQuestionItem(0, {4, 1, 2, {}});
  tQuestionItemRec custom{0, 1, 1, QStringLiteral("Custom chord")};
  custom.SetIDfromStringHash();
  r->SetQuestionItem(1, custom);
  r->SetOption(tResultOption::roHasVoiceLists, true);
  r->SetAnswerItemCount(2);
  tAnswerItemRec a;
  a.fScore = 5000;
  a.InputMethods = {tAnswerInputMethod::aipPiano};
  a.UpperInstrument = tResultInstruments::rinPiano;
  a.Tempo = 90;
  a.QuestionOptions = {1, 2, 3};
  a.QuestionID = 4;
  a.AnswerID = 5;
  a.VoiceListStream = QByteArray("voices", 6);
  r->SetAnswerItem(0, a);
  // The same answer item is stored twice. The second copy loses its voice-list bytes, so the
  // records differ only there.
  a.VoiceListStream.clear();
  r->SetAnswerItem(1, a);
  return r;
}

// The mode byte goes in front of each result form, and the stream, file and version variants use
// distinct values.
void ResultSeeds()
{
  auto mode = [](uint8_t aMode, const QByteArray& aBytes) { return QByteArray(1, char(aMode)) + aBytes; };
  QByteArray bytes;
  SeedResult(45000.5, false, tExerciseID::excChordId)->WriteToBytes(bytes, tResultDataVersion::rdv20);
  // The same bytes go under mode 0x80 and mode 0x00.
  Seed("fuzz_results", "v8_zipped", mode(0x80, bytes));
  Seed("fuzz_results", "v8_zipped_raw", mode(0x00, bytes));
  const QByteArray plain = Written([](QIODevice& s) {
    SeedResult(45001.5, true, tExerciseID::excMelodyDict)->WriteToStream(s, tResultDataVersion::rdv20, false);
  });
  Seed("fuzz_results", "v8_plain", mode(0x80, plain));
  SeedResult(45000.5, false, tExerciseID::excChordId)->WriteToBytes(bytes, tResultDataVersion::rdv10);
  Seed("fuzz_results", "v6", mode(0x81, bytes));
  // Three results with dates out of order (45000.5, 45100.5, 44000.5) in a memory list. The list
  // is saved in both data versions under modes 0x82 and 0x83.
  for (tResultDataVersion version : {tResultDataVersion::rdv10, tResultDataVersion::rdv20}) {
    tResultMemoryList list(true);
    list.Add(SeedResult(45000.5, false, tExerciseID::excChordId).release());
    list.Add(SeedResult(45100.5, true, tExerciseID::excScaleId).release());
    list.Add(SeedResult(44000.5, false, tExerciseID::excIntvalComp).release());
    const QByteArray file = Written([&](QIODevice& s) { list.SaveToStream(s, version); });
    Seed("fuzz_results", version == tResultDataVersion::rdv10 ? "file_v6" : "file_v8",
         mode(version == tResultDataVersion::rdv10 ? 0x82 : 0x83, file));
  }
}

// ---- users: assignments, classes, user XML --------------------------------------------------
void UserCourseSeeds()
{
  // Mode 0: an answer list with two assignments, one for a class and one for a user.
  auto mode = [](uint8_t aMode, const QByteArray& aBytes) { return QByteArray(1, char(aMode)) + aBytes; };
  const QByteArray list = "<answer><assignments>"
                          "<assignment id=\"20\"><classid>4</classid><assignedtime>2026-02-03T04:05:06Z</assignedtime>"
                          "<assignedby>t</assignedby><workbookid>77</workbookid></assignment>"
                          "<assignment id=\"21\"><username>ann</username><deadline>2026-03-01T00:00:00Z</deadline>"
                          "</assignment></assignments></answer>";
  Seed("fuzz_assignments", "answer_list", mode(0, list));
  // Mode 1 gets a single assignment.
  Seed("fuzz_assignments", "answer_single", mode(1, "<a><assignment id=\"5\"><classid>2</classid></assignment></a>"));
  // The cache has an ID with a dot and a negative extended ID. It is seeded plain under mode 3 and
  // sealed with FuzzEncrypted under mode 2.
  const QByteArray cache = "<assignmentscache apiversion=\"1.2\"><assignments>"
                           "<assignment id=\"1.1\" idextended=\"-989238255\"><classid>12</classid></assignment>"
                           "<assignment id=\"30\"><classid>7</classid></assignment></assignments></assignmentscache>";
  Seed("fuzz_assignments", "cache_plain", mode(3, cache));
  Seed("fuzz_assignments", "cache_sealed", mode(2, FuzzEncrypted(cache)));
  // Mode 4: an assignment followed by its state.
  Seed("fuzz_assignments", "states",
       mode(4, "<u><assignment id=\"30\"><classid>7</classid></assignment>"
               "<assignmentstate id=\"30\"><selectedlesson>2.0</selectedlesson><selectedingroup/>"
               "</assignmentstate></u>"));

  // Three class records with IDs 5, 0 and 9, back to back.
  QByteArray classes;
  for (int id : {5, 0, 9}) {
    tClassInfo info(id, QStringLiteral("Class %1").arg(id), QStringLiteral("school"));
    classes += info.AsFileV6().ToBytes();
  }
  Seed("fuzz_classes", "file", mode(0, classes));
  // Mode 1 adds 40 bytes that are not a whole record.
  Seed("fuzz_classes", "file_all_tail", mode(1, classes + QByteArray(40, 'x')));
  // Enrolled classes 4, 7 and 9, as a stream under mode 2.
  tEnrolledClasses enrolled;
  for (int id : {4, 7, 9})
    enrolled.Enroll(id);
  Seed("fuzz_classes", "enrolled", mode(2, Written([&](QIODevice& s) { enrolled.SaveToStream(s); })));

  // A local user with a name, a password, one enrolled class and a visible-courses text. It is
  // written in local and cloud form.
  tUserInfo user;
  user.SetLocalUsername(QStringLiteral("ann"));
  user.SetFirstLastName(QStringLiteral("Ann Lee"));
  user.SetPassword(QStringLiteral("pw"));
  user.Classes().Enroll(4);
  user.CourseMode().SetVisibleCoursesXML(QStringLiteral("Custom=0;X=1"));
  for (const tXMLMode xmlMode : {tXMLMode::xmlLocal, tXMLMode::xmlCloud}) {
    const QByteArray xml = Written([&](QIODevice& s) {
      user.SaveToXMLStream(tCloudApiVersion::cavApi12, tUserXMLSections::All(), false, xmlMode, s, false);
    });
    // Two preference lines go in before the closing userData tag: one with an unknown name, one
    // known. If the tag were absent, the text would stay as written.
    const QByteArray withPrefs = QByteArray(xml).replace(
        "</userData>", "<pref name=\"futureThing\">42</pref><pref name=\"voiceRange\">Bass</pref></userData>");
    if (xmlMode == tXMLMode::xmlLocal) {
      Seed("fuzz_userxml", "local", mode(0, withPrefs));
      // Mode 4 sets bit 2, so the harness puts the same document into the encrypted container
      // first.
      Seed("fuzz_userxml", "local_sealed", mode(4, withPrefs));
      // A hand-written user document with class data and a teacher preference.
      Seed("fuzz_userxml", "local_v11",
           mode(0, "<user><username>a</username><classData><class id=\"4\"><courseState>ex0=1/2</courseState>"
                   "<path>k.tut</path></class></classData><teacherData><pref name=\"courseTeacherQueue\">t.tut"
                   "</pref></teacherData></user>"));
    } else {
      // Mode 1. The cloud document is wrapped in an answer element, as the harness does with its
      // own root when it reads the cloud form again.
      Seed("fuzz_userxml", "cloud", mode(1, "<answer>" + withPrefs + "</answer>"));
    }
  }
}
// ---------------------------------------------------------------------------------------------
// ---- users: user index, user files, backup archive
void UserIndexSeeds()
{
  // The list is built with empty paths, because only WriteIndexUser is used, to wrap one index
  // stream into a block.
  auto mode = [](uint8_t aMode, const QByteArray& aBytes) { return QByteArray(1, char(aMode)) + aBytes; };
  tUserFileListV61 list(nullptr, QString(), QString(), QString());
  QByteArray index;
  auto entry = [&](tUserInfo& aUser) {
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    aUser.SaveToIndexStream(stream);
    QBuffer block;
    block.open(QIODevice::WriteOnly);
    list.WriteIndexUser(block, stream.data(), false);
    return block.data();
  };
  // User 7 is local "anna", and user 9 is "ben" in cloud account "school". These are two of the
  // names fuzz_userindex looks up.
  tUserInfo anna(7);
  anna.SetLocalUsername(QStringLiteral("anna"));
  anna.SetFirstLastName(QStringLiteral("Anna Lee"));
  anna.Classes().Enroll(3);
  tUserInfo ben(9);
  ben.SetCloudAccountname(QStringLiteral("school"));
  ben.SetCloudUsername(QStringLiteral("ben"));
  ben.SetOption(tUserOption::uoIsCloudUser, true);
  ben.SetFirstLastName(QStringLiteral("Ben Ode"));
  index = entry(anna) + entry(ben);
  // Mode 0 leaves the mirror empty; mode 2 gives the mirror the same bytes.
  Seed("fuzz_userindex", "index", mode(0, index));
  Seed("fuzz_userindex", "index_mirror", mode(2, index));
  // The lowest bit of byte 30 is flipped while the mode is still 2, so the index file and its
  // mirror get the same damaged bytes.
  QByteArray damaged = index;
  damaged[30] = char(damaged[30] ^ 1);
  Seed("fuzz_userindex", "index_damaged", mode(2, damaged));
  // The user is marked fully loaded before the user file is written.
  anna.SetFullyLoaded(true);
  const QByteArray xml = Written([&](QIODevice& s) {
    anna.SaveToXMLStream(tCloudApiVersion::cavApi12, tUserXMLSections::All(), false, tXMLMode::xmlLocal, s, false);
  });
  // Mode 5 sets bits 0 and 2: a user file that the harness puts into the encrypted container. Mode
  // 1 is the same document plain.
  Seed("fuzz_userindex", "userfile_sealed", mode(5, xml));
  Seed("fuzz_userindex", "userfile_plain", mode(1, xml));

  // The document is written again with the last argument true. It goes with an empty result list
  // into two backup archives, without and with the second result part.
  const QByteArray sealed = Written([&](QIODevice& s) {
    anna.SaveToXMLStream(tCloudApiVersion::cavApi12, tUserXMLSections::All(), false, tXMLMode::xmlLocal, s, true);
  });
  tResultMemoryList results(true);
  const QByteArray v7 = Written([&](QIODevice& s) { results.SaveToStream(s, tResultDataVersion::rdv10); });
  Seed("fuzz_userbackup", "backup", WriteBackupArchive(sealed, v7, nullptr));
  Seed("fuzz_userbackup", "backup_v8", WriteBackupArchive(sealed, v7, &v7));

  // A page of a user list with a count, a cursor and two users, one marked inactive.
  Seed("fuzz_usercache", "page",
       "<answer><userCount>2</userCount><cursor>c2</cursor><user><username>Anna</username><firstname>Anna"
       "</firstname><access>1</access><classes><class>4</class></classes></user><user><username>ben</username>"
       "<state timestamp=\"5\">inactive</state></user></answer>");
}
// ----

// ---- courses: configuration, containers, course texts ---------------------------------------
namespace {

// The container type is put into the configuration text unchanged. Only "Components" and
// "FullCourses" are used.
QByteArray CourseConfigSeedXml(const char* aContainerType)
{
  return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<courseconfig version=\"1.0\">\n"
                    "  <coursecontainer version=\"1.0\"/>\n  <course type=\"install\">\n    <configs>\n"
                    "      <config name=\"Valid\">true</config>\n"
                    "      <config name=\"CourseVersion\">1.0.0</config>\n"
                    "      <config name=\"CourseIndexId\">Standard</config>\n"
                    "      <config name=\"CourseIdStr\">theory</config>\n"
                    "      <config name=\"CourseCategory\">StandardCourse</config>\n"
                    "      <config name=\"CourseContainerType\">") +
         aContainerType +
         "</config>\n"
         "      <config name=\"CoursePrefix\">Theory</config>\n"
         "      <config name=\"XmlId\">theory</config>\n"
         "      <config name=\"XmlCourseId\">Theory</config>\n"
         "      <config name=\"XmlCourseIdMigrateFrom\">Basics</config>\n"
         "      <config name=\"DefaultVisibility\">Always</config>\n"
         "      <config name=\"CourseLanguages\">English_US;Deutsch</config>\n"
         "    </configs>\n    <assets>\n      <asset name=\"icon\">images/icon.png</asset>\n"
         "      <asset name=\"back\">images/back.png</asset>\n    </assets>\n  </course>\n</courseconfig>\n";
}

// The course text is exported by its own writer and joined with CRLF. One description and one
// lesson text contain a CRLF of their own, and one group has no lessons.
QByteArray CourseTextSeed()
{
  tCourseText text;
  text.CourseTitle = QStringLiteral("Theory");
  text.CourseDescription = QStringLiteral("Intervals first,\r\nthen chords.");
  text.ChordNameLists[tToneDefinitionType::tdtChord] = QStringLiteral("\"Maj7\", \"m7\"");
  text.Activities[tExerciseID::excNone].Groups = {{QStringLiteral("Mixed"), {{QStringLiteral("All"), QString()}}}};
  text.Activities[tExerciseID::excIntvalId].Groups = {
      {QStringLiteral("Steps"), {{QStringLiteral("Seconds"), QStringLiteral("Listen.\r\nSing.")}}},
      {QStringLiteral("Leaps"), {}}};
  QStringList lines;
  text.ExportToStringList(lines);
  return lines.join(QStringLiteral("\r\n")).toUtf8();
}

// A ZIP archive of the entries, written through a file in the fuzzing folder.
QByteArray ZipSeed(const std::vector<std::pair<const char*, QByteArray>>& aEntries)
{
  // libzip writes to a path, so the archive goes through "seed.zip" in the fuzzing folder.
  // ZIP_TRUNCATE replaces an older copy.
  const QString path = FuzzFolder() + QStringLiteral("seed.zip");
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive)
    return {};
  for (const auto& [name, bytes] : aEntries) {
    // With a last argument of 0, the source does not own the bytes. They stay in the caller's
    // vector until zip_close has written them.
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    // A source that was not added is freed here and the archive is discarded. Any failure returns
    // an empty array, which becomes an empty seed.
    if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source)
        zip_source_free(source);
      zip_discard(archive);
      return {};
    }
  }
  if (zip_close(archive) != 0)
    return {};
  QFile file(path);
  const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  file.close();
  // The temporary file is removed after reading, whether or not the read worked.
  QFile::remove(path);
  return bytes;
}

}  // namespace

void CourseSeeds()
{
  // The same configuration under selectors 0, 1 and 2.
  const QByteArray config = CourseConfigSeedXml("Components");
  Seed("fuzz_courseconfig", "plain", QByteArray(1, '\0') + config);
  Seed("fuzz_courseconfig", "component", QByteArray(1, '\1') + config);
  Seed("fuzz_courseconfig", "install", QByteArray(1, '\2') + config);

  const QByteArray text = CourseTextSeed();
  Seed("fuzz_coursetext", "written", text);
  // A hand-written text with markers out of order, a marker cut off inside a line and a jump in
  // numbering.
  Seed("fuzz_coursetext", "out_of_sequence",
       "[****] T\r\n**********\r\nd\r\n**********\r\n[+3+] \"a\", \"b\"\r\n[*2*]\r\n**********\r\n[<<<1>>>] m\r\n"
       "[-1.1-] a\r\ntext [- cut\r\n[-7.2-] b\r\n[<<<3>>>] n\r\n");
  // A small course-shaped text with a comment line, an inline comment and an empty line.
  Seed("fuzz_coursetext", "course_shape",
       "<!-- level 2 -->\r\n[****] Small\r\n**********\r\nAbout\r\n**********\r\n[*0*]\r\n**********\r\n"
       "[<<<1>>>] One\r\n[-1.1-] A\r\ntext <!-- x --> more\r\n\r\n[<<<2>>>] Two\r\n[-2.1-] B\r\n[-2.2-] C\r\n");

  // A 2×2 blue PNG, stored as the picture entry.
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::blue);
  const QByteArray png = Written([&](QIODevice& s) { image.save(&s, "PNG"); });
  // The configuration entry is encrypted, and the other entries are short texts.
  Seed("fuzz_coursecontainer", "components",
       ZipSeed({{"Course.config", FuzzEncrypted(config)},
                {"Course.tut", "course stream"},
                {"English_US.language", text},
                {"Course.assets", "asset records"},
                {"images/icon.png", png}}));
  // Plain configuration with the FullCourses type and one course entry named for a language. The
  // last archive has no configuration at all.
  Seed("fuzz_coursecontainer", "full_courses",
       ZipSeed({{"Course.config", CourseConfigSeedXml("FullCourses")}, {"Course_English_US.tut", "english course"}}));
  Seed("fuzz_coursecontainer", "no_config", ZipSeed({{"Course.tut", "course"}, {"English_US.language", text}}));
}
// ----
// ---------------------------------------------------------------------------------------------
void ReportTemplateSeeds()
{
  // The shipped template goes in when it can be opened.
  QFile shipped(QStringLiteral(KV_SOURCE_DIR "/resources/ReportTemplates/Default.html"));
  if (shipped.open(QIODevice::ReadOnly))
    Seed("fuzz_reporttemplate", QStringLiteral("shipped"), shipped.readAll());
  // A placeholder in two casings and an unknown one, with mixed line endings.
  Seed("fuzz_reporttemplate", QStringLiteral("small"),
       QByteArray("<!--TEMPLATE_SECTION_BEGIN ReportHeader-->\r\n<h1>[[ReportTitle]] [[reporttitle]]</h1>[[Nope]]\r\n"
                  "<!--TEMPLATE_SECTION_END-->\n<!--TEMPLATE_SECTION_BEGIN AllResultsBody-->\n<td>[[ResultScore]]</td>"
                  "\n<!--TEMPLATE_SECTION_END-->\n"));
  // Closing brackets before the first placeholder and an opening pair with no end.
  Seed("fuzz_reporttemplate", QStringLiteral("unpaired"),
       QByteArray("<!--TEMPLATE_SECTION_BEGIN ReportFooter-->\n]] [[UserCount]] [[\n<!--TEMPLATE_SECTION_END-->\n"));
}

// Lesson plan templates: the shipped one, a small one with every section, one lacking sections.
void LessonPlanTemplateSeeds()
{
  // The small template has all seven sections, each using four placeholders, one of them in lower
  // case.
  QFile shipped(QStringLiteral(KV_SOURCE_DIR "/resources/ReportTemplates/WorkbookLessonPlan.html"));
  if (shipped.open(QIODevice::ReadOnly))
    Seed("fuzz_htmltemplate", QStringLiteral("shipped"), shipped.readAll());
  QByteArray small;
  for (const char* section : {"DocHeader", "ActivityBegin", "ModuleBegin", "Lesson", "ModuleEnd", "ActivityEnd",
                              "DocFooter"})
    small += QByteArray("<!--TEMPLATE_SECTION_BEGIN ") + section + "-->\r\n<p>[[DocTitle]][[ActivityTitle]]" +
             "[[moduletitle]][[LessonTitle]]</p>\r\n<!--TEMPLATE_SECTION_END-->\r\n";
  Seed("fuzz_htmltemplate", QStringLiteral("small"), small);
  // The second section has no end marker, and one placeholder is left open.
  Seed("fuzz_htmltemplate", QStringLiteral("lacking"),
       QByteArray("<!--TEMPLATE_SECTION_BEGIN DocHeader-->\n[[DocTitle]] [[\n<!--TEMPLATE_SECTION_END-->\n"
                  "<!--TEMPLATE_SECTION_BEGIN Lesson-->[[LessonTitle]]"));
}

// Asset records by the container's own writer: plain, zipped, empty and string-made assets.
void AssetSeeds()
{
  // Four assets: PNG bytes, a zipped XML, an empty SVG for another platform, and an asset made
  // from a string.
  tAssetContainer container;
  container.Add(std::make_unique<tAssetData>("AID_A", tAssetDataType::atPNG, tAssetFlagSet{tAssetFlag::afWin},
                                             QByteArray("\x89PNG\r\n\x1a\n", 8)));
  container.Add(std::make_unique<tAssetData>("AID_Zipped", tAssetDataType::atXML,
                                             tAssetFlagSet{tAssetFlag::afWin, tAssetFlag::afZip},
                                             QByteArray("<presets><preset/></presets>")));
  container.Add(
      std::make_unique<tAssetData>("AID_Empty", tAssetDataType::atSVG, tAssetFlagSet{tAssetFlag::afMac}, QByteArray()));
  container.Add(std::make_unique<tAssetData>("AID_Text", tAssetFlagSet{tAssetFlag::afWin, tAssetFlag::afGeneric},
                                             QStringLiteral("A text asset")));
  const QByteArray records = Written([&](QIODevice& s) { container.SaveToStream(s); });
  // The same records under selector 0 and selector 1.
  Seed("fuzz_assets", QStringLiteral("records"), QByteArray(1, '\0') + records);
  Seed("fuzz_assets", QStringLiteral("records_bounded"), QByteArray(1, '\1') + records);
}

// ---- online: answers of the online service, as the service writes them ----------------------
void CloudResponseSeeds()
{
  // The command byte goes in front of each answer body.
  const auto seed = [](const char* aName, int aCommand, const QByteArray& aBody) {
    Seed("fuzz_cloudresponse", QString::fromLatin1(aName), QByteArray(1, char(aCommand)) + aBody);
  };
  // Each successful answer starts with this XML declaration and response tag, followed by the body
  // and the closing tag.
  const QByteArray ok = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<response status=\"ok\" datetime=\"1700000000\" "
                        "apiversion=\"1.2\">";
  const QByteArray end = "</response>";
  seed("login", 27, ok + "<user><username>ann</username><firstname>Ann</firstname></user>" + end);
  seed("accountinfo", 1, ok + "<accountinfo><title>School</title></accountinfo>" + end);
  seed("listusers", 6, ok + "<user><username>a</username></user><userCount>3</userCount><cursor>2</cursor>" + end);
  seed("getresults", 8, ok + "<results><username>ann</username><result version=\"1.0\"><localtime>5</localtime>"
                             "<data>YWJj</data></result><result version=\"2.0\"><localtime>6</localtime><data>YQ==</data>"
                             "<state>inactive</state></result><result version=\"9.0\"/></results>" + end);
  // The course ID is the lowest 64-bit integer.
  seed("gettutor", 11, ok + "<tutor version=\"1.0\"><title>T</title><filename>f.tut</filename><author>A</author>"
                            "<version>1</version><id>-9223372036854775808</id><data>eHk=</data></tutor>" + end);
  seed("listclasses", 14, ok + "<class><id>3</id><title>One</title><courseTeacherQueue>q</courseTeacherQueue></class>" + end);
  seed("listassets", 18, ok + "<asset><id>i</id><type>pic</type><scope classid=\"4\">CLASS</scope><version>2</version>"
                              "<name>n</name><data>YQ==</data></asset><assets type=\"pic\"><assetgroup scope=\"CLASS\">"
                              "<id classid=\"7\" v=\"3\">a</id></assetgroup></assets>" + end);
  seed("listassignments", 23, ok + "<assignments><assignment id=\"5\"><classid>3</classid></assignment></assignments>" + end);
  // Error answers for two commands, one of them with an older API version and no body.
  seed("error", 8, "<response status=\"error\" code=\"300\" message=\"gone\"><additional>bob</additional></response>");
  seed("error502", 14, "<response status=\"error\" code=\"502\" apiversion=\"1.1\" message=\"old\"/>");
}

void OnlineTextSeeds()
{
  const auto seed = [](const char* aName, int aReader, const QByteArray& aBody) {
    Seed("fuzz_onlinetext", QString::fromLatin1(aName), QByteArray(1, char(aReader)) + aBody);
  };
  // A header line and rows with empty, odd and prefixed fields, ending with a row that has a bad
  // name and an unknown prefix.
  seed("downloadlist", 0,
       "id;size;hash;version;dlstate;url;comment\r\nplay_sf_complete;1048576;0A1B2C3D;;;$DC$play/sf.zip;bank\r\n"
       "x;5;ff;3; I ;https://h/x.bin\r\nnohash;10;;;;$DC$a\r\n$bad;1;1;1;N;$XX$y\r\n");
  seed("liveinfo", 1,
       "7;\r\nSW;7.0.0;;!DK;;01012026;31122026;#<p>News</p>\r\nSWO;;;;;;;#note\r\nD#short\r\nW;;;;;1012026;;#x\r\n");
  // A byte-order mark and blank lines around one bracketed ID.
  seed("clientid", 2, "\xEF\xBB\xBF\r\n\r\n{0B1C2D3E-0000-4000-8000-000000000001}\r\n\r\n");
  seed("buildline", 3, " 120 \r\nsecond\r\n");
  // The same reader 4 gets a list of names with parent, absolute and backslash paths, and two
  // stored archives. The second archive holds a single parent-path entry.
  seed("archivenames", 4, "sub/play_FluidR3 GM Korvane.sf2\n../x.sf2\n/abs.sf2\nsub\\x\n");
  seed("archive", 4, StoredZip({{"sub/", {}}, {"sub/play_FluidR3 GM Korvane.sf2", "bank"}, {"play_Fluid12.sf2", "p"}}));
  seed("archiveescape", 4, StoredZip({{"../x.sf2", "evil"}}));
}

// ---- online: the course caches' CSV files, as the lists write them ---------------------------
void CourseCacheSeeds()
{
  // The writer needs an account; the one in force (a harness's) is put back afterwards.
  const QString account = gPath.CloudAccountName();
  const tCloudApiVersion version = gPath.CloudApiVersion();
  gPath.SetCloudAccountLoggedIn(true, QStringLiteral("seeds"), tCloudApiVersion::cavApi12);
  tCloudCoursesCacheOnline list;
  list.AddCourse(QStringLiteral("a.tut"), QStringLiteral("Intervals"), QStringLiteral("Ann"), 7, 2);
  // A file name with a comma, a title with quotes and a CRLF, an author with a lone LF, the top
  // bit of a 64-bit field set, and -1.
  list.AddCourse(QStringLiteral("Scales, major.tut"), QStringLiteral("Scales \"major\"\r\nand minor"),
                 QStringLiteral("line\nbreak"), uint64_t(1) << 63, -1);
  list.AddCourse(QStringLiteral("b.tut"), QString(), QStringLiteral("cr\ronly"), 9, 1);
  // When saving fails, no cache seeds are written, but the login is still put back.
  if (list.SaveToCache()) {
    QFile file(list.CacheFilePath());
    if (file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      Seed("fuzz_coursecache", QStringLiteral("online"), QByteArray(1, '\0') + bytes);
      Seed("fuzz_coursecache", QStringLiteral("local"), QByteArray(1, '\1') + bytes);
      // A file name that begins with a byte-order mark of its own.
      Seed("fuzz_coursecache", QStringLiteral("second_mark"), QByteArray(1, '\0') + "\xEF\xBB\xBF" + bytes);
    }
  }
  // With no account saved, the writer's login is undone by logging out; otherwise the saved
  // account is logged in again.
  if (account.isEmpty())
    gPath.SetCloudAccountLoggedIn(false, {}, version);
  else
    gPath.SetCloudAccountLoggedIn(true, account, version);
}

// ---- online: course-file answers of the online service ------------------------------------
void TutorAnswerSeeds()
{
  const QByteArray ok = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<response status=\"ok\" datetime=\"1700000000\" "
                        "apiversion=\"1.2\">";
  const QByteArray tutor = "<tutor version=\"1.0\"><title>T</title><filename>%1</filename><author>A</author>"
                           "<version>1</version><id>7</id><data>eHk=</data></tutor>";
  // Every "%1" in the course template becomes the given file name.
  const auto named = [&](const char* aName) { return QByteArray(tutor).replace("%1", aName); };
  Seed("fuzz_tutoranswer", QStringLiteral("one"), ok + named("scales.tut") + "</response>");
  // Names with a parent path, another extension, ".." alone and an upper-case extension, in one
  // answer.
  Seed("fuzz_tutoranswer", QStringLiteral("names"),
       ok + named("../up.tut") + named("Class.da6") + named("..") + named("Big.TUT") + "</response>");
  // Not-found errors naming a plain file and a parent path.
  Seed("fuzz_tutoranswer", QStringLiteral("gone"),
       "<response status=\"error\" code=\"400\" message=\"not found\"><additional>scales.tut</additional></response>");
  Seed("fuzz_tutoranswer", QStringLiteral("gone_outside"),
       "<response status=\"error\" code=\"400\" message=\"not found\"><additional>../a.tut</additional></response>");
}

// ---- app: the home screen's branding picture, a logo as a user would put it there -------------
void BrandingSeeds()
{
  // A translucent fill with one orange dot per column on the diagonal, y = x*h/w. For 400×216,
  // column 399 gives 215, so y always stays inside the picture.
  const auto picture = [](int aWidth, int aHeight, const char* aFormat) {
    QImage image(aWidth, aHeight, QImage::Format_ARGB32);
    image.fill(QColor(0x20, 0x40, 0x80, 200));
    for (int x = 0; x < aWidth; ++x)
      image.setPixel(x, x * aHeight / aWidth, qRgb(0xF0, 0x90, 0x30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, aFormat);
    return bytes;
  };
  // The same drawing saved as PNG at two sizes, as JPG and as BMP.
  Seed("fuzz_branding", QStringLiteral("logo_400x216.png"), picture(400, 216, "PNG"));
  Seed("fuzz_branding", QStringLiteral("logo_32x8.png"), picture(32, 8, "PNG"));
  Seed("fuzz_branding", QStringLiteral("logo_64x16.jpg"), picture(64, 16, "JPG"));
  Seed("fuzz_branding", QStringLiteral("logo_16x16.bmp"), picture(16, 16, "BMP"));
}

// Needs the corpus folder as its only argument. FuzzInit runs before any seed is made, because
// ZipSeed uses the fuzzing folder. The seed groups then run in a fixed order, and main returns 0
// even when single seeds could not be written.
int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  FuzzInit(&argc, &argv);
  gOut = QString::fromLocal8Bit(argv[1]);
  ContainerSeeds();
  XmlSeeds();
  StreamSeeds();
  LanguageSeeds();
  DeveloperSettingsSeeds();
  ToneLibrarySeeds();
  NoteRecordSeeds();
  ScoreSeeds();
  ScoreRefSeeds();
  ExSetupSeeds();
  ScoreSetupSeeds();
  WavSeeds();
  ScoreChunkSeeds();
  CourseFileSeeds();
  PresetSeeds();
  MidiInSeeds();
  InstMidiInputSeeds();
  MusicXmlSeeds();
  UserSettingsSeeds();
  ResultSeeds();
  UserCourseSeeds();
  ReportTemplateSeeds();
  LessonPlanTemplateSeeds();
  UserIndexSeeds();
  AssetSeeds();
  CourseSeeds();
  CloudResponseSeeds();
  CourseCacheSeeds();
  TutorAnswerSeeds();
  OnlineTextSeeds();
  BrandingSeeds();
  return 0;
}
