// The rhythm value selection lists: what is offered, the rules after a click, the bar limiting the
// values, and the one-at-a-time time signature choice.
#include "screens/setup/uVMRhythmSelection.h"

#include "foundation/uOSDialogs.h"
#include "setup/uExSetup.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using enum tNoteValue;
using enum tNoteType;
using enum tTimeSignatureIndex;

// Fixture holding full note and time-signature lists (false gives the full sets; the reduced ones
// are built with true below). Their change callbacks count events, and the helpers find items and
// set or read the selection.
class tRhythmSelectionTest : public ::testing::Test
{
public:
  tRhythmSelectionTest()
      : fNotes(false, [this](tSender) { ++fNoteEvents; }), fTimes(false, [this](tSender) { ++fTimeEvents; })
  {}

  tNoteValueSelectionItem* Note(tNoteValue aValue, tNoteType aType = ntNormal)
  {
    return fNotes.GetNoteValueList(aType)->GetNoteValueItem(aValue);
  }
  tNoteValueSelectionItem* Rest(tNoteValue aValue, tNoteType aType = ntNormal)
  {
    return fNotes.GetRestValueList(aType)->GetNoteValueItem(aValue);
  }
  tNotePatternSelectionItem* Pattern(int aID)
  {
    // Searches every pattern group for the ID and gives nullptr when none matches.
    for (int g = 0; g < fNotes.SpecialPatternsGroupCount(); ++g)
      for (int i = 0; i < fNotes.GetSpecialPatterns(g)->Count(); ++i)
        if (fNotes.GetSpecialPatterns(g)->GetItem(i)->PatternID() == aID)
          return fNotes.GetSpecialPatterns(g)->GetItem(i);
    return nullptr;
  }
  // The time signature item comes from fTimes, the full list.
  void UseTimeSignature(tTimeSignatureIndex aTs) { fNotes.SetTimeSignature(fTimes.GetTimeSignatureItem(aTs)); }
  // Every selected item's text, notes then patterns.
  QStringList Chosen()
  {
    QStringList result;
    for (int i = 0; i < fNotes.Count(); ++i)
      if (fNotes.Item(i)->Selected())
        result << fNotes.Item(i)->AsString();
    // Patterns get a "P" prefix so that pattern 1 cannot be mistaken for the whole note "1".
    for (int g = 0; g < fNotes.SpecialPatternsGroupCount(); ++g)
      for (int i = 0; i < fNotes.GetSpecialPatterns(g)->Count(); ++i)
        if (fNotes.GetSpecialPatterns(g)->GetItem(i)->Selected())
          result << "P" + fNotes.GetSpecialPatterns(g)->GetItem(i)->AsString();
    return result;
  }
  // Calls SetSelected on every note, rest and pattern directly rather than through ItemClicked,
  // then selects the given items.
  void ChooseOnly(std::initializer_list<tRhythmBaseSelectionItem*> aItems)
  {
    for (int i = 0; i < fNotes.Count(); ++i)
      fNotes.Item(i)->SetSelected(false);
    for (int g = 0; g < fNotes.SpecialPatternsGroupCount(); ++g)
      for (int i = 0; i < fNotes.GetSpecialPatterns(g)->Count(); ++i)
        fNotes.GetSpecialPatterns(g)->GetItem(i)->SetSelected(false);
    for (auto* item : aItems)
      item->SetSelected(true);
  }

  // The counters are declared before the lists, so they are initialised before the lists that
  // capture them are built.
  int fNoteEvents = 0;
  int fTimeEvents = 0;
  tVMNoteValueSelectionList fNotes;
  tVMTimeSignatureSelectionList fTimes;
};

TEST_F(tRhythmSelectionTest, FullAndReducedSetsOfferTheirValuesLengthsAndTexts)
{
  // Full sets: lists, counts and the first value's column.
  struct tRow
  {
    tNoteType Type;
    int Notes, Rests, NoteIndent, RestIndent;
  };
  // Full sets hold 6 normal, 5 dotted, 4 triplet and 3 quintuplet and septuplet values, with as
  // many rests. Triplets start one column in; quintuplets and septuplets start two columns in.
  for (const tRow& row : std::initializer_list<tRow>{{ntNormal, 6, 6, 0, 0},
                                                     {ntDotted, 5, 5, 0, 0},
                                                     {ntTriplet, 4, 4, 1, 1},
                                                     {ntQuintuplet, 3, 3, 2, 2},
                                                     {ntSeptuplet, 3, 3, 2, 2}}) {
    SCOPED_TRACE(static_cast<int>(row.Type));
    EXPECT_EQ(fNotes.GetNoteValueList(row.Type)->Count(), row.Notes);
    EXPECT_EQ(fNotes.GetRestValueList(row.Type)->Count(), row.Rests);
    EXPECT_EQ(fNotes.GetNoteValueList(row.Type)->GUIindent(), row.NoteIndent);
    EXPECT_EQ(fNotes.GetRestValueList(row.Type)->GUIindent(), row.RestIndent);
    // Only normal and dotted rests may stand alone.
    EXPECT_EQ(fNotes.GetRestValueList(row.Type)->RestsCanStandAlone(), row.Type == ntNormal || row.Type == ntDotted);
  }
  // The notes and rests of all five types: 2 × (6 + 5 + 4 + 3 + 3) = 42 items.
  EXPECT_EQ(fNotes.Count(), 2 * (6 + 5 + 4 + 3 + 3));
  EXPECT_EQ(fNotes.Item(0)->AsString(), "1");  // notes before rests, longest first
  // Index 6 is the first rest, right after the six normal notes. So the normal rests come before
  // any dotted note.
  EXPECT_EQ(fNotes.Item(6)->AsString(), "R1");
  EXPECT_EQ(fNotes.SpecialPatternsGroupCount(), 3);
  EXPECT_EQ(fTimes.TimeSignaturesGroupCount(), 3);
  EXPECT_EQ(fTimes.GetTimeSignatureGroup(2)->Count(), 7);
  EXPECT_EQ(fTimes.Count(), 0);

  // Texts and lengths.
  EXPECT_EQ(Rest(nvEighth, ntDotted)->AsString(), "R8.");
  EXPECT_EQ(Note(nvEighth, ntTriplet)->AsString(), "8^3");
  EXPECT_EQ(Note(nv16th, ntQuintuplet)->AsString(), "16^5");
  EXPECT_EQ(Rest(nvQuarter, ntSeptuplet)->AsString(), "R4^7");
  // Examples of tick lengths: triplet eighth 1680, triplet quarter 3360 (twice that), septuplet
  // quarter 6720 (twice again).
  EXPECT_EQ(Note(nvEighth, ntTriplet)->LengthTicks(), 1680);
  EXPECT_EQ(Note(nvQuarter, ntTriplet)->LengthTicks(), 3360);
  EXPECT_EQ(Note(nvQuarter, ntSeptuplet)->LengthTicks(), 6720);
  EXPECT_TRUE(Note(nv16th, ntDotted)->LengthIsDotted());
  EXPECT_FALSE(Note(nvWhole)->LengthIsDotted());
  EXPECT_FALSE(Note(nv16th, ntTriplet)->LengthIsDotted());
  // Of patterns 0 to 7, only 1 and 3 are dotted. Pattern 7 lasts as long as a triplet quarter.
  for (int id = 0; id < 8; ++id)
    EXPECT_EQ(Pattern(id)->LengthIsDotted(), id == 1 || id == 3) << id;
  EXPECT_EQ(Pattern(7)->LengthTicks(), 3360);
  EXPECT_EQ(fTimes.GetTimeSignatureItem(ts6_8)->AsString(), "6/8");

  // Reduced sets: empty quintuplet and septuplet lists, two pattern groups, one time signature group.
  tVMNoteValueSelectionList reduced(true, nullptr);
  tVMTimeSignatureSelectionList reducedTimes(true, nullptr);
  EXPECT_EQ(reduced.GetNoteValueList(ntNormal)->Count(), 5);
  EXPECT_EQ(reduced.GetRestValueList(ntNormal)->Count(), 4);
  EXPECT_EQ(reduced.GetRestValueList(ntNormal)->GUIindent(), 1);
  EXPECT_EQ(reduced.GetNoteValueList(ntDotted)->Count(), 3);
  EXPECT_EQ(reduced.GetNoteValueList(ntTriplet)->Count(), 3);
  EXPECT_EQ(reduced.GetNoteValueList(ntQuintuplet)->Count(), 0);
  EXPECT_EQ(reduced.GetRestValueList(ntSeptuplet)->GUIindent(), 0);
  // The reduced sets have two pattern groups and one time-signature group. That group lacks 2/4
  // but keeps 6/8.
  EXPECT_EQ(reduced.SpecialPatternsGroupCount(), 2);
  EXPECT_EQ(reducedTimes.TimeSignaturesGroupCount(), 1);
  EXPECT_EQ(reducedTimes.GetTimeSignatureItem(ts2_4), nullptr);
  ASSERT_NE(reducedTimes.GetTimeSignatureItem(ts6_8), nullptr);

  // Unprefixed assertions raise before anything is read.
  EXPECT_THROW(tNotePatternSelectionItem(8), eAssertionFailed);
  EXPECT_THROW(fNotes.GetSpecialPatterns(3), eAssertionFailed);
  EXPECT_THROW(reduced.GetSpecialPatterns(2), eAssertionFailed);
  EXPECT_THROW(reducedTimes.GetTimeSignatureGroup(1), eAssertionFailed);
}

TEST_F(tRhythmSelectionTest, ClicksKeepTheChoiceUsable)
{
  // Each case gives a time signature, a starting selection, the clicked item, the value passed
  // with the click, and the selection expected afterwards in Chosen order.
  struct tCase
  {
    const char* Name;
    tTimeSignatureIndex Ts;
    std::function<void(tRhythmSelectionTest&)> Arrange;
    std::function<tRhythmBaseSelectionItem*(tRhythmSelectionTest&)> Clicked;
    bool NewValue;
    QStringList Expected;
  };
  // The cases show these rules. The quarter and the eighth stand in for each other when the only
  // value is removed. In 4/4, a dotted quarter or pattern 1 brings the eighth, but not in 6/8. A
  // triplet note and its rest come and go together. A half alone in 3/4 gets the eighth.
  const std::vector<tCase> cases{
      {"quarter only, deselected: the eighth",
       ts4_4,
       [](auto& t) { t.ChooseOnly({t.Note(nvQuarter)}); },
       [](auto& t) { return t.Note(nvQuarter); },
       false,
       {"8"}},
      {"eighth only, deselected: the quarter",
       ts4_4,
       [](auto& t) { t.ChooseOnly({t.Note(nvEighth)}); },
       [](auto& t) { return t.Note(nvEighth); },
       false,
       {"4"}},
      {"dotted quarter with the quarter: the eighth too",
       ts4_4,
       [](auto& t) { t.ChooseOnly({t.Note(nvQuarter)}); },
       [](auto& t) { return t.Note(nvQuarter, ntDotted); },
       true,
       {"4", "8", "4."}},
      {"pattern 1 with the quarter: the eighth too",
       ts4_4,
       [](auto& t) { t.ChooseOnly({t.Note(nvQuarter)}); },
       [](auto& t) { return t.Pattern(1); },
       true,
       {"4", "8", "P1"}},
      {"6/8: the dotted quarter stands with the quarter",
       ts6_8,
       [](auto& t) { t.ChooseOnly({t.Note(nvQuarter)}); },
       [](auto& t) { return t.Note(nvQuarter, ntDotted); },
       true,
       {"4", "4."}},
      {"eighth deselected takes the dotted quarter along",
       ts4_4,
       [](auto& t) {
         // Nothing is added back here: deselecting the eighth also clears the dotted quarter and
         // leaves an empty choice.
         t.ChooseOnly({t.Note(nvEighth), t.Note(nvQuarter, ntDotted)});
       },
       [](auto& t) { return t.Note(nvEighth); },
       false,
       {}},
      {"a triplet eighth deselected takes its rest",
       ts4_4,
       [](auto& t) {
         t.ChooseOnly({t.Note(nvQuarter), t.Note(nvEighth, ntTriplet), t.Rest(nvEighth, ntTriplet)});
       },
       [](auto& t) { return t.Note(nvEighth, ntTriplet); },
       false,
       {"4"}},
      {"a triplet eighth rest brings its note",
       ts4_4,
       [](auto& t) { t.ChooseOnly({t.Note(nvQuarter)}); },
       [](auto& t) { return t.Rest(nvEighth, ntTriplet); },
       true,
       {"4", "8^3", "R8^3"}},
      {"a half note alone in 3/4 needs the eighth",
       ts3_4,
       [](auto& t) { t.ChooseOnly({}); },
       [](auto& t) { return t.Note(nvHalf); },
       true,
       {"2", "8"}},
  };
  // The time signature is set before Arrange because a bar change can deselect values. The counter
  // is reset after Arrange, so each click must raise exactly one event.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    UseTimeSignature(c.Ts);
    c.Arrange(*this);
    fNoteEvents = 0;
    fNotes.ItemClicked(c.Clicked(*this), c.NewValue);
    EXPECT_EQ(Chosen(), c.Expected);
    EXPECT_EQ(fNoteEvents, 1);
  }
}

TEST_F(tRhythmSelectionTest, TheBarDisablesLongerValuesWithOneEvent)
{
  UseTimeSignature(ts4_4);
  // The 4/4 choice includes values longer than a 3/8 bar, such as the half, the triplet quarter
  // and pattern 7.
  ChooseOnly(
      {Note(nvHalf), Note(nvQuarter), Note(nvQuarter, ntDotted), Note(nvQuarter, ntTriplet), Pattern(1), Pattern(7)});
  fNoteEvents = 0;
  // Switching to 3/8 deselects and disables the values too long for the bar, in one event. The
  // quarter, the dotted quarter and pattern 1 stay. The dotted half rest, never chosen, is
  // disabled as well.
  UseTimeSignature(ts3_8);
  EXPECT_EQ(fNoteEvents, 1);
  EXPECT_EQ(Chosen(), (QStringList{"4", "4.", "P1"}));
  for (auto* item : std::initializer_list<tRhythmBaseSelectionItem*>{Note(nvHalf), Note(nvQuarter, ntTriplet),
                                                                     Pattern(7), Rest(nvHalf, ntDotted)})
    EXPECT_FALSE(item->Enabled()) << item->AsString().toStdString();
  EXPECT_TRUE(Note(nvQuarter, ntDotted)->Enabled());
  EXPECT_TRUE(Pattern(1)->Enabled());

  // Back in 4/4 the values are enabled again but not reselected. Nothing was deselected, so no
  // event is raised.
  UseTimeSignature(ts4_4);
  EXPECT_EQ(fNoteEvents, 1);  // nothing deselected, no event
  EXPECT_TRUE(Note(nvHalf)->Enabled());
  EXPECT_TRUE(Pattern(7)->Enabled());
  EXPECT_FALSE(Note(nvHalf)->Selected());
}

TEST_F(tRhythmSelectionTest, ChoicesTravelBetweenListsAndSetup)
{
  // A rhythm-imitation setup exposes its score-library part. Its note, rest and pattern choices
  // are loaded with SetSelected, which raises no event.
  auto setup = tExSetupBase::CreateType(tExerciseID::excRhythmImit);
  tScoreLibExSetup* lib = setup->AsScoreLib();
  ASSERT_NE(lib, nullptr);
  lib->SetSelectedNoteValues(ntNormal, {nvQuarter, nv16th});
  lib->SetSelectedRestValues(ntDotted, {nvEighth});
  lib->SetSelectedNoteValues(ntTriplet, {});
  lib->SetSelectedRestValues(ntNormal, {});
  for (int id = 0; id < 8; ++id)
    lib->SetSelectedPattern(id, id == 4);
  fNotes.SetSelected(*lib);
  EXPECT_EQ(fNoteEvents, 0);
  EXPECT_TRUE(Note(nv16th)->Selected());
  EXPECT_TRUE(Rest(nvEighth, ntDotted)->Selected());
  EXPECT_TRUE(Pattern(4)->Selected());
  EXPECT_FALSE(Pattern(0)->Selected());

  // Changes made on the items are written into a second setup by GetSelected. The half joins the
  // normal notes, the dotted eighth rest is kept, and pattern 4 is cleared.
  Note(nvHalf)->SetSelected(true);
  Pattern(4)->SetSelected(false);
  auto other = tExSetupBase::CreateType(tExerciseID::excRhythmImit);
  fNotes.GetSelected(*other->AsScoreLib());
  EXPECT_EQ(other->AsScoreLib()->GetSelectedNoteValues(ntNormal), (tNoteValueSet{nvHalf, nvQuarter, nv16th}));
  EXPECT_EQ(other->AsScoreLib()->GetSelectedRestValues(ntDotted), (tNoteValueSet{nvEighth}));
  EXPECT_FALSE(other->AsScoreLib()->GetSelectedPattern(4));
}

TEST_F(tRhythmSelectionTest, OneTimeSignatureAtATime)
{
  tWarnCatcher warnings;
  // SetSelectedSet stores two time signatures at once, but a click keeps only the clicked one and
  // raises one event.
  fTimes.SetSelectedSet({ts3_4, ts6_8});
  EXPECT_EQ(fTimes.SelectedSet(), (tTimeSignatureIndexSet{ts3_4, ts6_8}));
  fTimes.ItemClicked(fTimes.GetTimeSignatureItem(ts4_4), true);
  EXPECT_EQ(fTimes.SelectedSet(), (tTimeSignatureIndexSet{ts4_4}));
  EXPECT_EQ(fTimeEvents, 1);
  // Clicking the selected one with False keeps it and still reports the change.
  fTimes.ItemClicked(fTimes.GetTimeSignatureItem(ts4_4), false);
  EXPECT_EQ(fTimes.SelectedSet(), (tTimeSignatureIndexSet{ts4_4}));
  EXPECT_EQ(fTimeEvents, 2);
  EXPECT_EQ(warnings.Count(), 0);

  // An empty set is stored and reads back empty, but it yields exactly two warnings, from
  // SetSelected and then GetSelected.
  fTimes.SetSelectedSet({});
  EXPECT_TRUE(fTimes.SelectedSet().IsEmpty());
  EXPECT_EQ(warnings.Messages(),
            (QStringList{"tVMTimeSignatureSelectionList.SetSelected: no timesignatures selected",
                         "tVMTimeSignatureSelectionList.GetSelected: no timesignatures selected"}));
}

}  // namespace
