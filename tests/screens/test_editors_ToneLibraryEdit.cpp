// The tone library's editing view model: the staff's voice from a definition, inversions built
// from base chords, saving with and without a change, playing what the staff shows.
#include "screens/kvToneEditFixtures.h"

#include "foundation/uOSDialogs.h"
#include "input/uInstImages.h"
#include "kernel/kvKernelFakes.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/uVoiceEditable.h"
#include "screens/editors/uVMToneLibraryEdit.h"

#include <gtest/gtest.h>

namespace {

using kvToneEditTest::tToneEditTest;
using enum tToneDefinitionType;

std::vector<int> VoiceTones(const tVMToneLibraryEdit& aVM)
{
  std::vector<int> tones;
  const tVoiceEdit* voice = aVM.EditVoice();
  for (int i = 0; i < voice->Count(); ++i)
    tones.push_back(voice->Items(i)->GetTone());
  return tones;
}

class tVMToneLibraryEditTest : public tToneEditTest
{
protected:
  tInstStaff fStaff;
};

// A scale stands side by side without barlines or bar margins; a chord is one block chord with
// barlines and margins 500/10; an inversion's manager takes no notes even while editing.
TEST_F(tVMToneLibraryEditTest, TheStaffFollowsTheDefinitionType)
{
  tVMToneLibraryEdit vm(&fStaff);
  EXPECT_EQ(fStaff.InstrumentManager(), vm.Manager());
  const tSheetParams& sheet = vm.VoiceList()->SheetParams();

  tChordDefinitionDynamic* scale = AddCustom(fScales, {60, 62, 64, 65, 67}, QStringLiteral("Five"));
  vm.PrepareToShow(scale, tdtScale, &fScales);
  EXPECT_EQ(VoiceTones(vm), (std::vector<int>{60, 62, 64, 65, 67}));
  EXPECT_TRUE(vm.EditVoice()->StaffToneSteps());
  EXPECT_FALSE(vm.EditVoice()->StaffBlockChords());
  EXPECT_FALSE(sheet.GetOption(tSheetParamsOption::soShowBarlines));
  EXPECT_EQ(sheet.BarMarginLeftScaled(), 0);
  EXPECT_EQ(sheet.BarMarginRightScaled(), 0);
  EXPECT_EQ(vm.GetStaffDescriptionStr(), QStringLiteral("Tones of the scale"));
  // Side by side: each note after the one before.
  EXPECT_LT(vm.EditVoice()->GetNoteAbsolutePosition(0), vm.EditVoice()->GetNoteAbsolutePosition(4));

  tChordDefinitionDynamic* chord = AddCustom(fChords, {60, 64, 67}, QStringLiteral("Triad"));
  vm.PrepareToShow(chord, tdtChord, &fChords);
  EXPECT_EQ(VoiceTones(vm), (std::vector<int>{60, 64, 67}));
  EXPECT_TRUE(vm.EditVoice()->StaffBlockChords());
  EXPECT_FALSE(vm.EditVoice()->StaffToneSteps());
  EXPECT_TRUE(sheet.GetOption(tSheetParamsOption::soShowBarlines));
  EXPECT_EQ(sheet.BarMarginLeftScaled(), 500);
  EXPECT_EQ(sheet.BarMarginRightScaled(), 10);
  EXPECT_EQ(vm.GetStaffDescriptionStr(), QStringLiteral("Tones of the chord"));
  // One block chord: every note at the same place, the last one closes it.
  EXPECT_EQ(vm.EditVoice()->GetNoteAbsolutePosition(0), vm.EditVoice()->GetNoteAbsolutePosition(2));
  EXPECT_TRUE(vm.EditVoice()->Last()->LastInBlockChord());
  vm.SetReadOnly(false);
  EXPECT_FALSE(vm.Manager()->IsReadOnly());

  tChordDefinitionDynamic* inversion = fInversions.NewCustomItem();
  vm.PrepareToShow(inversion, tdtChordInversion, &fInversions);
  vm.SetReadOnly(false);
  EXPECT_NE(vm.EditedToneDefinition(), nullptr);
  EXPECT_TRUE(vm.Manager()->IsReadOnly());
  vm.SetReadOnly(true);
  EXPECT_EQ(vm.EditedToneDefinition(), nullptr);
}

TEST_F(tVMToneLibraryEditTest, InversionsAreBuiltFromBaseChords)
{
  tVMToneLibraryEdit vm(nullptr);
  AddCustom(fChords, {60, 62, 64}, QStringLiteral("Cluster"));
  AddCustom(fChords, {60, 63, 66}, QStringLiteral("Kept aside"))->SetIsTemporary(true);

  // Only for inversion lists: the same text for all three operations.
  vm.PrepareToShow(fChords.GetCustomByIndexDynamic(0), tdtChord, &fChords);
  tTextWithIDList bases;
  QStringList names;
  int bottom = 0;
  for (const auto& call : std::initializer_list<std::function<void()>>{[&] { vm.GetBaseChordList(bases); },
                                                                       [&] { vm.GetInversionList(names, 0); },
                                                                       [&] { vm.BaseChordSelected(0, bottom); }}) {
    try {
      call();
      ADD_FAILURE() << "no assertion";
    } catch (const eAssertionFailed& e) {
      EXPECT_NE(QString::fromUtf8(e.what()).indexOf(
                    QStringLiteral("tVMToneLibraryChordEdit.GetBaseChordList is ONLY for Chord inversions")),
                -1);
    }
  }

  tChordDefinitionDynamic* inversion = fInversions.NewCustomItem();
  vm.PrepareToShow(inversion, tdtChordInversion, &fInversions);
  // Factory chords first, then every custom one (the temporary one too), ids as objects.
  vm.GetBaseChordList(bases);
  ASSERT_EQ(int(bases.size()), cPredefinedChordCount + 2);
  EXPECT_EQ(bases[0].ID, 0);
  EXPECT_EQ(bases[27].ID, 27);
  EXPECT_EQ(bases[28].Text, QStringLiteral("Cluster"));
  EXPECT_EQ(bases[28].ID, 256);
  EXPECT_EQ(bases[29].ID, 257);

  vm.GetInversionList(names, 0);
  EXPECT_EQ(names, (QStringList{"Root position", "1st inversion", "2nd inversion"}));
  vm.GetInversionList(names, 20);  // six tones: five inversions at most
  EXPECT_EQ(names.size(), 5);

  struct tCase
  {
    int Chord;
    int Asked;
    int Bottom;
    bool CanInvert;
    std::vector<int> Tones;
  };
  const tCase cases[] = {
      {0, 2, 2, true, {67, 72, 76}},  // C-E-G, 2nd inversion: G, then C and E an octave up
      {0, 1, 1, true, {64, 67, 72}},
      {4, 2, 0, false, {60, 64, 68}},       // augmented triad: every inversion sounds alike
      {11, 1, 0, false, {60, 63, 66, 69}},  // diminished seventh
      {7, 3, 3, true, {70, 72, 76, 79}},    // a four-tone chord's 3rd inversion
      {0, 3, 2, true, {67, 72, 76}},        // ... carried to a three-tone chord: clamped to 2
  };
  for (const tCase& c : cases) {
    bottom = c.Asked;
    EXPECT_EQ(vm.BaseChordSelected(c.Chord, bottom), c.CanInvert) << c.Chord;
    EXPECT_EQ(bottom, c.Bottom) << c.Chord;
    EXPECT_EQ(vm.Inversion(), c.Bottom);
    EXPECT_EQ(vm.BaseChordID(), c.Chord);
    EXPECT_EQ(VoiceTones(vm), c.Tones) << c.Chord;
  }

  // Saving names it from its base chord and keeps base chord and inversion.
  vm.SetReadOnly(false);
  bottom = 2;
  vm.BaseChordSelected(0, bottom);
  EXPECT_TRUE(vm.Save(QString()));
  EXPECT_EQ(inversion->BaseChordID(), 0);
  EXPECT_EQ(inversion->BaseChordInversion(), 2);
  EXPECT_EQ(inversion->Name(), fChords.GetDefinedByIDStatic(0).Name + QStringLiteral(" (2nd inversion)"));
  EXPECT_TRUE(fInversions.IsChanged());
}

TEST_F(tVMToneLibraryEditTest, SavingAndPlaying)
{
  tVMToneLibraryEdit vm(&fStaff);
  tChordDefinitionDynamic* chord = AddCustom(fChords, {60, 64, 67}, QStringLiteral("Triad"));
  vm.PrepareToShow(chord, tdtChord, &fChords);

  // Unchanged notes and name: no change, the list stays unmarked.
  vm.SetReadOnly(false);
  EXPECT_FALSE(vm.Save(QStringLiteral("Triad")));
  EXPECT_FALSE(fChords.IsChanged());
  // A new name alone is a change.
  EXPECT_TRUE(vm.Save(QStringLiteral("Major triad")));
  EXPECT_EQ(chord->Name(), QStringLiteral("Major triad"));
  EXPECT_TRUE(fChords.IsChanged());
  vm.SetReadOnly(true);
  EXPECT_FALSE(vm.Save(QStringLiteral("Other")));  // nothing to save outside an edit

  // Play while editing sounds the staff's notes, not the stored ones.
  vm.SetReadOnly(false);
  auto* note = new tNote();
  note->SetRhythmProperties(tNoteValue::nvWhole, tNoteType::ntNormal, false);
  note->SetTone(72);
  vm.EditVoice()->AddMonophonicNote(note);
  PlayedKeys();
  vm.Play();
  // The chord's default play type sounds it broken and then together: each key twice.
  std::vector<int> keys = PlayedKeys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{60, 60, 64, 64, 67, 67, 72, 72}));
  ASSERT_EQ(chord->TonesCount(), 3);  // the stored chord is unchanged until saved
  vm.SetReadOnly(true);
  vm.Play();
  keys = PlayedKeys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{60, 60, 64, 64, 67, 67}));
}

// The chord editor's staff looks like the exercise screen's: its background, staff artwork and
// tone pictures.
class tArtworkScreen : public kvKernelTest::tFakeExerciseScreen
{
public:
  tImagesStaff* ExerciseStaffImages() const override { return fStaffImages; }
  tImagesTone* ExerciseToneImages() const override { return fToneImages; }
  tImagesBackground* ExerciseBackgroundImage() const override { return fBackground; }
  tImagesStaff* fStaffImages = nullptr;
  tImagesTone* fToneImages = nullptr;
  tImagesBackground* fBackground = nullptr;
};

TEST_F(tVMToneLibraryEditTest, TheStaffTakesTheExerciseScreensArtwork)
{
  tImagesStaff staffImages;
  tImagesTone toneImages;
  tImagesBackground background;
  tArtworkScreen screen;
  screen.fStaffImages = &staffImages;
  screen.fToneImages = &toneImages;
  screen.fBackground = &background;
  tVMToneLibraryEdit vm(&fStaff);
  EXPECT_EQ(fStaff.StaffFrames(), &staffImages);
  EXPECT_EQ(fStaff.ToneImages(), &toneImages);
  EXPECT_EQ(fStaff.Background(), &background);
  ASSERT_NE(vm.NoteToolbar(), nullptr);
  EXPECT_EQ(vm.Manager()->VMNoteToolbar(), vm.VMNoteToolbar());
}

}  // namespace
