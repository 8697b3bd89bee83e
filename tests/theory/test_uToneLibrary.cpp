/*
 * Checks the tone library: the integer id lists and remaps used when merging, and the definition
 * lists for chords, intervals, sung intervals, inversions, scales and progressions. Built-in
 * definitions sit at low ids; custom ones start at 256, and merged ones can start at 40960 and be
 * marked temporary. The tests cover lookups, new and deleted items, naming, base64 presets,
 * merging with id remapping and upgrading old ids. They also cover saving and loading the library
 * file, including how damaged or locked files are kept aside and reported through recorded
 * dialogs.
 */
#include "theory/uToneLibrary.h"

#include "foundation/uSharedFiles.h"
#include "support/kvShortRetryPause.h"
#include "support/kvWarnCatcher.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using enum tToneDefinitionType;
using enum tChordQuality;

namespace {

// Copies the given tones into the fixed `Tones` array in order and sets `TonesCount` to how many
// were given. It has no bound check, so callers pass no more tones than the array holds.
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

// Builds one tone with its accidental and chord quality. The remaining field is always 0 here.
tBasicNote T(int aTone, int aAccidental = 0, tChordQuality aQuality = cqNone)
{
  return tBasicNote{int8_t(aTone), int8_t(aAccidental), 0, aQuality};
}

// Writes the list in the lv71 layout into memory. The bytes include the list's type byte, which
// the loading tests read first.
QByteArray Record(tToneDefinitionList& aList)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  aList.SaveToStream(buffer, tLessonVersion::lv71);
  return bytes;
}

// Each test gets a temporary root with a `Data` folder. `fDialogs` records every dialog the
// library raises, so tests can assert that errors were shown or that none were.
class ToneLibraryFile : public tTempRootTest
{
protected:
  tRecordingDialogs fDialogs;
  void SetUp() override
  {
    tTempRootTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(fRoot->FilePath("Data")));
  }
  QString File() const { return fRoot->FilePath("Data/Chord.da7"); }
};

// The small library whose file is written out by hand below: one custom chord, no custom
// inversion, one progression, one scale and one temporary scale that is never stored.
void FillSmallLibrary(tToneLibrary& aLibrary)
{
  // The chord id passed inside the definition is 0, because `SetCustomChord` stores the definition
  // under its first argument.
  aLibrary.GetToneDefinitionList(tdtChord)->SetCustomChord(256, Definition(0, {T(60), T(63, 1), T(67)}, "m"));
  // Progressions are cleared first, so the file holds only progression 300 and not the 35 built in
  // at construction.
  aLibrary.ChordProgressions()->Clear();
  aLibrary.ChordProgressions()->SetCustomChord(300, Definition(0, {T(67, 0, cq7), T(60, 0, cqMaj)}));
  tToneDefinitionList* scales = aLibrary.GetToneDefinitionList(tdtScale);
  scales->SetCustomChord(40960, Definition(0, {T(60), T(61)}, "temp"));
  // Marked temporary, scale 40960 is left out of the file, leaving only scale 257.
  scales->GetCustomByIndexDynamic(0)->SetIsTemporary(true);
  scales->SetCustomChord(257, Definition(0, {T(60), T(62)}));
}

// The exact bytes `FillSmallLibrary` saves to. The same bytes also serve as a known good file in
// the damaged and locked file tests.
const char* const cSmallLibraryFile =
    "54 4C 37 30  4B 56 54 44  43 00 00 00"                                      // "TL70", "KVTD", body size 67
    "03 01 00  00 01 00 00 03  3C 00 00 00  3F 01 00 00  43 00 00 00  01 00 6D"  // chord 256 "m"
    "04 00 00"                                                                   // no inversions
    "05 01 00  2C 01 00 00 02  43 00 00 07  3C 00 00 01  05 00 56 20 2D 20 49"   // 300 "V - I"
    "06 01 00  01 01 00 00 02  3C 00 00 00  3E 00 00 00  00 00";                 // scale 257

}  // namespace

// ---------------------------------------------------------------------------------------------
// Id lists

TEST(ToneLibraryIds, UniqueListsAndRemaps)
{
  tUniqueIntegerList list;
  // `Add` answers the new item's index and -1 for a value already held, which is then not added
  // again.
  EXPECT_EQ(list.Add(7), 0);
  EXPECT_EQ(list.Add(3), 1);
  EXPECT_EQ(list.Add(7), -1);
  EXPECT_EQ(list.Count(), 2);
  // After sorting, indexes follow value order, so 7 moves to index 1.
  list.Sort();
  EXPECT_EQ(list.Values(), (std::vector<int>{3, 7}));
  EXPECT_EQ(list.IndexOf(7), 1);
  EXPECT_EQ(list.IndexOf(9), -1);
  EXPECT_TRUE(list.Remove(3));
  EXPECT_FALSE(list.Remove(3));
  EXPECT_EQ(list.Values(), (std::vector<int>{7}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);

  tIntegerRemap remap;
  remap.AddMap(5, 256);
  // A second map from the same key does not replace the first: 5 still maps to 256.
  remap.AddMap(5, 300);
  int value = 0;
  EXPECT_TRUE(remap.GetMapNewValue(5, value));
  EXPECT_EQ(value, 256);
  EXPECT_FALSE(remap.GetMapNewValue(6, value));

  tToneLibraryRemap libraryRemap;
  // A library remap reports data once any of its per-type remaps holds an entry.
  EXPECT_FALSE(libraryRemap.ContainsMapData());
  libraryRemap.GetRemap(tdtScale).AddMap(1, 2);
  EXPECT_TRUE(libraryRemap.ContainsMapData());

  tToneLibraryIDs ids;
  // There is no id list for `tdtNone`. `Count` sums the entries of every type, 1 + 2 = 3, and
  // sorting puts scale 1 before 256.
  EXPECT_EQ(ids.GetToneDefList(tdtNone), nullptr);
  ids.GetToneDefList(tdtChord)->Add(300);
  ids.GetToneDefList(tdtScale)->Add(256);
  ids.GetToneDefList(tdtScale)->Add(1);
  ids.Sort();
  EXPECT_EQ(ids.Count(), 3);
  EXPECT_EQ(ids.GetToneDefList(tdtScale)->Items(0), 1);
}

// ---------------------------------------------------------------------------------------------
// Lists

TEST(ToneLibrary, NewLibrary)
{
  tToneLibrary library;
  // A new library has 28 built-in chords and no custom ones.
  EXPECT_EQ(library.Chords()->Count(), 28);
  EXPECT_EQ(library.Chords()->CustomCount(), 0);
  EXPECT_EQ(library.GetToneDefinitionList(tdtInterval)->Count(), 37);
  EXPECT_EQ(library.GetToneDefinitionList(tdtIntervalSing)->Count(), 49);
  EXPECT_EQ(library.ChordInversions()->Count(), 26);
  EXPECT_EQ(library.GetToneDefinitionList(tdtScale)->Count(), 31);
  EXPECT_EQ(library.GetToneDefinitionList(tdtNone), nullptr);
  tChordProgDefinitionList* progressions = library.ChordProgressions();
  // Progressions are the exception: all 35 are custom items with ids 256..290 and none are built
  // in. Creating them does not mark the library changed.
  ASSERT_EQ(progressions->CustomCount(), 35);
  EXPECT_EQ(progressions->PredefinedCount(), 0);
  for (int i = 0; i < 35; ++i)
    EXPECT_EQ(progressions->GetCustomByIndexDynamic(i)->ChordID(), 256 + i);
  EXPECT_EQ(progressions->GetCustomByIndexDynamic(0)->Name(), "V - I");
  EXPECT_EQ(progressions->GetCustomByIndexDynamic(32)->Name(), "I - VI - IV - V - I");
  EXPECT_FALSE(library.IsChanged());
}

TEST(ToneLibrary, ListsByExercise)
{
  using enum tExerciseID;
  tToneLibrary library;
  struct tCase
  {
    tExerciseID Exercise;
    tToneDefinitionType Type;
  };
  // Both scale exercises share the scale list, and both interval exercises share the interval
  // list. Every exercise listed after this table has no list.
  const tCase cases[] = {{excChordId, tdtChord},
                         {excIntvalId, tdtInterval},
                         {excIntvalComp, tdtInterval},
                         {excChordInv, tdtChordInversion},
                         {excScaleId, tdtScale},
                         {excMelodyDict, tdtScale},
                         {excChordProg, tdtChordProgression},
                         {excIntvalSing, tdtIntervalSing}};
  for (const tCase& c : cases)
    EXPECT_EQ(library.GetToneDefinitionByExID(c.Exercise), library.GetToneDefinitionList(c.Type)) << Ord(c.Exercise);
  for (tExerciseID none :
       {excNone, excRhythmImit, excRhythmRead, excRhythmCorr, excRhythmDict, excMelodyRead, excMelodyImit})
    EXPECT_EQ(library.GetToneDefinitionByExID(none), nullptr) << Ord(none);
}

TEST(ToneLibrary, BuiltInAndCustomLookups)
{
  tToneLibrary library;
  tToneDefinitionList& chords = *library.Chords();
  // Ids 0..27 are the 28 built-in chords.
  EXPECT_TRUE(chords.IsPredefined(27));
  EXPECT_FALSE(chords.IsPredefined(28));
  EXPECT_EQ(chords.GetDefinedByIDStatic(9).ChordID, 9);
  EXPECT_EQ(chords.GetDefinedByIDStatic(9).TonesCount, 4);
  // An unknown id gives an empty record through the static getter, but `nullptr` through the
  // dynamic one.
  EXPECT_EQ(chords.GetDefinedByIDStatic(300).TonesCount, 0);  // unknown: the empty record
  EXPECT_FALSE(chords.Exists(300));
  EXPECT_EQ(chords.GetDefinedByIDDynamic(300), nullptr);
  EXPECT_EQ(chords.GetDefinedByIDDynamic(-1), nullptr);
  tChordDefinitionDynamic* builtIn = chords.GetDefinedByIDDynamic(4);
  ASSERT_NE(builtIn, nullptr);
  EXPECT_EQ(builtIn->ChordID(), 4);
  EXPECT_EQ(builtIn->Name(), chords.GetPreDefined(4).Name);
  // The dynamic object for a built-in is made on first request and the same pointer is returned
  // after that.
  EXPECT_EQ(chords.GetDefinedByIDDynamic(4), builtIn);  // built once

  tWarnCatcher warnings;
  // A built-in id is refused with -1 and a warning.
  EXPECT_EQ(chords.SetCustomChord(3, Definition(0, {T(60)})), -1);
  EXPECT_TRUE(warnings.Contains("tToneDefinitionList.SetCustomChord: A predefined chord cannot be modified"));
  // Returns the custom index. The id given inside the definition (99) is replaced by the key 256,
  // and a second call with 256 overwrites the item instead of adding one.
  EXPECT_EQ(chords.SetCustomChord(256, Definition(99, {T(60), T(64)}, "two")), 0);
  EXPECT_EQ(chords.SetCustomChord(256, Definition(99, {T(60), T(65)}, "again")), 0);
  EXPECT_EQ(chords.CustomCount(), 1);
  EXPECT_EQ(chords.GetDefinedByIDStatic(256).Name, "again");
  EXPECT_EQ(chords.GetDefinedByIDStatic(256).ChordID, 256);
  // Index lookups put custom items after the 28 built-ins, so index 28 is the first custom item.
  EXPECT_EQ(chords.GetDefinedByIndexStatic(28).ChordID, 256);
  EXPECT_EQ(chords.Count(), 29);
  EXPECT_FALSE(chords.IsChanged());  // only editors and Delete mark a change

  // Built-in lookups past the table throw `eAssertionFailed`. Progressions still answer for 34
  // although `PredefinedCount()` is 0.
  EXPECT_THROW(chords.GetPreDefined(28), eAssertionFailed);
  EXPECT_THROW(library.GetToneDefinitionList(tdtIntervalSing)->GetPreDefined(49), eAssertionFailed);
  EXPECT_NO_THROW(library.ChordProgressions()->GetPreDefined(34));
  EXPECT_THROW(library.ChordProgressions()->GetPreDefined(35), eAssertionFailed);

  // A list without custom items counts every id as built in.
  tToneDefinitionList& intervals = *library.GetToneDefinitionList(tdtInterval);
  // With no custom items, `IsPredefined` is true even for 500, and deleting built-in 5 fails.
  EXPECT_TRUE(intervals.IsPredefined(500));
  EXPECT_FALSE(intervals.Delete(5, false));

  // Built-in sung interval 30 lists its higher tone first, 66 then 60.
  const tChordDefinitionStatic down6 = library.GetToneDefinitionList(tdtIntervalSing)->GetPreDefined(30);
  EXPECT_EQ(down6.Tones[0].Tone, 66);
  EXPECT_EQ(down6.Tones[1].Tone, 60);
}

TEST(ToneLibrary, NewItemsDeletionAndTemporaryItems)
{
  tToneLibrary library;
  tToneDefinitionList& scales = *library.GetToneDefinitionList(tdtScale);
  // New custom items take the lowest free id from 256 and start with no tones.
  tChordDefinitionDynamic* first = scales.NewCustomItem();
  EXPECT_EQ(first->ChordID(), 256);
  EXPECT_EQ(first->TonesCount(), 0);
  EXPECT_EQ(scales.NewCustomItem()->ChordID(), 257);
  // Deleting marks the list changed, and the freed 256 is handed out again.
  EXPECT_TRUE(scales.Delete(256, false));
  EXPECT_TRUE(scales.IsChanged());
  EXPECT_EQ(scales.NewCustomItem()->ChordID(), 256);  // the first free id
  EXPECT_FALSE(scales.Delete(5, false));
  EXPECT_FALSE(scales.Delete(999, false));

  // A temporary item stays in memory but is not stored.
  EXPECT_TRUE(scales.Delete(257, true));
  EXPECT_TRUE(scales.GetDefinedByIDDynamic(257)->IsTemporary());
  const QByteArray record = Record(scales);
  EXPECT_EQ(record.left(3), Hex("06 01 00"));
  // Writing the record clears the change mark that the deletions set.
  EXPECT_FALSE(scales.IsChanged());

  // The next free progression id after 256..290 is 291. A new progression starts with two tones,
  // the second of major quality, named "I - I".
  tChordDefinitionDynamic* progression = library.ChordProgressions()->NewCustomItem();
  EXPECT_EQ(progression->ChordID(), 291);
  ASSERT_EQ(progression->TonesCount(), 2);
  EXPECT_EQ(progression->Tones[1].ChordQuality, cqMaj);
  EXPECT_EQ(progression->Name(), "I - I");

  // Assign copies the custom items as permanent ones.
  tToneLibrary copy;
  // The copy has both scales and all 36 progressions, and item 257 is no longer temporary.
  copy.Assign(library);
  EXPECT_EQ(copy.GetToneDefinitionList(tdtScale)->CustomCount(), 2);
  EXPECT_FALSE(copy.GetToneDefinitionList(tdtScale)->GetDefinedByIDDynamic(257)->IsTemporary());
  EXPECT_EQ(copy.ChordProgressions()->CustomCount(), 36);
}

TEST(ToneLibrary, TextListsForTranslation)
{
  tToneLibrary library;
  tToneDefinitionList& chords = *library.Chords();
  // A list without custom items gives an empty text.
  EXPECT_EQ(chords.GetAsTextList(), "");
  chords.SetCustomChord(256, Definition(0, {T(60), T(64), T(67)}, "A"));
  chords.SetCustomChord(257, Definition(0, {T(60)}, "single"));
  chords.SetCustomChord(258, Definition(0, {T(60), T(63), T(67)}, "B"));
  // Only custom items with more than one tone are listed, so "single" is skipped.
  EXPECT_EQ(chords.GetAsTextList(), "\"A\", \"B\"");
  // A text list whose count does not match fails and changes nothing. An empty entry keeps the
  // name it replaces.
  EXPECT_FALSE(chords.SetAsTextList({"X"}));
  EXPECT_EQ(chords.GetDefinedByIDStatic(256).Name, "A");
  EXPECT_TRUE(chords.SetAsTextList({"", "Y"}));
  EXPECT_EQ(chords.GetDefinedByIDStatic(256).Name, "A");
  EXPECT_EQ(chords.GetDefinedByIDStatic(258).Name, "Y");

  tToneDefinitionList& scales = *library.GetToneDefinitionList(tdtScale);
  scales.SetCustomChord(256, Definition(0, {T(60)}, "one tone"));
  // One-tone scales are skipped too, so the text is empty.
  EXPECT_EQ(scales.GetAsTextList(), "");
}

TEST(ToneLibrary, InversionNamesComeFromTheChordList)
{
  tToneLibrary library;
  tChordInvDefinitionList& inversions = *library.ChordInversions();
  library.Chords()->SetCustomChord(256, Definition(0, {T(60), T(62), T(67)}, "Sus"));
  tChordDefinitionStatic inversion = Definition(0, {T(62), T(67), T(72)}, "stored");
  // The `Alteration` bytes of the tones carry the base chord id, as the existing comment notes.
  // This is how the name is built from chord 256, "Sus".
  inversion.Tones[0].Alteration = 0;  // base chord 256: low byte 0, high byte 1
  inversion.Tones[1].Alteration = 1;
  inversion.Tones[2].Alteration = 1;
  EXPECT_EQ(inversions.SetCustomChord(256, inversion), 0);
  EXPECT_EQ(inversions.GetDefinedByIDStatic(256).Name, "Sus ()");  // inversion line 1511 is empty here

  // `UpdateNames` also rewrites the names of the built-in inversions, which are shared
  // program-wide through `gPredefinedTones()`.
  inversions.UpdateNames();
  EXPECT_EQ(gPredefinedTones().ChordInversions[1].Name, "xMajor ()");

  // A list that belongs to no library cannot name inversions: it leaves the program-wide
  // built-in names and its own stored names as they are.
  gPredefinedTones().ChordInversions[1].Name = "kept";
  const QByteArray record = Record(inversions);
  QByteArray bytes = record;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  uint8_t type = 0;
  // The record's first byte is the list type, which selects the kind of list to create before the
  // rest is read.
  ASSERT_TRUE(buffer.getChar(reinterpret_cast<char*>(&type)));
  std::unique_ptr<tToneDefinitionList> loose = tToneLibrary::CreateToneDefList(tToneDefinitionType(type));
  ASSERT_NE(loose, nullptr);
  EXPECT_TRUE(loose->LoadFromStream(buffer, tLessonVersion::lv71));
  // Loading the loose list does not touch the shared built-in name.
  EXPECT_EQ(gPredefinedTones().ChordInversions[1].Name, "kept");
  EXPECT_EQ(loose->GetDefinedByIDStatic(256).Name, "Sus ()");
  inversions.UpdateNames();
  EXPECT_EQ(gPredefinedTones().ChordInversions[1].Name, "xMajor ()");

  tWarnCatcher warnings;
  // `tdtNone` has no list class, so the factory warns and returns null.
  EXPECT_EQ(tToneLibrary::CreateToneDefList(tdtNone), nullptr);
  EXPECT_TRUE(warnings.Contains("tToneLibrary.CreateToneDefList: unsupported ToneDefinitionType:tdtNone"));
  // The list is created by the factory and owned by no library, so `UpdateChordName` cannot look
  // up chord 256. It stores the error name instead.
  auto unattached = static_cast<tChordInvDefinitionList*>(tToneLibrary::CreateToneDefList(tdtChordInversion).release());
  std::unique_ptr<tChordInvDefinitionList> owner(unattached);
  owner->SetCustomChord(256, inversion);
  owner->UpdateChordName(owner->GetCustomByIndexDynamic(0));
  EXPECT_EQ(owner->GetCustomByIndexDynamic(0)->Name(), "UCN ERROR");
}

TEST(ToneLibrary, PresetsTravelAsBase64)
{
  tToneLibrary library;
  tToneDefinitionList& chords = *library.Chords();
  chords.SetCustomChord(256, Definition(0, {T(60), T(64), T(67), T(71)}, "maj7"));
  // The change mark is set by hand so the test can show that exporting leaves it alone.
  chords.SetIsChanged(true);
  const QString text = chords.GetAsBase64String(tLessonVersion::lv71);
  EXPECT_TRUE(chords.IsChanged());  // exporting does not count as saving

  QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
  EXPECT_EQ(bytes.left(3), Hex("03 01 00"));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  char type = 0;
  // As with stored records, the first byte is the type that picks the list class.
  ASSERT_TRUE(buffer.getChar(&type));
  std::unique_ptr<tToneDefinitionList> preset = tToneLibrary::CreateToneDefList(tToneDefinitionType(type));
  ASSERT_TRUE(preset->LoadFromStream(buffer, tLessonVersion::lv71));
  ASSERT_EQ(preset->CustomCount(), 1);
  // The second argument of `IsEqual` is `true`.
  EXPECT_TRUE(preset->GetCustomByIndexDynamic(0)->IsEqual(*chords.GetCustomByIndexDynamic(0), true));

  // A record cut short is a failed read.
  QByteArray cut = bytes.left(bytes.size() - 2);
  QBuffer cutBuffer(&cut);
  cutBuffer.open(QIODevice::ReadOnly);
  cutBuffer.getChar(&type);
  EXPECT_FALSE(tToneLibrary::CreateToneDefList(tdtChord)->LoadFromStream(cutBuffer, tLessonVersion::lv71));
}

TEST(ToneLibrary, MergingPresetsAndCourses)
{
  tToneLibrary library;
  tToneDefinitionList& chords = *library.Chords();
  chords.SetCustomChord(256, Definition(0, {T(60), T(64), T(67), T(71)}, "maj7"));

  tChordDefinitionList preset;
  // 300 matches existing 256 in tones and name, so it is not added and only mapped to 256. 301 has
  // equal tones but another name, so it is added.
  preset.SetCustomChord(300, Definition(0, {T(60), T(64), T(67), T(71)}, "maj7"));   // equal
  preset.SetCustomChord(301, Definition(0, {T(60), T(64), T(67), T(71)}, "other"));  // other name
  preset.SetCustomChord(302, Definition(0, {T(60), T(62)}, "new"));
  tIntegerRemap remap;
  // A merge from a preset gives new items temporary ids from 40960 and records every source id in
  // `remap`, including the one matched to 256.
  chords.MergeList(preset, nullptr, remap, true);
  ASSERT_EQ(chords.CustomCount(), 3);
  EXPECT_EQ(chords.GetCustomByIndexDynamic(1)->ChordID(), 40960);
  EXPECT_TRUE(chords.GetCustomByIndexDynamic(1)->IsTemporary());
  EXPECT_EQ(chords.GetCustomByIndexDynamic(2)->ChordID(), 40961);
  ASSERT_EQ(remap.Count(), 3);
  int value = 0;
  EXPECT_TRUE(remap.GetMapNewValue(300, value));
  EXPECT_EQ(value, 256);
  EXPECT_TRUE(remap.GetMapNewValue(302, value));
  EXPECT_EQ(value, 40961);
  // Merging does not mark the list changed.
  EXPECT_FALSE(chords.IsChanged());
  EXPECT_EQ(Record(chords).left(3), Hex("03 01 00"));  // temporary items are not stored

  // Inversions compare tones only; an id list limits what is taken over; a taken id moves on.
  tToneLibrary course;
  course.Chords()->SetCustomChord(256, Definition(0, {T(60), T(61), T(62)}, "cluster"));
  course.Chords()->SetCustomChord(257, Definition(0, {T(60), T(66)}, "tritone"));
  course.Chords()->SetCustomChord(258, Definition(0, {T(60), T(67)}, "fifth"));
  course.Chords()->SetCustomChord(259, Definition(0, {T(60), T(69)}, "old id"));
  course.Chords()->GetDefinedByIDDynamic(259)->SetChordID(5);  // as read from an old course
  tToneLibraryIDs ids;
  // Only 256, 258 and 5 are taken from the course, so 257 "tritone" stays behind.
  ids.GetToneDefList(tdtChord)->Add(256);
  ids.GetToneDefList(tdtChord)->Add(258);
  ids.GetToneDefList(tdtChord)->Add(5);
  tToneLibrary target;
  target.Chords()->SetCustomChord(256, Definition(0, {T(60), T(64)}, "third"));
  tToneLibraryRemap libraryRemap;
  // Course 256 clashes with the target's "third" and moves to the next free id, 257. 258 keeps its
  // id, and 5 is not read as built-in chord 5 but gets 259.
  target.MergeToneLibrary(course, &ids, libraryRemap);
  EXPECT_EQ(target.Chords()->CustomCount(), 4);
  EXPECT_EQ(target.Chords()->GetDefinedByIDStatic(257).Name, "cluster");
  EXPECT_EQ(target.Chords()->GetDefinedByIDStatic(258).Name, "fifth");
  EXPECT_EQ(target.Chords()->GetDefinedByIDStatic(259).Name, "old id");  // never hidden behind built-in 5
  const tIntegerRemap& chordRemap = libraryRemap.GetRemap(tdtChord);
  // Only moved ids are mapped: 258 kept its id and has no entry.
  ASSERT_EQ(chordRemap.Count(), 2);
  EXPECT_EQ(chordRemap.CurrentID(0), 256);
  EXPECT_EQ(chordRemap.NewID(0), 257);
  EXPECT_EQ(chordRemap.CurrentID(1), 5);
  EXPECT_EQ(chordRemap.NewID(1), 259);
  // A course merge adds permanent items, unlike the preset merge above.
  EXPECT_FALSE(target.Chords()->GetDefinedByIDDynamic(257)->IsTemporary());

  tChordDefinitionList destination;
  // Only existing custom ids are copied: 3 is built in and 999 is unknown, so only 257 arrives.
  course.Chords()->CopyCustomTonesToList({257, 3, 999}, destination);
  ASSERT_EQ(destination.CustomCount(), 1);
  EXPECT_EQ(destination.GetCustomByIndexDynamic(0)->Name(), "tritone");
}

TEST(ToneLibrary, UpgradingOldIds)
{
  tToneLibrary library;
  tToneDefinitionList& scales = *library.GetToneDefinitionList(tdtScale);
  // Item 1000 is here only to show that loading replaces what the list held.
  scales.SetCustomChord(1000, Definition(0, {T(60), T(63)}));
  // Old files hold custom ids below 256 (SetCustomChord refuses those); reading replaces the
  // items held before.
  QByteArray bytes = Hex("02 00  05 00 00 00 01 3C 00 00 00 00 00  20 00 00 00 01 3E 00 00 00 00 00");
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  ASSERT_TRUE(scales.LoadFromStream(buffer, tLessonVersion::lv63));
  tIntegerRemap remap;
  // Old ids are renumbered from 256 in stored order, and each change is recorded, for example 32
  // to 257.
  scales.UpgradeIDs(remap);
  EXPECT_EQ(scales.GetCustomByIndexDynamic(0)->ChordID(), 256);
  EXPECT_EQ(scales.GetCustomByIndexDynamic(1)->ChordID(), 257);
  ASSERT_EQ(remap.Count(), 2);
  EXPECT_EQ(remap.CurrentID(1), 32);
  EXPECT_EQ(remap.NewID(1), 257);
}

// ---------------------------------------------------------------------------------------------
// File

TEST_F(ToneLibraryFile, SmallLibraryHasItsByteLayout)
{
  tToneLibrary library;
  FillSmallLibrary(library);
  // Marked changed so that saving can be seen to clear the mark.
  library.Chords()->SetIsChanged(true);
  ASSERT_TRUE(library.SaveToFile(File()));
  EXPECT_EQ(ReadFileBytes(File()), Hex(cSmallLibraryFile));
  EXPECT_FALSE(library.IsChanged());

  tToneLibrary read;
  ASSERT_TRUE(read.LoadFromFile(File()));
  // No old ids were read, so there is no upgrade map.
  EXPECT_EQ(read.UpgradedIdMap(), nullptr);
  ASSERT_EQ(read.Chords()->CustomCount(), 1);
  EXPECT_TRUE(read.Chords()->GetCustomByIndexDynamic(0)->IsEqual(*library.Chords()->GetCustomByIndexDynamic(0), true));
  ASSERT_EQ(read.ChordProgressions()->CustomCount(), 1);
  EXPECT_EQ(read.ChordProgressions()->GetCustomByIndexDynamic(0)->ChordID(), 300);
  EXPECT_EQ(read.ChordProgressions()->GetCustomByIndexDynamic(0)->Tones[0].ChordQuality, cq7);
  ASSERT_EQ(read.GetToneDefinitionList(tdtScale)->CustomCount(), 1);
  EXPECT_EQ(read.GetToneDefinitionList(tdtScale)->GetCustomByIndexDynamic(0)->ChordID(), 257);
  // A good load raises no dialog.
  EXPECT_TRUE(fDialogs.Calls().empty());
}

TEST_F(ToneLibraryFile, NewLibraryStoresItsProgressions)
{
  tToneLibrary library;
  ASSERT_TRUE(library.SaveToFile(File()));
  const QByteArray bytes = ReadFileBytes(File());
  ASSERT_GT(bytes.size(), 30);
  EXPECT_EQ(bytes.left(4), "TL70");
  EXPECT_EQ(bytes.mid(4, 4), "KVTD");
  // Bytes 8..11 hold the body size, least significant byte first. It must equal everything after
  // the 12-byte header.
  const uint32_t body =
      uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8 | uint8_t(bytes[10]) << 16 | uint8_t(bytes[11]) << 24;
  EXPECT_EQ(body, uint32_t(bytes.size() - 12));
  EXPECT_EQ(bytes.mid(12, 11), Hex("03 00 00  04 00 00  05 23 00  00 01"));  // then item 256
  // With no custom scales, the file ends with the empty scale record.
  EXPECT_EQ(bytes.right(3), Hex("06 00 00"));
}

TEST_F(ToneLibraryFile, AnEmptyProgressionRecordRefillsTheBuiltInProgressions)
{
  // The file's progression record is empty, so `LoadFromFile` fills the library with the 35
  // built-in progressions again, ids 256..290.
  ASSERT_TRUE(WriteFileBytes(File(), Hex("54 4C 37 30  4B 56 54 44  0C 00 00 00"
                                         "03 00 00  04 00 00  05 00 00  06 00 00")));
  tToneLibrary library;
  // Cleared first to show the 35 come from the load and not from construction.
  library.ChordProgressions()->Clear();
  ASSERT_TRUE(library.LoadFromFile(File()));
  ASSERT_EQ(library.ChordProgressions()->CustomCount(), 35);
  EXPECT_EQ(library.ChordProgressions()->GetCustomByIndexDynamic(34)->ChordID(), 290);
  EXPECT_EQ(library.ChordProgressions()->GetCustomByIndexDynamic(0)->Name(), "V - I");
}

TEST_F(ToneLibraryFile, PreviousGenerationIsRenumbered)
{
  // No magic; custom chord 5 and progression steps with alteration bytes set.
  ASSERT_TRUE(WriteFileBytes(File(), Hex("4B 56 54 44  28 00 00 00"
                                         "03 01 00  05 00 00 00 02 3C 00 00 00 40 00 00 00 02 00 6F 6C"
                                         "04 00 00"
                                         "05 01 00  2C 01 00 00 01 43 00 09 01 00 00"
                                         "06 00 00")));
  tToneLibrary library;
  // An older file with no leading magic still loads. Custom chord 5 becomes 256, and the map is
  // exposed through `UpgradedIdMap()`.
  ASSERT_TRUE(library.LoadFromFile(File()));
  ASSERT_EQ(library.Chords()->CustomCount(), 1);
  EXPECT_EQ(library.Chords()->GetCustomByIndexDynamic(0)->ChordID(), 256);
  EXPECT_EQ(library.Chords()->GetCustomByIndexDynamic(0)->Name(), "ol");
  ASSERT_NE(library.UpgradedIdMap(), nullptr);
  int value = 0;
  EXPECT_TRUE(library.UpgradedIdMap()->GetRemap(tdtChord).GetMapNewValue(5, value));
  EXPECT_EQ(value, 256);
  // Alteration bytes in the progression steps are reset on reading, and the step name is rebuilt
  // as "V".
  EXPECT_EQ(library.ChordProgressions()->GetCustomByIndexDynamic(0)->Tones[0].Alteration, 0);
  EXPECT_EQ(library.ChordProgressions()->GetCustomByIndexDynamic(0)->Name(), "V");
}

TEST_F(ToneLibraryFile, MissingAndShortFilesAreNoError)
{
  tToneLibrary library;
  // A missing or too-short file fails quietly. The library keeps its progressions and the file is
  // neither moved nor reported.
  EXPECT_FALSE(library.LoadFromFile(File()));
  EXPECT_EQ(library.ChordProgressions()->CustomCount(), 35);
  ASSERT_TRUE(WriteFileBytes(File(), Hex("54 4C 37 30  4B 56 54")));
  EXPECT_FALSE(library.LoadFromFile(File()));
  EXPECT_EQ(library.ChordProgressions()->CustomCount(), 35);
  EXPECT_TRUE(QFile::exists(File()));
  EXPECT_TRUE(library.DamagedFileName().isEmpty());
  EXPECT_TRUE(fDialogs.Calls().empty());
}

// A damaged file is reported and kept aside; the cleared library never replaces it.
TEST_F(ToneLibraryFile, DamagedFilesAreKeptAside)
{
  const QByteArray good = Hex(cSmallLibraryFile);
  // Each case reaches the body but breaks inside it. These count as damaged, unlike the short file
  // above.
  const QByteArray damaged[] = {
      good.left(good.size() - 20),                             // an item cut short
      Hex("54 4C 37 30  4B 56 54 45  00 00 00 00  03 00 00"),  // another chunk id
      Hex("54 4C 37 30  4B 56 54 44  03 00 00 00  04 00 00"),  // the chord list missing
      Hex("54 4C 37 30  4B 56 54 44  0B 00 00 00  03 01 00  00 01 00 00 01  3C 00 00 63 00 00"),  // bad quality
  };
  for (const QByteArray& bytes : damaged) {
    SCOPED_TRACE(bytes.toHex(' ').toStdString());
    fDialogs.Clear();
    // Removing the kept copy each pass lets every case expect the plain `.damaged` name.
    QFile::remove(File() + ".damaged");
    ASSERT_TRUE(WriteFileBytes(File(), bytes));
    tToneLibrary library;
    EXPECT_FALSE(library.LoadFromFile(File()));
    // A damaged load leaves the library cleared, even of its progressions.
    EXPECT_EQ(library.ChordProgressions()->CustomCount(), 0);  // cleared until the next good load
    EXPECT_EQ(library.DamagedFileName(), File() + ".damaged");
    EXPECT_EQ(ReadFileBytes(File() + ".damaged"), bytes);
    EXPECT_FALSE(QFile::exists(File()));
    ASSERT_EQ(fDialogs.Count(), 1);
    EXPECT_TRUE(fDialogs.Last().Text.contains("tToneLibrary.LoadFromFile: Error with file: " + File()));
    EXPECT_TRUE(fDialogs.Last().Text.contains(".damaged"));

    // Saving writes a new file beside the kept copy and leaves that copy as it was.
    ASSERT_TRUE(library.SaveToFile(File()));
    EXPECT_EQ(ReadFileBytes(File() + ".damaged"), bytes);
  }
  // A second damaged file does not replace the first one kept aside.
  ASSERT_TRUE(WriteFileBytes(File(), damaged[1]));
  tToneLibrary library;
  EXPECT_FALSE(library.LoadFromFile(File()));
  // `.damaged` already exists from the last pass (`damaged[3]`), so the next copy is named
  // `.damaged2`.
  EXPECT_EQ(library.DamagedFileName(), File() + ".damaged2");
  EXPECT_EQ(ReadFileBytes(File() + ".damaged"), damaged[3]);
}

// A file that cannot be opened is not damaged: it is neither moved nor written over.
TEST_F(ToneLibraryFile, AFileThatCannotBeReadIsNotWrittenOver)
{
  const QByteArray good = Hex(cSmallLibraryFile);
  ASSERT_TRUE(WriteFileBytes(File(), good));
  tToneLibrary library;
  const tShortRetryPause pause;
  {
    QString error;
    // Holding the file open for writing makes it unreadable for the load below, which fails
    // without marking it damaged.
    std::unique_ptr<tSafeWriteFile> holder = tSafeWriteFile::Create(File(), false, error);
    ASSERT_TRUE(holder) << error.toStdString();
    EXPECT_FALSE(library.LoadFromFile(File()));
    EXPECT_TRUE(library.DamagedFileName().isEmpty());
    // The held write is dropped, so the good file stays as it was.
    holder->Discard();
  }
  EXPECT_EQ(fDialogs.Count(), 1);
  // After a failed read the library refuses to save, so the good file is not overwritten by an
  // empty library. A later good load allows saving again.
  EXPECT_FALSE(library.SaveToFile(File()));
  EXPECT_EQ(ReadFileBytes(File()), good);
  ASSERT_TRUE(library.LoadFromFile(File()));
  EXPECT_TRUE(library.SaveToFile(File()));
}

TEST_F(ToneLibraryFile, AFailedSaveKeepsTheChangeMarks)
{
  tToneLibrary library;
  library.Chords()->SetIsChanged(true);
  // The folder does not exist, so the save fails. The change mark stays set and a dialog is shown.
  EXPECT_FALSE(library.SaveToFile(fRoot->FilePath("missing/folder/Chord.da7")));
  EXPECT_TRUE(library.Chords()->IsChanged());
  EXPECT_GE(fDialogs.Count(), 1);
}

// A custom scale stored with its tones in the order they were clicked (G, C, E, B), as the scale
// editor saved it for a while: it reads as the set of tones it names, in pitch order, each tone
// with its own accidental, from the library file and from a list record alone (a preset's or a
// course's). Nothing is marked changed by the reading; the next save writes the pitch order.
TEST_F(ToneLibraryFile, AScaleStoredInClickOrderReadsInPitchOrder)
{
  // Scale 257 "Mine": G4, C4, E4 (written with accidental 1), B4.
  const char* const cScaleRecord = "06 01 00  01 01 00 00 04  43 00 00 00  3C 00 00 00  40 01 00 00  47 00 00 00"
                                   "04 00 4D 69 6E 65";
  const std::vector<int> pitchOrder{60, 64, 67, 71};
  // Checks the scale has the four tones in ascending pitch, with the accidental only on 64, and no
  // change mark after reading.
  const auto expectPitchOrder = [&](const tToneDefinitionList& aScales) {
    ASSERT_EQ(aScales.CustomCount(), 1);
    const tChordDefinitionDynamic* scale = aScales.GetCustomByIndexDynamic(0);
    EXPECT_EQ(scale->ChordID(), 257);
    EXPECT_EQ(scale->Name(), "Mine");
    std::vector<int> tones;
    for (const tBasicNote& tone : scale->Tones) {
      tones.push_back(tone.Tone);
      EXPECT_EQ(tone.Accidental, tone.Tone == 64 ? 1 : 0) << int(tone.Tone);
    }
    EXPECT_EQ(tones, pitchOrder);
    EXPECT_FALSE(aScales.IsChanged());
  };

  // The body size counts every byte after the 12-byte header: three empty records, then the scale
  // record.
  const std::string file = std::string("54 4C 37 30  4B 56 54 44  27 00 00 00"  // body size 39
                                       "03 00 00  04 00 00  05 00 00 ") +
                           cScaleRecord;
  ASSERT_TRUE(WriteFileBytes(File(), Hex(file.c_str())));
  tToneLibrary library;
  ASSERT_TRUE(library.LoadFromFile(File()));
  expectPitchOrder(*library.GetToneDefinitionList(tdtScale));
  EXPECT_TRUE(fDialogs.Calls().empty());

  QByteArray record = Hex(cScaleRecord);
  QBuffer buffer(&record);
  buffer.open(QIODevice::ReadOnly);
  uint8_t type = 0;
  // The type byte is consumed first, as the library does before handing the rest to the list.
  ASSERT_EQ(buffer.getChar(reinterpret_cast<char*>(&type)), true);
  ASSERT_EQ(type, Ord(tdtScale));
  std::unique_ptr<tToneDefinitionList> alone = tToneLibrary::CreateToneDefList(tdtScale);
  ASSERT_TRUE(alone->LoadFromStream(buffer, tLessonVersion::lv71));
  expectPitchOrder(*alone);

  // Saved again, the scale is written in pitch order.
  ASSERT_TRUE(library.SaveToFile(File()));
  EXPECT_TRUE(ReadFileBytes(File()).endsWith(
      Hex("06 01 00  01 01 00 00 04  3C 00 00 00  40 01 00 00  43 00 00 00  47 00 00 00  04 00 4D 69 6E 65")));
}
