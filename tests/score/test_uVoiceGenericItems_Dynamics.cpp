#include "score/uVoiceGenericItems.h"

#include "score/kvScoreTestEnv.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

using enum tImportMusicXmlProcessType;
using enum tNoteValue;

namespace {

// A voice of quarter notes and the dynamics the import fills through the score's item list.
class tVoiceDynamicsTest : public tStaffVoiceTest
{
protected:
  void Quarters(int aCount)
  {
    fVoice->BeginUpdate();
    for (int i = 0; i < aCount; ++i)
      Mono(60 + i % 12);
    fVoice->EndUpdate();
  }
  tVoiceDynamicsList& Dynamics() { return *fItems.GetVoiceDynamicsList(fVoice.get(), true); }
  tVoiceItemDynamicsList& Item()
  {
    Dynamics();
    return *fItems.GetRelatedDynamicsList(fVoice.get(), true);
  }

  tVoiceDynamicsMarking* Marking(const char* aName, int aNote)
  {
    return static_cast<tVoiceDynamicsMarking*>(
        Dynamics().AddDynamics(std::make_unique<tVoiceDynamicsMarking>(aName, "below", aNote, -1, false)));
  }
  tVoiceDynamicsWedge* Wedge(const char* aType, int aStart, int aStop, int aStopBar)
  {
    auto* wedge = static_cast<tVoiceDynamicsWedge*>(
        Dynamics().AddDynamics(std::make_unique<tVoiceDynamicsWedge>(aType, "below", aStart, 1, false)));
    wedge->Stop(aStop, 1, aStopBar, false);
    return wedge;
  }
  void Import()
  {
    fItems.ImportMusicXmlUpdate(fVoice.get(), impParsed, 0);
    Dynamics().Sort();
    fItems.ImportMusicXmlUpdate(fVoice.get(), impSorted, 0);
  }
  std::vector<int> Velocities() const
  {
    std::vector<int> result;
    for (const tNote* note : *fVoice)
      result.push_back(note->Accentuation());
    return result;
  }

  tVoiceGenericItemList fItems;
};

}  // namespace

TEST_F(tVoiceDynamicsTest, ACrescendoRisesFromItsMarkingToTheMarkingAtItsStop)
{
  Quarters(12);
  Marking("p", 0);
  Wedge("crescendo", 4, 8, 2);
  Marking("f", 8);
  tWarnCatcher warnings;
  Import();
  // 39 velocity steps over the 6720 ticks of the wedge: 9.75, 19.5 and 29.25 per quarter.
  EXPECT_EQ(Velocities(), (std::vector<int>{49, 49, 49, 49, 49, 59, 69, 78, 88, 88, 88, 88}));
  EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(tVoiceDynamicsTest, ASoundDynamicsValueSetsTheLevelAtTheStop)
{
  Quarters(12);
  Marking("p", 0);
  Wedge("crescendo", 4, 8, 2);
  Marking("f", 8)->SetSoundDynamics(8, 100);
  Import();
  // 41 steps: 10.25, 20.5, 30.75 (the slope is kept as a 32-bit float, which puts 20.5 just
  // above the half).
  EXPECT_EQ(Velocities(), (std::vector<int>{49, 49, 49, 49, 49, 59, 70, 80, 90, 90, 90, 90}));
}

TEST_F(tVoiceDynamicsTest, NotesBeforeTheFirstMarkingGetTheDefaultLevel)
{
  Quarters(8);
  Marking("mf", 5);
  Import();
  EXPECT_EQ(Velocities(), (std::vector<int>{70, 70, 70, 70, 70, 75, 75, 75}));
}

TEST_F(tVoiceDynamicsTest, AnAccentKeepsTheLevelOfTheNotesAfterIt)
{
  Quarters(8);
  Marking("p", 0);
  Marking("sfz", 3);
  Marking("f", 6);
  tWarnCatcher warnings;
  Import();
  EXPECT_EQ(Velocities(), (std::vector<int>{49, 49, 49, 49, 49, 49, 88, 88}));
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join("|").toStdString();

  // An accent before any level: the default level goes on.
  tVoiceGenericItemList items;
  tVoiceStaff other(true, tVoiceRole::vrQuestion, QStringLiteral("other"));
  other.SetSystem(&fSystem);
  other.SetTimeSignature(&fTime);
  for (int i = 0; i < 3; ++i)
    other.AddMonophonicNote(kvScoreTest::MakeNote(60).release());
  items.GetVoiceDynamicsList(&other, true)
      ->AddDynamics(std::make_unique<tVoiceDynamicsMarking>("fz", "", 1, -1, false));
  items.ImportMusicXmlUpdate(&other, impParsed, 0);
  items.ImportMusicXmlUpdate(&other, impSorted, 0);
  for (const tNote* note : other)
    EXPECT_EQ(note->Accentuation(), 70);
}

TEST_F(tVoiceDynamicsTest, RestsAndAccentedNotes)
{
  fVoice->BeginUpdate();
  Mono(60);
  Mono(-1);
  Mono(62);
  Mono(64);
  Mono(65);
  Mono(67);
  fVoice->EndUpdate();
  (*fVoice)[2]->SetAccentuation(100);  // under a marking: kept
  (*fVoice)[4]->SetAccentuation(60);   // under a change: raised by the change
  Marking("mp", 0);
  Wedge("crescendo", 3, 5, 1);
  Import();
  // The wedge from mp (62) stops one step louder at m (70): 8 steps over 3360 ticks.
  EXPECT_EQ(Velocities(), (std::vector<int>{62, 0, 100, 62, 60 + 4, 70}));
}

TEST_F(tVoiceDynamicsTest, AVoiceWithoutDynamicsIsLeftAlone)
{
  Quarters(4);
  (*fVoice)[1]->SetAccentuation(90);
  Item();  // an empty dynamics item
  const std::vector<int> before = Velocities();
  for (auto step : {impParsed, impPickupRests, impSorted})
    fItems.ImportMusicXmlUpdate(fVoice.get(), step, 840);
  EXPECT_EQ(Velocities(), before);
  EXPECT_EQ(before[1], 90);
}

TEST_F(tVoiceDynamicsTest, ItemsAreKeptOnNotesOfTheVoice)
{
  Quarters(6);
  auto* late = Marking("p", 9);                 // beyond the last note: moved to it
  auto* lost = Marking("f", -1);                // never placed: removed
  auto* pastEnd = Wedge("crescendo", 2, 6, 1);  // stops just after the last note
  Wedge("diminuendo", 1, 7, 1);                 // stops beyond: removed
  fItems.ImportMusicXmlUpdate(fVoice.get(), impParsed, 0);
  ASSERT_EQ(Dynamics().Count(), 2);
  EXPECT_EQ(Dynamics()[0], late);
  EXPECT_EQ(late->Point.NoteIndex, 5);
  EXPECT_TRUE(late->Point.Position.IsEqual(tNotePosition::Create(1, 1680)));
  EXPECT_EQ(Dynamics()[1], pastEnd);
  EXPECT_EQ(pastEnd->PointStop.NoteIndex, 5);
  EXPECT_TRUE(pastEnd->PointStop.Position.IsEqual(tNotePosition::Create(2, 0)));
  EXPECT_TRUE(pastEnd->StopAtBar);
  (void)lost;

  // In an empty voice nothing stays.
  tVoiceGenericItemList items;
  tVoiceStaff empty(true, tVoiceRole::vrQuestion, QStringLiteral("empty"));
  empty.SetTimeSignature(&fTime);
  items.GetVoiceDynamicsList(&empty, true)->AddDynamics(std::make_unique<tVoiceDynamicsMarking>("p", "", 0, -1, false));
  items.ImportMusicXmlUpdate(&empty, impParsed, 0);
  EXPECT_EQ(items.GetVoiceDynamicsList(&empty, false)->Count(), 0);
}

TEST_F(tVoiceDynamicsTest, PickupRestsMoveTheFirstBarsItemsAndReLinkEveryItem)
{
  // The voice after an eighth of pickup rests was put in front: rest, three quarters and an
  // eighth fill bar 0; bars 1 and 2 hold quarters.
  fVoice->BeginUpdate();
  Mono(-1, nvEighth);
  Mono(60);
  Mono(62);
  Mono(64);
  Mono(65, nvEighth);
  for (int i = 0; i < 6; ++i)
    Mono(67);
  fVoice->EndUpdate();

  // The items as the import placed them before the rests: p at the first note (bar 0, 0); f
  // and a crescendo in bar 1 that ends at the bar line after it, where note 8 (now 9) starts.
  auto* p = Marking("p", 0);
  p->Point.Position = tNotePosition::Create(0, 0);
  auto* f = Marking("f", 4);
  f->Point.Position = tNotePosition::Create(1, 0);
  auto* cresc = Wedge("crescendo", 4, 8, 1);
  cresc->Point.Position = tNotePosition::Create(1, 0);
  cresc->PointStop.Position = tNotePosition::Create(2, 0);
  cresc->StopAtBar = true;

  tWarnCatcher warnings;
  fItems.ImportMusicXmlUpdate(fVoice.get(), impPickupRests, 840);
  EXPECT_TRUE(p->Point.Position.IsEqual(tNotePosition::Create(0, 840)));
  EXPECT_EQ(p->Point.NoteIndex, 1);
  EXPECT_EQ(f->Point.NoteIndex, 5);
  EXPECT_EQ(cresc->Point.NoteIndex, 5);
  EXPECT_EQ(cresc->PointStop.NoteIndex, 9) << "the note at the bar line";
  EXPECT_EQ(warnings.Count(), 0);

  fItems.ImportMusicXmlUpdate(fVoice.get(), impSorted, 0);
  // From f (88) one step up to ff (101) over bar 1: 3.25, 6.5 (just above the half through the
  // 32-bit slope) and 9.75 per quarter.
  EXPECT_EQ(Velocities(), (std::vector<int>{0, 49, 49, 49, 49, 88, 91, 95, 98, 101, 101}));
}

TEST_F(tVoiceDynamicsTest, ShowsNothingOfItsOwnAndCopiesNothing)
{
  Quarters(4);
  Marking("p", 0);
  Item().UpdateStaveLines();
  EXPECT_TRUE(Item().HasDynamics());
  EXPECT_FALSE(Item().ShowDynamics());
  EXPECT_EQ(fSystem[0]->DynamicsLines(), 0);

  tVoiceItemDynamicsList copy;
  copy.SetRelatedVoice(fVoice.get());
  copy.Assign(&Item());
  copy.AssignRange(&Item(), tNotePosition::Create(0, 0), tNotePosition::Create(0, 6720), tAssignMode::amPreview);
  EXPECT_FALSE(copy.HasContent());

  tWarnCatcher warnings;
  tVoiceItemDynamicsList orphan;
  orphan.VoiceDynamicsList()->AddDynamics(std::make_unique<tVoiceDynamicsMarking>("p", "", 0, -1, false));
  orphan.ImportMusicXmlUpdate(impSorted, 0);
  EXPECT_TRUE(warnings.Contains("tVoiceItemDynamicsList.ApplyAccentuation: RelatedVoice not assigned"));
  tVoiceItemClapList claps;
  copy.Assign(&claps);
  EXPECT_TRUE(warnings.Contains("Assign: SourceVoiceGenericItem not tVoiceItemDynamicsList"));
}

TEST_F(tVoiceDynamicsTest, ItemsArePlacedAtTheirNotes)
{
  Quarters(4);
  for (int i = 0; i < 4; ++i)
    (*fVoice)[i]->SetXPos(100 + 50 * i);
  auto* p = Marking("p", 1);
  auto* toEnd = Wedge("crescendo", 2, 4, 0);  // stops after the last note, at the bar line
  toEnd->StopAtBar = true;
  auto* inside = Wedge("diminuendo", 0, 3, 0);
  Item().SetPosition(p);
  Item().SetPosition(toEnd);
  Item().SetPosition(inside);
  EXPECT_EQ(p->Point.fXPos, 150);
  EXPECT_EQ(toEnd->Point.fXPos, 200);
  EXPECT_EQ(toEnd->PointStop.fXPos, 0);
  EXPECT_EQ(inside->PointStop.fXPos, 250);

  tWarnCatcher warnings;
  auto* lost = Marking("f", 7);
  lost->Point.fXPos = 33;
  Item().SetPosition(lost);
  EXPECT_EQ(lost->Point.fXPos, 33);
  EXPECT_TRUE(warnings.Contains("SetPosition: error Note Index:7 Count:4"));
  Item().SetPosition(nullptr);
  EXPECT_TRUE(warnings.Contains("SetPosition: Dynamics not assigned"));
}
