// Interval singing: the question plays the root alone; the singer's one tone is completed with
// the root in the singer's octave before the question-list evaluation.

#include "exercises/uExcChords.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uNote.h"
#include "theory/uNote_PlayType.h"

#include <cmath>
#include <stdexcept>

namespace {

using enum tControlledSetting;
using enum tExerciseProperty;
using enum tPlayItem;

}  // namespace

tExcIntervalSinging::tExcIntervalSinging()
    : tExcQuestionList(tExcDefine::Create(tExerciseID::excIntvalSing, tExcDefine::Generator<tVGQuestionList>(),
                                          tExcDefine::Evaluator<tAEQuestionList>(),
                                          tExcDefine::Flow<tExcNonRealTimeFlow>()),
                       {epUsesPlayStyle})
{
  // With adaptive accidentals on, the question-list base recomputes custom accidentals after each
  // edit of the answer, and after each question when the first tone is shown.
  fIgnoreNotation = true;
  fUseAdaptiveAccidentals = true;
}

void tExcIntervalSinging::ConfigVoicelist()
{
  tExcQuestionList::ConfigVoicelist();
  CheckEditVoiceIndex(QStringLiteral("tExcIntervalSinging.ConfigVoicelist"), false, true);
  tVoiceEdit* answer = EditVoice();
  if (answer) {
    answer->SetInputCursorVisible(false);
    answer->SetStaffBlockChords(true);
    // Two tones leave room for the root that EvaluateAnswer inserts in front of the singer's
    // single tone; the tones stay in the order entered.
    answer->SetMaxTones(2);
    answer->SetSorted(false);
    answer->AllowedTools().SetAccidentals(true);
  }
  if (tVoiceStaff* question = GetQuestionVoice(answer))
    question->SetStaffBlockChords(true);
  if (tVoiceStaff* result = GetRelatedResultVoice(answer))
    result->SetStaffBlockChords(true);
  if (tVoiceListQuestion* list = VoiceList()) {
    list->SheetParams().SetShortestNoteValue(tNoteValue::nvHalf);
    list->SheetParams().SetBarMarginLeftScaled(800);
    list->SheetParams().SetBarMarginRightScaled(50);
  }
}

void tExcIntervalSinging::UpdateExerciseFromExSetup()
{
  // Root voicing and an ascending-only play method are written before the base update, which reads
  // the ascending and descending options into the play type.
  if (tChordExSetup* setup = ExerciseSetupChord()) {
    setup->SetChordVoicing(tChordVoicingFileV6::cvRoot);
    tPlayStyleSet ascending;
    ascending.Include(tPlayMethodFileV6::pcAscending);
    setup->SetPlayMethodSet(ascending);
  }
  tExcQuestionList::UpdateExerciseFromExSetup();
}

void tExcIntervalSinging::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  tExcQuestionList::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  CheckEditVoiceIndex(QStringLiteral("tExcIntervalSinging.ControlSettingChanged"), false, true);
  // Only the auto-answer setting changes anything here. Clearing the staff is allowed unless
  // auto-evaluation counts tones, and the note toolbar is reset to match.
  if (aControlSetting != lsAutoAnswer)
    return;
  if (tVoiceEdit* answer = EditVoice())
    answer->AllowedTools().SetClearStaff(ControlSettings().AutoEvaluateType() != tAutoAnswerFileV6::aaToneCount);
  if (tMngrEditVoice* manager = InstrumentManager())
    manager->ResetNotetoolbarSettings(nullptr, tNoteValue::nvNotSet);
}

void tExcIntervalSinging::MakeQuestion()
{
  tExcQuestionList::MakeQuestion();
  tChordExSetup* setup = ExerciseSetupChord();
  if (setup && VoiceList())
    VoiceList()->Key().SetTwoOctaveNumbering(setup->GetQuestionRootIsStepI() &&
                                             !tVGQuestionList::GetQuestionIsDescending(GetQuestionVoice()));
}

void tExcIntervalSinging::AddContentsToMidiPlayer(tPlayItem aPlayItem)
{
  // Before the answer, asking, repeating or playing the correct answer sounds the question voice
  // alone, unmuted. Every other play item, and every play after answering, goes to the base.
  const bool question =
      aPlayItem == piQuestionAsk || aPlayItem == piQuestionAskRepeat || aPlayItem == piQuestionCorrectAnswer;
  tVoiceStaff* questionVoice = GetQuestionVoice();
  if (question && !Answered() && gMidiPlayer && questionVoice && VoiceList()) {
    questionVoice->SetMute(false);
    gMidiPlayer->AddSingleVoice(questionVoice, &VoiceList()->Playtype(), nullptr, 0, 0);
    return;
  }
  tExcQuestionList::AddContentsToMidiPlayer(aPlayItem);
}

std::unique_ptr<tNote> tExcIntervalSinging::GetMissingRootTone()
{
  CheckEditVoiceIndex(QStringLiteral("tExcIntervalSinging.GetMissingRootTone"), false, true);
  tVoiceEdit* answer = EditVoice();
  // The root is supplied only for a single sung tone that is not pre-selected, and only when the
  // question holds at least the root at item 0 and the target at item 1.
  if (!answer || answer->Count() != 1 || answer->GetNonPreSelectedCount() != 1)
    return nullptr;
  kvAssert(fVGQuestionList && fVGQuestionList->RootToneIndex() >= 0,
           QStringLiteral("_ERR_tExcIntervalSinging.GetMissingRootTone: RootToneIndex<0"));
  tVoiceStaff* question = GetQuestionVoice(answer);
  if (!question || question->Count() < 2)
    return nullptr;
  auto root = std::make_unique<tNote>();
  root->Assign(*question->Items(0));
  const int sung = answer->Items(0)->GetTone();
  const int target = question->Items(1)->GetTone();
  // The root moves by whole octaves into the singer's register. With root 60 and target 67, a sung
  // 55 gives (55 − 67) / 12 = −1, so 48; a sung 79 gives 72. A half-octave gap such as a sung 73
  // rounds under the current rounding mode, which by default gives 0 and leaves 60.
  int tone = root->GetTone() + 12 * int(std::nearbyint((sung - target) / 12.0));
  // The singer's octave may lie beyond the MIDI range: keep the root inside it.
  while (tone < 0)
    tone += 12;
  // For example, a result of 132 comes down to 120.
  while (tone > 127)
    tone -= 12;
  root->SetTone(tone);
  return root;
}

void tExcIntervalSinging::EvaluateAnswer()
{
  try {
    CheckEditVoiceIndex(QStringLiteral("tExcIntervalSinging.EvaluateAnswer"), false, true);
    // The root is added only while the question is unanswered. With no root tone, the base
    // evaluates the single sung tone as it stands.
    if (!Answered()) {
      std::unique_ptr<tNote> note = GetMissingRootTone();
      if (tVoiceEdit* answer = EditVoice(); answer && note)
        answer->InsertNote(0, note.release());
    }
    tExcQuestionList::EvaluateAnswer();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcIntervalSinging.EvaluateAnswer"), e);
  }
}

QString tExcIntervalSinging::GetRootToneName()
{
  tVoiceStaff* question = GetQuestionVoice();
  if (!question || !fVGQuestionList || !VoiceList())
    return QString();
  // The root index comes from the generator and is bounds-checked against the question voice; the
  // name uses the note's own absolute accidental.
  const int index = fVGQuestionList->RootToneIndex();
  if (index < 0 || index >= question->Count())
    return QString();
  tNote* note = question->Items(index);
  return TextWithToneNamesShown(
      [&] { return VoiceList()->Key().GetToneName(note->GetTone(), &note->AbsoluteAccidental(), false); });
}

QString tExcIntervalSinging::GetInfoText()
{
  const QString root = GetRootToneName();
  if (root.isEmpty())
    return gProgStr.ExerciseTitle(tExerciseID::excIntvalSing);
  const QString interval = GetQuestionName(true, false);
  const bool descending = tVGQuestionList::GetQuestionIsDescending(GetQuestionVoice());
  // The program line depends on the wave control and on whether the question descends, and it is
  // filled with the interval name and the root name. With no root name, only the exercise title is
  // shown.
  const int line = ControlSettings().GetChecked(lsWave) ? (descending ? 454 : 453) : (descending ? 456 : 455);
  return OSFormat(gProgStr.Lines(line), {interval, root});
}

QString tExcIntervalSinging::GetQuestionExtraText()
{
  // With the first tone shown, the root's name comes before the common instruction line.
  if (ControlSettings().GetChecked(lsShowFirstTone))
    return OSFormat(gProgStr.Lines(462), {GetRootToneName()}) + QStringLiteral("\r\n") + gProgStr.Lines(460);
  return gProgStr.Lines(460);
}

QString tExcIntervalSinging::GetQuestionPlayText()
{
  const QString root = GetRootToneName();
  // The play text names the root, and the first-tone line goes in front of it when that control is
  // checked.
  const QString text = OSFormat(gProgStr.Lines(458), {root});
  if (ControlSettings().GetChecked(lsShowFirstTone))
    return OSFormat(gProgStr.Lines(462), {root}) + QStringLiteral("\r\n") + text;
  return text;
}
