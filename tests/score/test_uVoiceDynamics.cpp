/*
 * Tests the per-voice dynamics list. It covers marking and change names with their velocities, and
 * how UpdateSoundDynamics works out the start and stop levels and the velocity slope of each
 * crescendo or diminuendo from the items around it. It also covers line numbers, sorting, copying
 * and the binary stream. The helpers place each item at note index x a quarter (1680 ticks) in a
 * 4/4 bar of 6720 ticks, so note 5 sits in bar 1 at 1680. A list built by hand and its byte layout
 * serve as a golden record: writing must give exactly those bytes and reading them must give the
 * same objects. Changed or shortened copies of the bytes check the failure paths.
 */
#include "score/uVoiceDynamics.h"

#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QBuffer>
#include <gtest/gtest.h>

using enum tDynamicsMarking;
using enum tDynamicsChange;
using enum tDynamicsType;

namespace {

// Ticks in one 4/4 bar; a quarter is a fourth of it, 1680.
constexpr int32_t cBar = 6720;  // 4/4

tNotePosition Pos(int32_t aBar, int32_t aPositionInBar)
{
  tNotePosition p;
  p.BarNum = aBar;
  p.PositionInBar = aPositionInBar;
  return p;
}

// Items at a note whose position is note index x a quarter (1680 ticks) in 4/4.
template <class T>
T* Add(tVoiceDynamicsList& aList, const QString& aName, int32_t aIndex, int32_t aNumber = 1, bool aOption = false)
{
  // Arguments are name, placement (empty here), note index, number and the class's flag. The flag
  // is OtherDynamics for a marking, Niente for a wedge and Dashed for a line.
  auto item = std::make_unique<T>(aName, QString(), aIndex, aNumber, aOption);
  // Note index i sits at i x 1680 ticks: index 5 gives 8400, which is bar 1 at 1680.
  item->Point.Position = Pos(aIndex * 1680 / cBar, aIndex * 1680 % cBar);
  // AddDynamics takes ownership and returns the stored item, cast back to the class created here.
  return static_cast<T*>(aList.AddDynamics(std::move(item)));
}

template <class T>
T* AddChange(tVoiceDynamicsList& aList, const QString& aName, int32_t aStart, int32_t aStop, bool aOption = false)
{
  // Every change gets number 1, which the lookups by number rely on.
  T* change = Add<T>(aList, aName, aStart, 1, aOption);
  change->PointStop.NoteIndex = aStop;
  // The stop uses the same quarter grid as the start.
  change->PointStop.Position = Pos(aStop * 1680 / cBar, aStop * 1680 % cBar);
  return change;
}

QByteArray Written(const tVoiceDynamicsList& aList, tVoiceListVersion aVersion = tVoiceListVersion::vlv80in60)
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // WriteStream returns how many bytes it wrote, and the check ties that to the buffer size.
  // vlv80in60 is the default because it is the one version for which the list writes anything.
  const int n = aList.WriteStream(buffer, aVersion);
  EXPECT_EQ(n, buffer.data().size());
  return buffer.data();
}

bool ReadInto(tVoiceDynamicsList& aList, const QByteArray& aBytes,
              tVoiceListVersion aVersion = tVoiceListVersion::vlv80in60)
{
  QBuffer buffer;
  buffer.setData(aBytes);
  buffer.open(QIODevice::ReadOnly);
  // What was read before a failure stays in aList, which the short-read tests rely on.
  return aList.ReadStream(buffer, aVersion);
}

// A marking "mf" (below, sound dynamics 100, from other-dynamics text, with "meno "), a
// niente crescendo wedge on line 1 and the words "dolce"; line count 1.
const char* cGoldenList = "03 00 00 00  01 00 00 00"
                          // marking
                          "01 01 00  02 00 00 00  00 00 00 00  20 0D 00 00  09  4B 00 00 00  02 00 6D 66"
                          "00 00 C8 42  01  02"
                          // wedge
                          "02 02 01  03 00 00 00  01 00 00 00  00 00 00 00  06  31 00 00 00"
                          "09 00 63 72 65 73 63 65 6E 64 6F"
                          "01  00 00 00 3F  02  05 00 00 00  02 00 00 00  90 06 00 00  0A  58 00 00 00  01"
                          // words
                          "03 00 00  04 00 00 00  01 00 00 00  48 03 00 00  00  FF FF FF FF  05 00 64 6F 6C 63 65";

// Builds the three items of cGoldenList as objects; the stream tests write this list and compare
// the result with those bytes.
void BuildGoldenList(tVoiceDynamicsList& aList)
{
  auto* mf = static_cast<tVoiceDynamicsMarking*>(
      aList.AddDynamics(std::make_unique<tVoiceDynamicsMarking>("mf", "below", 2, -1, true)));
  mf->Point.Position = Pos(0, 3360);
  mf->Point.Velocity = 75;
  mf->SoundDynamics = 100;
  mf->DOM = tDynamicsOtherMarking::domMeno;

  auto* wedge = static_cast<tVoiceDynamicsWedge*>(
      aList.AddDynamics(std::make_unique<tVoiceDynamicsWedge>("crescendo", "above", 3, 7, false)));
  // The constructor took 7 as NumberId, while Number is set to 1 separately. NumberId does not
  // reach the stream and reads back as -1.
  wedge->Number = 1;
  wedge->Point.Position = Pos(1, 0);
  wedge->Point.UpdateDynamics(dmP);
  wedge->VelocityCoef = 0.5f;
  wedge->Niente = true;
  wedge->PointStop.NoteIndex = 5;
  wedge->PointStop.Position = Pos(2, 1680);
  // UpdateDynamics sets the stop's marking, and the stop reads back with dmF's velocity 88.
  wedge->PointStop.UpdateDynamics(dmF);
  wedge->StopAtBar = true;

  // Words carry no velocity; they read back with -1.
  auto* words = aList.AddDynamics(std::make_unique<tVoiceDynamicsWords>("dolce", "", 4, -1, false));
  words->Point.Position = Pos(1, 840);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vocabulary

TEST(VoiceDynamicsNames, MarkingsAreFoundByTheirExactNameAndGiveTheirVelocity)
{
  struct tCase
  {
    const char* Name;
    tDynamicsMarking DM;
    int Velocity;
  };
  // Names match exactly: upper case, a trailing space, an empty name and a full word all give
  // dmNone with velocity 0. The accents sfz and fz are known but have velocity 0, and n shares
  // pppppp's 10.
  const tCase cases[] = {
      {"pppppp", dmPPPPPP, 10}, {"ppp", dmPPP, 23}, {"p", dmP, 49},       {"m", dmM, 70}, {"mf", dmMF, 75},
      {"ffff", dmFFFF, 127},    {"sfz", dmSFZ, 0},  {"fz", dmFZ, 0},      {"n", dmN, 10}, {"PP", dmNone, 0},
      {"p ", dmNone, 0},        {"", dmNone, 0},    {"mezzo", dmNone, 0},
  };
  for (const auto& c : cases) {
    // A fresh marking keeps velocity -1 until the list works it out.
    tVoiceDynamicsMarking marking(c.Name, QString(), 0, -1, false);
    EXPECT_EQ(marking.Point.DM, c.DM) << c.Name;
    EXPECT_EQ(DynamicsMarkingVelocity(c.DM), c.Velocity) << c.Name;
    EXPECT_EQ(marking.Point.Velocity, -1) << "worked out later";
  }
  // A code outside the table has neither a name nor a velocity.
  EXPECT_EQ(DynamicsMarkingName(tDynamicsMarking(200)), QString());
  // Code 200 lies outside the table: the name is empty and the velocity is 0.
  EXPECT_EQ(DynamicsMarkingVelocity(tDynamicsMarking(200)), 0);
}

TEST(VoiceDynamicsNames, ChangesPlacementsAndQualifyingWords)
{
  struct tCase
  {
    const char* Name;
    tDynamicsChange DC;
  };
  // Change names are case-sensitive, and the negations need their hyphen, so "non cresc" and
  // "Cresc" give dcNone. "dim. e poco cresc" counts as a diminuendo.
  const tCase changes[] = {
      {"crescendo", dcCrescendo},
      {"decrescendo", dcDecrescendo},
      {"dim. e poco cresc", dcDiminuendo},
      {"non-cresc", dcNonCrescendo},
      {"non-dim", dcNonDiminuendo},
      {"non cresc", dcNone},
      {"Cresc", dcNone},
      {"diminuendo", dcDiminuendo},
  };
  for (const auto& c : changes)
    EXPECT_EQ(DynamicsChangeFromName(c.Name), c.DC) << c.Name;

  // Placement strings are case-sensitive too; "above-staff" still means above.
  EXPECT_EQ(NotationPlacementFromStr("below"), tNotationPlacement::npBelow);
  EXPECT_EQ(NotationPlacementFromStr("above-staff"), tNotationPlacement::npAbove);
  EXPECT_EQ(NotationPlacementFromStr("Above"), tNotationPlacement::npNone);

  // A qualifying word is known with its trailing space, and "molto" is not one of them.
  EXPECT_EQ(tVoiceDynamicsOtherMarking(QString::fromUtf8("più "), QString(), 0, 0, false).DOM,
            tDynamicsOtherMarking::domPiu);
  EXPECT_EQ(tVoiceDynamicsOtherMarking("molto", QString(), 0, 0, false).DOM, tDynamicsOtherMarking::domNone);

  // The fourth constructor argument becomes NumberId. A diminuendo carries a sound change of -36
  // percent.
  tVoiceDynamicsChange change("dim", "below", 4, 2, false);
  EXPECT_TRUE(change.IsDiminuendo());
  EXPECT_EQ(change.SoundDynamicsPercent(), -36.0);
  EXPECT_EQ(change.Placement, tNotationPlacement::npBelow);
  EXPECT_EQ(change.Point.NoteIndex, 4);
  EXPECT_EQ(change.NumberId, 2);
}

// ---------------------------------------------------------------------------------------------
// Velocities

TEST(VoiceDynamicsVelocity, SoundDynamicsIsAPercentageOfVelocity90WithinTheMidiRange)
{
  struct tCase
  {
    float Sound;
    int Velocity;
  };
  // Velocity is SoundDynamics percent of 90, kept within 10..127 and rounded. 200 gives 180, cut
  // to 127; 50 gives 45; 5 gives 4.5, raised to 10; 55 gives 49.5, rounded to 50. 0 and -3 fall
  // back to p's own 49.
  const tCase cases[] = {{200, 127}, {100, 90}, {50, 45}, {5, 10}, {0, 49}, {-3, 49}, {55, 50} /* 49.5 */};
  for (const auto& c : cases) {
    // A new marking per case, so no velocity worked out by an earlier case is kept.
    tVoiceDynamicsMarking p("p", QString(), 3, -1, false);
    p.SetSoundDynamics(3, c.Sound);
    EXPECT_EQ(p.Point.Velocity, c.Velocity) << c.Sound;
  }
}

TEST(VoiceDynamicsVelocity, AccentsAndUnknownMarkingsHaveNoSoundVelocity)
{
  tWarnCatcher warnings;
  tVoiceDynamicsMarking sfz("sfz", QString(), 0, -1, false);
  // Before the update the velocity is -1, so both checks fail. Afterwards sfz has velocity 0,
  // which passes HasSoundVelocity(false) but not HasSoundVelocity(true).
  EXPECT_FALSE(sfz.HasSoundVelocity(true)) << "not worked out yet";
  sfz.UpdateSoundDynamics();
  EXPECT_EQ(sfz.Point.Velocity, 0);
  EXPECT_FALSE(sfz.HasSoundVelocity(true));
  EXPECT_TRUE(sfz.HasSoundVelocity(false));
  EXPECT_EQ(warnings.Count(), 0);

  tVoiceDynamicsMarking unknown("FF", QString(), 1, -1, false);
  // "FF" is not a marking name: the update reports it with note index 1 and sets velocity 0.
  unknown.UpdateSoundDynamics();
  EXPECT_EQ(unknown.Point.Velocity, 0);
  EXPECT_TRUE(warnings.Contains("SetSoundDynamics: error Index:1 DM:"));

  tVoiceDynamicsWords words("dolce", QString(), 0, -1, false);
  EXPECT_FALSE(words.HasSoundVelocity(false));
}

TEST(VoiceDynamicsVelocity, AVelocityOnceWorkedOutIsKept)
{
  tVoiceDynamicsMarking f("f", QString(), 2, -1, false);
  f.Point.Velocity = 100;
  // A velocity already set is left alone: f would give 88, but 100 stays.
  f.UpdateSoundDynamics();
  EXPECT_EQ(f.Point.Velocity, 100);
}

TEST(VoiceDynamicsVelocity, AChangeWithoutNeighboursStepsAlongTheScaleFromTheDefaultLevel)
{
  tVoiceDynamicsList list;
  auto* cresc = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 0, 4);
  // With nothing before it, a crescendo starts at dmM (70) and steps one level up to dmMF (75).
  // The slope is 5 over notes 0..4, which is 4 x 1680 = 6720 ticks.
  list.UpdateSoundDynamics(cBar);
  EXPECT_EQ(cresc->Point.DM, dmM);
  EXPECT_EQ(cresc->Point.Velocity, 70);
  EXPECT_EQ(cresc->PointStop.DM, dmMF);
  EXPECT_EQ(cresc->PointStop.Velocity, 75);
  EXPECT_FLOAT_EQ(cresc->VelocityCoef, 5.0f / (4 * 1680));
}

TEST(VoiceDynamicsVelocity, ACrescendoEndsAtTheVelocityOfTheMarkingAtItsStop)
{
  // A freshly imported list: no velocity is worked out yet.
  tVoiceDynamicsList list;
  Add<tVoiceDynamicsMarking>(list, "p", 0);
  auto* cresc = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 4, 8);
  Add<tVoiceDynamicsMarking>(list, "f", 8);
  // Start and stop take the velocities of the markings at notes 0 and 8, 49 and 88, so the slope
  // is 39 over 6720 ticks.
  list.UpdateSoundDynamics(cBar);
  EXPECT_EQ(cresc->Point.Velocity, 49);
  EXPECT_EQ(cresc->PointStop.DM, dmF);
  EXPECT_EQ(cresc->PointStop.Velocity, 88);
  EXPECT_FLOAT_EQ(cresc->VelocityCoef, float((88.0 - 49.0) / (4 * 1680)));

  // With a sound-dynamics value at the stop the change ends there too.
  tVoiceDynamicsList scored;
  Add<tVoiceDynamicsMarking>(scored, "p", 0);
  auto* c2 = AddChange<tVoiceDynamicsWedge>(scored, "crescendo", 4, 8);
  Add<tVoiceDynamicsMarking>(scored, "f", 8)->SoundDynamics = 100;
  scored.UpdateSoundDynamics(cBar);
  // SoundDynamics 100 gives f 100 percent of 90, and the crescendo's stop follows.
  EXPECT_EQ(c2->PointStop.Velocity, 90);
}

TEST(VoiceDynamicsVelocity, StartAndStopTakeTheirLevelsFromTheNeighbours)
{
  struct tCase
  {
    const char* Name;
    tDynamicsMarking Before;  // a marking at note 0, dmNone for none
    const char* Change;
    tDynamicsMarking StartDM;
    int StartVelocity;
    tDynamicsMarking StopDM;
  };
  // The cases check both ends of the scale, where the level stays put; one step down for two
  // spellings of a diminuendo; no step for non-cresc; and an accent before the change being
  // skipped, so the start falls back to dmM.
  const tCase cases[] = {
      {"loudest stays", dmFFFFFF, "crescendo", dmFFFFFF, 127, dmFFFFFF},
      {"softest stays", dmPPPPPP, "diminuendo", dmPPPPPP, 10, dmPPPPPP},
      {"diminuendo steps down", dmF, "dim.", dmF, 88, dmMF},
      {"decrescendo steps down", dmMP, "decresc.", dmMP, 62, dmP},
      {"no change keeps level", dmF, "non-cresc", dmF, 88, dmF},
      {"accent is passed over", dmSFZ, "crescendo", dmM, 70, dmMF},
  };
  for (const auto& c : cases) {
    tVoiceDynamicsList list;
    if (c.Before != dmNone)
      Add<tVoiceDynamicsMarking>(list, DynamicsMarkingName(c.Before), 0);
    // Lines are worked out like wedges; each change runs from note 1 to note 3.
    auto* change = AddChange<tVoiceDynamicsLine>(list, c.Change, 1, 3);
    list.UpdateSoundDynamics(cBar);
    EXPECT_EQ(change->Point.DM, c.StartDM) << c.Name;
    EXPECT_EQ(change->Point.Velocity, c.StartVelocity) << c.Name;
    EXPECT_EQ(change->PointStop.DM, c.StopDM) << c.Name;
    EXPECT_EQ(change->PointStop.Velocity, DynamicsMarkingVelocity(c.StopDM)) << c.Name;
  }
}

TEST(VoiceDynamicsVelocity, AChangeAfterAnEndedChangeStartsAtItsStopAndOneStillRunningAtTheDefault)
{
  tVoiceDynamicsList list;
  Add<tVoiceDynamicsMarking>(list, "p", 0);
  auto* first = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 1, 3);
  auto* second = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 3, 6);
  // The second crescendo starts at note 3, where the first stopped, so it begins at the first's
  // stop level mp (62) and rises one step to m.
  list.UpdateSoundDynamics(cBar);
  EXPECT_EQ(first->PointStop.DM, dmMP);
  EXPECT_EQ(second->Point.DM, dmMP);
  EXPECT_EQ(second->Point.Velocity, 62);
  EXPECT_EQ(second->PointStop.DM, dmM);

  tVoiceDynamicsList overlapping;
  AddChange<tVoiceDynamicsWedge>(overlapping, "crescendo", 1, 5);
  auto* inner = AddChange<tVoiceDynamicsWedge>(overlapping, "diminuendo", 3, 4);
  // The outer crescendo still runs at note 3, so the inner diminuendo takes no level from it. It
  // starts at the default dmM and steps down to dmMP.
  overlapping.UpdateSoundDynamics(cBar);
  EXPECT_EQ(inner->Point.DM, dmM);
  EXPECT_EQ(inner->PointStop.DM, dmMP);
}

TEST(VoiceDynamicsVelocity, NienteWedges)
{
  tVoiceDynamicsList list;
  Add<tVoiceDynamicsMarking>(list, "ff", 0);
  auto* fromNothing = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 1, 3, true);
  EXPECT_TRUE(fromNothing->Niente);
  // A niente start is dmN with velocity 10, whatever level the ff before it gives.
  list.UpdateSoundDynamics(cBar);
  EXPECT_EQ(fromNothing->Point.DM, dmN);
  EXPECT_EQ(fromNothing->Point.Velocity, 10) << "whatever comes before";

  struct tCase
  {
    const char* Name;
    bool Niente;
    bool Fades;
  };
  // Stop's last argument asks for a niente ending. Only "diminuendo" accepts it, ending at dmN
  // with velocity 10. Every other case clears Niente and leaves the stop unset, at dmNone and -1.
  const tCase stops[] = {{"diminuendo", true, true},
                         {"diminuendo", false, false},
                         {"crescendo", true, false},
                         {"decrescendo", true, false}};
  for (const auto& c : stops) {
    tVoiceDynamicsWedge wedge(c.Name, QString(), 2, 5, false);
    // Stop takes note 6, number 5, bar 1 and the niente request; the number matches the wedge's 5.
    wedge.Stop(6, 5, 1, c.Niente);
    EXPECT_EQ(wedge.Niente, c.Fades) << c.Name << c.Niente;
    EXPECT_EQ(wedge.PointStop.DM, c.Fades ? dmN : dmNone) << c.Name;
    EXPECT_EQ(wedge.PointStop.Velocity, c.Fades ? 10 : -1) << c.Name;
  }
}

TEST(VoiceDynamicsVelocity, ChangesWithoutLengthOrReversedHaveNoSlope)
{
  tWarnCatcher warnings;
  tVoiceDynamicsChange same("cresc", QString(), 2, 1, false);
  same.Point.Position = Pos(1, 0);
  same.PointStop.Position = Pos(1, 0);
  same.Point.Velocity = 50;
  same.PointStop.Velocity = 80;
  same.VelocityCoef = 3;
  // Start and stop at the same position leave no length, so the slope becomes 0 without a warning,
  // whatever the velocities and the earlier 3.
  same.UpdateSoundDynamics(cBar);
  EXPECT_EQ(same.VelocityCoef, 0);
  EXPECT_EQ(warnings.Count(), 0);

  same.PointStop.Position = Pos(0, 100);
  // bar 0 at 100 lies before the start, which the bar length 6720 turns into 6720 ticks: this is
  // reported and the slope is 0 again.
  same.UpdateSoundDynamics(cBar);
  EXPECT_EQ(same.VelocityCoef, 0);
  EXPECT_TRUE(warnings.Contains("UpdateSoundDynamics: error Start:6720 End:100"));
}

// ---------------------------------------------------------------------------------------------
// Import helpers

TEST(VoiceDynamicsChanges, StopReportsInconsistenciesAndStoresAllTheSame)
{
  tWarnCatcher warnings;
  tVoiceDynamicsLine line("cresc.", QString(), 4, 1, true);
  EXPECT_TRUE(line.Dashed);
  // Note 7, number 1 and bar 2 agree with the start, so nothing is reported.
  line.Stop(7, 1, 2);
  EXPECT_EQ(warnings.Count(), 0);
  EXPECT_EQ(line.PointStop.NoteIndex, 7);
  EXPECT_EQ(line.StopBarNum, 2);

  // This stop disagrees in three ways and each is reported, yet note 3 is still stored.
  line.Stop(3, 2, 0);
  EXPECT_TRUE(warnings.Contains("Stop: error aNumber:2 <> Number:1"));
  EXPECT_TRUE(warnings.Contains("Stop: error End Index:7 already set (Start Index:4)"));
  EXPECT_TRUE(warnings.Contains("Stop: error Start Index:4 End Index:3"));
  EXPECT_EQ(line.PointStop.NoteIndex, 3);

  struct tCase
  {
    int32_t StopBar;
    int32_t Bar;
    bool StopAtBar;
    bool Warned;
  };
  // With StopBarNum 3, ending in bar 3 leaves StopAtBar false, bar 4 sets it quietly, bar 6 sets
  // it with a warning, and bar 2, before the stop bar, leaves it false with a warning.
  const tCase bars[] = {{3, 3, false, false}, {3, 4, true, false}, {3, 6, true, true}, {3, 2, false, true}};
  for (const auto& c : bars) {
    warnings.Clear();
    tVoiceDynamicsChange change("dim", QString(), 0, 0, false);
    change.StopBarNum = c.StopBar;
    change.UpdateStopAtBar(c.Bar, -1);
    EXPECT_EQ(change.StopAtBar, c.StopAtBar) << c.Bar;
    EXPECT_EQ(warnings.Count() > 0, c.Warned) << c.Bar;
  }
}

TEST(VoiceDynamicsList, LookupsSearchFromTheEnd)
{
  tWarnCatcher warnings;
  tVoiceDynamicsList list;
  Add<tVoiceDynamicsMarking>(list, "p", 2);
  auto* later = Add<tVoiceDynamicsMarking>(list, "f", 2);
  auto* words = Add<tVoiceDynamicsWords>(list, "dolce", 2);
  auto* wedge1 = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 3, 5);
  auto* line = AddChange<tVoiceDynamicsLine>(list, "dim.", 3, 6);
  // There are two markings at note 2; searching from the end returns f, the later one.
  EXPECT_EQ(list.GetLastDynamicsMarking(2), later);
  EXPECT_EQ(list.GetLastDynamicsWords(2), words);
  // Change lookups take the number, and AddChange gives every change number 1.
  EXPECT_EQ(list.GetLastDynamicsWedge(1), wedge1);
  EXPECT_EQ(list.GetLastDynamicsLine(1), line);
  EXPECT_EQ(warnings.Count(), 0);

  EXPECT_EQ(list.GetLastDynamicsMarking(9), nullptr);
  EXPECT_EQ(list.GetLastDynamicsOtherMarking(2), nullptr);
  EXPECT_EQ(list.GetLastDynamicsWords(3), nullptr);
  EXPECT_EQ(list.GetLastDynamicsWedge(4), nullptr);
  EXPECT_EQ(list.GetLastDynamicsLine(4), nullptr);
  // Missing markings, wedges and lines are each reported; missing other markings and words are
  // not.
  EXPECT_EQ(warnings.Count(), 3) << "markings, wedges and lines are expected to exist";

  // Words have no sound velocity, so the item before note 3 is the f marking. The next one after
  // note 2 is the wedge at 3, and after note 4 there is none.
  EXPECT_EQ(list.GetPrevSoundVelocityItem(3, false), later);
  EXPECT_EQ(list.GetNextSoundVelocityItem(2, false), wedge1);
  EXPECT_EQ(list.GetNextSoundVelocityItem(4, false), nullptr);
  // The words at note 2 count as before note 5, but not as before note 2.
  EXPECT_EQ(list.GetPrevDynamicsWords(5, 2), words);
  EXPECT_EQ(list.GetPrevDynamicsWords(2, 2), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lines, order, markers at the ends of changes

TEST(VoiceDynamicsList, LinesOfWordsMarkingsAndChanges)
{
  tVoiceDynamicsList empty;
  EXPECT_EQ(empty.GetLines(), 0);
  // An empty list has no lines, even after UpdateLines.
  empty.UpdateLines();
  EXPECT_EQ(empty.Lines(), 0);

  // Words after a marking at one position, and words before a marking at another.
  tVoiceDynamicsList list;
  Add<tVoiceDynamicsMarking>(list, "p", 0);
  auto* words0 = Add<tVoiceDynamicsWords>(list, "dolce", 0);
  auto* words1 = Add<tVoiceDynamicsWords>(list, "espr.", 1);
  auto* mark1 = Add<tVoiceDynamicsMarking>(list, "f", 1);
  // Before UpdateLines runs, GetLines reports 1.
  EXPECT_EQ(list.GetLines(), 1);
  list.UpdateLines();
  EXPECT_EQ(list.Lines(), 2);
  EXPECT_EQ(words0->Number, 1);
  EXPECT_EQ(words1->Number, 1);
  EXPECT_EQ(mark1->Number, 0);

  // A change sends what starts before its stop to the second line.
  tVoiceDynamicsList changes;
  auto* wedge = AddChange<tVoiceDynamicsWedge>(changes, "crescendo", 0, 4);
  auto* inside = Add<tVoiceDynamicsMarking>(changes, "mf", 2);
  auto* atStop = Add<tVoiceDynamicsMarking>(changes, "f", 4);
  changes.UpdateLines();
  EXPECT_EQ(wedge->Number, 0);
  EXPECT_EQ(inside->Number, 1);
  EXPECT_EQ(atStop->Number, 0);
  EXPECT_EQ(changes.Lines(), 2);

  // A single item needs one line.
  tVoiceDynamicsList one;
  Add<tVoiceDynamicsMarking>(one, "p", 0);
  one.UpdateLines();
  EXPECT_EQ(one.Lines(), 1);
}

TEST(VoiceDynamicsList, SortByStartNoteThenChangesByStopKeepingOtherTies)
{
  tVoiceDynamicsList list;
  auto* a = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 3, 9);
  auto* b = Add<tVoiceDynamicsMarking>(list, "f", 3);
  auto* c = AddChange<tVoiceDynamicsLine>(list, "dim", 3, 5);
  auto* d = Add<tVoiceDynamicsWords>(list, "dolce", 1);
  auto* e = Add<tVoiceDynamicsMarking>(list, "p", 3);
  // Sorting orders by start note. Among the items at note 3, the two changes swap places by their
  // stop, 5 before 9, while the markings b and e stay where they were.
  list.Sort();
  const std::vector<tVoiceDynamics*> expected{d, c, b, a, e};
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_EQ(list[i], expected[size_t(i)]) << i;
}

TEST(VoiceDynamicsList, MarkersAtTheEndsOfChanges)
{
  tWarnCatcher warnings;
  tVoiceDynamicsList list;
  Add<tVoiceDynamicsMarking>(list, "pp", 0);
  Add<tVoiceDynamicsMarking>(list, "p", 2);
  auto* cresc = AddChange<tVoiceDynamicsWedge>(list, "crescendo", 2, 6);
  Add<tVoiceDynamicsWords>(list, "poco a poco", 4);
  Add<tVoiceDynamicsMarking>(list, "f", 6);
  Add<tVoiceDynamicsMarking>(list, "ff", 7);
  auto* plain = AddChange<tVoiceDynamicsWedge>(list, "diminuendo", 8, 10);
  list.UpdateSoundDynamics(cBar);
  // Each change takes the markings found at its start and stop notes: p at 2 and f at 6 for the
  // crescendo. The diminuendo from 8 to 10 has none at either end, since the ff at 7 does not
  // count.
  list.UpdateDynamicsChangeMarkers();
  EXPECT_EQ(cresc->Point.DM, dmP);
  EXPECT_EQ(cresc->PointStop.DM, dmF);
  EXPECT_EQ(cresc->PointStop.Velocity, 88) << "velocities are not touched";
  EXPECT_EQ(plain->Point.DM, dmNone);
  EXPECT_EQ(plain->PointStop.DM, dmNone);

  // The stop's dmF agrees with the f marking at its note 6, so the stop is flagged as including
  // it.
  list.UpdateDynamicsChangeStopMarkerIncluded(cresc->PointStop, 2);
  EXPECT_TRUE(cresc->PointStop.HasMarkeringIncluded);
  EXPECT_EQ(warnings.Count(), 0);

  tDynamicsPoint other = cresc->PointStop;
  other.DM = dmFF;
  // A copy claiming dmFF disagrees with that f: this is reported and the copy is left unflagged.
  list.UpdateDynamicsChangeStopMarkerIncluded(other, 2);
  EXPECT_FALSE(other.HasMarkeringIncluded);
  EXPECT_TRUE(warnings.Contains("UpdateDynamicsChangeStopMarkerIncluded: Error Marker f <> ff"));
}

// ---------------------------------------------------------------------------------------------
// Copies

TEST(VoiceDynamicsList, AssignCopiesEveryItemInItsOwnClass)
{
  tVoiceDynamicsList source;
  BuildGoldenList(source);
  auto* other = source.AddDynamics(std::make_unique<tVoiceDynamicsOtherMarking>("poco ", "", 0, -1, false));
  other->Point.Position = Pos(0, 0);
  // An other marking at note 0 and a dashed line from 6 to 8 join the golden list, making five
  // items.
  auto* line = AddChange<tVoiceDynamicsLine>(source, "dim.", 6, 8, true);
  line->StopBarNum = 2;
  source.UpdateLines();

  tVoiceDynamicsList copy;
  // Each item is copied in its own class and sorted by note: other marking (0), mf (2), wedge (3),
  // words (4), line (6).
  copy.Assign(&source);
  ASSERT_EQ(copy.Count(), 5);
  EXPECT_EQ(copy.Lines(), source.Lines());
  EXPECT_EQ(copy[0]->DT, dtOtherMarking) << "sorted by note";
  EXPECT_EQ(dynamic_cast<tVoiceDynamicsOtherMarking*>(copy[0])->DOM, tDynamicsOtherMarking::domNone)
      << "the qualifying word of a lone other marking is only its name";
  EXPECT_EQ(copy[0]->Name, "poco ");
  auto* mf = dynamic_cast<tVoiceDynamicsMarking*>(copy[1]);
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(mf->SoundDynamics, 100);
  EXPECT_TRUE(mf->OtherDynamics);
  EXPECT_EQ(mf->DOM, tDynamicsOtherMarking::domMeno);
  auto* wedge = dynamic_cast<tVoiceDynamicsWedge*>(copy[2]);
  ASSERT_NE(wedge, nullptr);
  EXPECT_TRUE(wedge->Niente);
  EXPECT_EQ(wedge->PointStop.NoteIndex, 5);
  // NumberId 7 is copied, even though the stream drops it.
  EXPECT_EQ(wedge->NumberId, 7);
  auto* copiedLine = dynamic_cast<tVoiceDynamicsLine*>(copy[4]);
  ASSERT_NE(copiedLine, nullptr);
  EXPECT_TRUE(copiedLine->Dashed);
  EXPECT_EQ(copiedLine->StopBarNum, 2);

  // Assigning nullptr empties the list.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Count(), 0);
}

TEST(VoiceDynamicsList, AssigningAcrossClassesCopiesOnlyTheCommonPart)
{
  tWarnCatcher warnings;
  tVoiceDynamicsWords words("dolce", "above", 3, -1, false);
  tVoiceDynamicsMarking marking("f", QString(), 0, -1, false);
  marking.SoundDynamics = 80;
  // Only the shared part is copied: name, note index and the type DT, which is why the wedge's
  // warning below names words. The marking's own SoundDynamics stays 80.
  marking.Assign(words);
  EXPECT_TRUE(warnings.Contains("tVoiceDynamicsMarking.Assign: error not tVoiceDynamicsMarking Type:words"));
  EXPECT_EQ(marking.Name, "dolce");
  EXPECT_EQ(marking.Point.NoteIndex, 3);
  EXPECT_EQ(marking.SoundDynamics, 80);

  tVoiceDynamicsWedge wedge("cresc", QString(), 0, 1, false);
  wedge.Assign(marking);
  EXPECT_TRUE(warnings.Contains("tVoiceDynamicsChange.Assign: error not tVoiceDynamicsChange Type:words"));
}

// ---------------------------------------------------------------------------------------------
// Stream

TEST(VoiceDynamicsStream, WritesTheHandBuiltLayout)
{
  tVoiceDynamicsList list;
  BuildGoldenList(list);
  // The three items fit on one line, which the header records.
  EXPECT_EQ(list.GetLines(), 1);
  EXPECT_EQ(Written(list), Hex(cGoldenList));

  for (auto version : {tVoiceListVersion::vlv60, tVoiceListVersion::vlv80})
    EXPECT_TRUE(Written(list, version).isEmpty());
}

TEST(VoiceDynamicsStream, ReadsTheHandBuiltLayout)
{
  tWarnCatcher warnings;
  tVoiceDynamicsList list;
  // Every written field comes back except NumberId, which is not in the stream and reads as -1;
  // writing the list again gives the same bytes.
  ASSERT_TRUE(ReadInto(list, Hex(cGoldenList)));
  EXPECT_EQ(warnings.Count(), 0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Lines(), 1);

  auto* mf = dynamic_cast<tVoiceDynamicsMarking*>(list[0]);
  ASSERT_NE(mf, nullptr);
  EXPECT_EQ(mf->Name, "mf");
  EXPECT_EQ(mf->Placement, tNotationPlacement::npBelow);
  EXPECT_EQ(mf->Point.NoteIndex, 2);
  EXPECT_EQ(mf->Point.Position.BarNum, 0);
  EXPECT_EQ(mf->Point.Position.PositionInBar, 3360);
  EXPECT_EQ(mf->Point.DM, dmMF);
  EXPECT_EQ(mf->Point.Velocity, 75);
  EXPECT_EQ(mf->SoundDynamics, 100);
  EXPECT_TRUE(mf->OtherDynamics);
  EXPECT_EQ(mf->DOM, tDynamicsOtherMarking::domMeno);

  auto* wedge = dynamic_cast<tVoiceDynamicsWedge*>(list[1]);
  ASSERT_NE(wedge, nullptr);
  EXPECT_EQ(wedge->Name, "crescendo");
  EXPECT_EQ(wedge->Number, 1);
  EXPECT_EQ(wedge->DC, dcCrescendo);
  EXPECT_EQ(wedge->VelocityCoef, 0.5f);
  EXPECT_TRUE(wedge->Niente);
  EXPECT_EQ(wedge->NumberId, -1);
  EXPECT_EQ(wedge->PointStop.NoteIndex, 5);
  EXPECT_EQ(wedge->PointStop.Position.BarNum, 2);
  EXPECT_EQ(wedge->PointStop.Position.PositionInBar, 1680);
  EXPECT_EQ(wedge->PointStop.DM, dmF);
  EXPECT_EQ(wedge->PointStop.Velocity, 88);
  EXPECT_TRUE(wedge->StopAtBar);

  auto* words = dynamic_cast<tVoiceDynamicsWords*>(list[2]);
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->Name, "dolce");
  EXPECT_EQ(words->Point.Velocity, -1);

  EXPECT_EQ(Written(list), Hex(cGoldenList));
}

TEST(VoiceDynamicsStream, LineAndOtherMarkingRoundTrip)
{
  tVoiceDynamicsList list;
  auto* line = AddChange<tVoiceDynamicsLine>(list, "dim.", 1, 3, true);
  line->PointStop.UpdateDynamics(dmPP);
  list.AddDynamics(std::make_unique<tVoiceDynamicsOtherMarking>("poco ", "above", 5, -1, false));
  // The line and the other marking have no golden bytes, so they are checked by writing and
  // reading back.
  const QByteArray bytes = Written(list);
  // The line's flags byte carries the dashed bit: 20-byte record, name "dim." (2 + 4), change
  // kind and slope, then the flags.
  EXPECT_EQ(uint8_t(bytes[8 + 20 + 6 + 5]), 0x04);

  tVoiceDynamicsList back;
  ASSERT_TRUE(ReadInto(back, bytes));
  ASSERT_EQ(back.Count(), 2);
  auto* readLine = dynamic_cast<tVoiceDynamicsLine*>(back[0]);
  ASSERT_NE(readLine, nullptr);
  EXPECT_TRUE(readLine->Dashed);
  EXPECT_EQ(readLine->DC, dcDiminuendo);
  EXPECT_EQ(readLine->PointStop.DM, dmPP);
  EXPECT_EQ(back[1]->DT, dtOtherMarking);
  EXPECT_EQ(back[1]->Name, "poco ");
  EXPECT_EQ(back[1]->Placement, tNotationPlacement::npAbove);
}

TEST(VoiceDynamicsStream, AnItemWithoutAUsableTypeFailsTheRead)
{
  tWarnCatcher warnings;
  // Count 2, but only the header and one words item: the second type byte is missing.
  const QByteArray oneWords = Hex("03 00 00  04 00 00 00  01 00 00 00  48 03 00 00  00  FF FF FF FF  00 00");
  tVoiceDynamicsList missing;
  // The count promises two items, but the read fails after the first, which stays in the list.
  EXPECT_FALSE(ReadInto(missing, Hex("02 00 00 00  05 00 00 00") + oneWords));
  EXPECT_EQ(missing.Count(), 1);
  EXPECT_EQ(missing.Lines(), 0) << "the line count is taken only after every item";
  EXPECT_TRUE(warnings.Contains("ReadStream: error ReadByteFromStream returned false"));

  // A type byte 0 is not an item.
  tVoiceDynamicsList zero;
  // The second item starts with type byte 0: this is reported and reading stops after the first
  // item.
  EXPECT_FALSE(ReadInto(zero, Hex("02 00 00 00  01 00 00 00") + oneWords + Hex("00") + oneWords.mid(1)));
  EXPECT_EQ(zero.Count(), 1);
  EXPECT_TRUE(warnings.Contains("ReadStream: error unknown dynamics type:0"));
}

TEST(VoiceDynamicsStream, ShortReadsFailAndKeepWhatWasRead)
{
  const QByteArray golden = Hex(cGoldenList);
  tVoiceDynamicsList header;
  // Seven bytes cannot hold the header, so nothing is read.
  EXPECT_FALSE(ReadInto(header, golden.left(7)));
  EXPECT_EQ(header.Count(), 0);

  // Every cut inside the items fails; the item that was cut stays in the list.
  for (int cut = 9; cut < golden.size(); ++cut) {
    tVoiceDynamicsList list;
    EXPECT_FALSE(ReadInto(list, golden.left(cut))) << cut;
    EXPECT_GE(list.Count(), 1) << cut;
    EXPECT_EQ(list.Lines(), 0) << cut;
  }
  tVoiceDynamicsList other;
  // Read as vlv80, the same bytes fail at once and nothing is added.
  EXPECT_FALSE(ReadInto(other, golden, tVoiceListVersion::vlv80));
  EXPECT_EQ(other.Count(), 0);
}

TEST(VoiceDynamicsStream, CodesWithoutMeaningRaise)
{
  const QByteArray golden = Hex(cGoldenList);
  struct tCase
  {
    int Offset;
    uint8_t Value;
    const char* Message;
  };
  // Each case overwrites one byte of the golden bytes with a value outside its code range. The
  // read must throw eUnsupportedFeature with exactly the given text, and a read that returns
  // normally counts as a failure.
  const tCase cases[] = {
      {8, 6, "tVoiceDynamicsList.ReadStream: Unsupported value of Dynamics Type:6 Max:5 other"},
      {9, 3, "tVoiceDynamics: Unsupported value of Dynamics Placement"},
      {8 + 15, 32, "tVoiceDynamics: Unsupported value of Dynamics Markings"},
      {8 + 24 + 5, 5, "tVoiceDynamicsMarking: Unsupported value of Dynamics Other Marking"},
      {8 + 30 + 31, 6, "tVoiceDynamicsChange: Unsupported value of Dynamics Change"},
  };
  for (const auto& c : cases) {
    QByteArray bytes = golden;
    bytes[c.Offset] = char(c.Value);
    tVoiceDynamicsList list;
    try {
      ReadInto(list, bytes);
      ADD_FAILURE() << c.Message;
    } catch (const eUnsupportedFeature& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), c.Message);
    }
  }

  // The stop point's marking is not checked.
  QByteArray stop = golden;
  // The value 40 is written into the wedge's stop point, and the read still succeeds.
  stop[8 + 30 + 31 + 6 + 12] = char(40);
  tVoiceDynamicsList list;
  EXPECT_TRUE(ReadInto(list, stop));
}

TEST(VoiceDynamicsStream, AnItemOfAnotherTypeKeepsItsClass)
{
  tWarnCatcher warnings;
  QBuffer buffer;
  buffer.setData(Hex("03 00 00  04 00 00 00  01 00 00 00  48 03 00 00  00  FF FF FF FF  00 00"));
  buffer.open(QIODevice::ReadOnly);
  tVoiceDynamicsOtherMarking other(QString(), QString(), -1, -1, false);
  // A tVoiceDynamicsOtherMarking reading a words record succeeds but keeps its own DT, and the
  // mismatch is reported.
  EXPECT_TRUE(other.ReadStream(buffer, tVoiceListVersion::vlv80in60));
  EXPECT_EQ(other.DT, dtOtherMarking);
  EXPECT_TRUE(warnings.Contains("tVoiceDynamics.ReadStream: error DT:other <> Type:words"));
}
