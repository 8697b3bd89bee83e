// The setup screen's way into the tone-library window: the tone-library button of a chord setup
// (edit the custom definitions the setup chooses from) and the Add and Edit buttons of the score
// question list (choose a library score and trim it into a lesson score reference).
#include "screens/setup/frExSetupMain.h"

#include "foundation/uOSDialogs.h"
#include "kernel/iMainWindowServices.h"
#include "kernel/uKorKernel.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Database.h"
#include "screens/editors/foToneLibrary.h"
#include "screens/setup/uVMExSetup.h"
#include "setup/uExSetup.h"
#include "setup/uExSetupPresets.h"

namespace {

// The reference configuration for a new (or, with aEditExisting, an existing) reference: one
// flag per library setting the setup shows.
tScoreRefConfigSet GetScoreRefConfig(const tVMExSetupBase* aVM, bool aEditExisting)
{
  tScoreRefConfigSet config;
  if (aEditExisting)
    config.Include(tScoreRefConfig::tsrcEditExisting);
  const tExSetupBase* setup = aVM ? aVM->ExerciseSetup() : nullptr;
  if (setup == nullptr)
    return config;
  // Each setup setting the setup shows adds its own flag, so the form gets a flag only for
  // settings the setup makes visible.
  const tExSetupSettings visible = setup->GetVisibleSettings();
  if (visible.Contains(tExSetupSettingID::ecsLibraryShowAccompanying))
    config.Include(tScoreRefConfig::tsrcAccompanying);
  if (visible.Contains(tExSetupSettingID::ecsLibraryMultiVoiceEvaluation))
    config.Include(tScoreRefConfig::tsrcMultiVoiceEvaluation);
  if (visible.Contains(tExSetupSettingID::ecsLibraryChordVoiceEvaluation))
    config.Include(tScoreRefConfig::tsrcChordVoiceEvaluation);
  return config;
}

}  // namespace

void tExSetupMainFrame::Button_ToneLibraryClick()
{
  tVMExSetupMain& main = VMExSetupMain();
  // Only a chord setup has a tone-definition list, so this handler expects the chord setup to be
  // active.
  kvAssert(main.ActiveExSetupType() == tExerciseSetupType::xstChord,
           QStringLiteral("tExSetupMainFrame.Button_ToneLibraryClick"));
  tVMExSetupChord& chordVM = main.VMExSetupChord();
  // The tone library edits the chord VM's definition list in place, so the selected chords are
  // checked only after it returns.
  tToneLibraryForm::CreateShow(chordVM.ToneDefinitionList(), MainWindowShowWindowAction());
  // When the presets' check of this exercise's selected chords returns false, the chord setup
  // itself is checked, but only when the VM owns that setup.
  if (fExSetupPresets && !fExSetupPresets->VerifySelectedChords(chordVM.ExerciseID())) {
    if (chordVM.OwnsExerciseSetup() && chordVM.ExSetupChord())
      chordVM.ExSetupChord()->VerifySelectedChords();
  }
  // The active frame reloads from the setup so that it shows any definitions or chord selections
  // the library changed.
  if (tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl())
    ctrl->ResetExSetup();
}

void tExSetupMainFrame::Button_QuestionAddClick()
{
  tVMExSetupBase* vm = fVMExSetupMain->ActiveVMExSetup();
  // Without a kernel the form gets a null library; the close at the end is then skipped.
  tSQLiteScoreLib* library = KorKernel ? KorKernel->ScoreLibrary() : nullptr;
  tToneLibraryForm* form = tToneLibraryForm::CheckCreate(MainWindowShowWindowAction());
  form->PrepareToShowScoreLibrary(library, GetScoreRefConfig(vm, false));
  // An empty pointer means no reference was made; the list stays unchanged and only the library is
  // closed.
  std::unique_ptr<tLessonScoreReference> reference = form->ShowScoreLibrary();
  if (reference) {
    if (fAddScoreEvent) {
      tLibScore* copy = nullptr;
      // The handler may hand back a replacement score through copy; the reference then takes that
      // score in place of the library's.
      fAddScoreEvent(reference->GetScore(), copy);
      if (copy)
        reference->ReplaceScore(copy, false);
    }
    tLessonScoreRefList* list = ActiveScoreRefList();
    tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl();
    // Without a list or a frame controller the reference is not added and is freed when the
    // pointer goes out of scope.
    if (list && ctrl) {
      list->Add(std::move(reference));
      if (fOnExSetupSettingChanged)
        fOnExSetupSettingChanged(this, tExSetupSettingID::ecsLibraryQuestionList, 1);
      ctrl->ExSetupChanged();
      ctrl->ReBuildDetailList();
      // The new reference is appended, so after the rebuild its row is the last one; the cast
      // yields null if that row is of another kind.
      SetSelectedItem(
          dynamic_cast<tListBoxItemScoreLibRef*>(ListBox_DetailList->ListItems(ListBox_DetailList->Count() - 1)));
    }
  }
  if (library)
    library->Close(true);
}

void tExSetupMainFrame::Button_QuestionEditClick()
{
  if (fSelectedItem == nullptr)
    return;
  tToneLibraryForm* form = tToneLibraryForm::CheckCreate(MainWindowShowWindowAction());
  tVMExSetupBase* vm = fVMExSetupMain->ActiveVMExSetup();
  auto* scoreLibVM = dynamic_cast<tVMExSetupScoreLib*>(vm);
  // The warning does not stop the edit: without a score-library VM the editor opens with a tempo
  // of 90.
  if (scoreLibVM == nullptr)
    kvWarnInternal(QStringLiteral("tExSetupMainFrame.Button_QuestionEditClick"));
  tLessonScoreReference* reference = fSelectedItem->ScoreLibraryRef();
  const int tempo = scoreLibVM ? scoreLibVM->GetScoreRefTempo(reference) : 90;
  // A null reference skips the editor; a true result means the reference changed, so its row text
  // and the setup are refreshed.
  if (reference && form->ShowScoreRefEdit(reference, GetScoreRefConfig(vm, true), tempo)) {
    fSelectedItem->RefreshText();
    if (tExSetupFrameCtrlBase* ctrl = ActiveFrameCtrl())
      ctrl->ExSetupChanged();
  }
}
