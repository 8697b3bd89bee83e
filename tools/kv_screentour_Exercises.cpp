// The screen tour: the exercise screen of each kind, and how the tour answers its questions
// (choices, the staff, claps, singing, marks on the staff).

#include "kv_screentour.h"

#include "app/foExerciseContents.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlCollection.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "engine/uCtrlBtnSettings.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uExcBaseStats.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "exercises/uExcBase.h"
#include "foundation/uClock.h"
#include "input/uInstButtons.h"
#include "input/uInstPiano.h"
#include "glyphs/uPlacements.h"
#include "kernel/frInfoLayer.h"
#include "notation/uInstStaff.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "screens/home/frHomeScreen.h"
#include "screens/setup/frExSetupMain.h"
#include "screens/setup/frMicTuningWizard.h"
#include "support/kvExerciseAnswer.h"
#include "theory/uNote.h"

#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>
#include <QEnterEvent>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace kvScreenTour {

using enum tWindowShowing;

// The exercise kinds in their stored order, with the short names the pictures carry.
struct tKind
{
  tExerciseID ID;
  const char* Slug;
};
constexpr tKind cKinds[] = {
    {tExerciseID::excChordId, "chordid"},         {tExerciseID::excIntvalId, "intervalid"},
    {tExerciseID::excIntvalComp, "intervalcomp"}, {tExerciseID::excRhythmImit, "rhythmimit"},
    {tExerciseID::excRhythmRead, "rhythmread"},   {tExerciseID::excRhythmCorr, "rhythmcorr"},
    {tExerciseID::excChordInv, "chordinv"},       {tExerciseID::excScaleId, "scaleid"},
    {tExerciseID::excMelodyDict, "melodydict"},   {tExerciseID::excChordProg, "chordprog"},
    {tExerciseID::excRhythmDict, "rhythmdict"},   {tExerciseID::excIntvalSing, "intervalsing"},
    {tExerciseID::excMelodyRead, "melodyread"},   {tExerciseID::excMelodyImit, "melodyimit"},
};

// ---------------------------------------------------------------------------------------------
// The exercise screen of each kind, customised

void tTour::ExerciseKinds()
{
  GoHome();
  const int entry =
      ModeEntry([](tTrainingModeItem* aItem) { return aItem->ExSetupSource() == tExSetupSource::ceCustomized; });
  if (entry < 0) {
    Miss(QStringLiteral("exercise"), QStringLiteral("no customised exercises in the home screen"));
    return;
  }
  tHomeScreenFrame* home = Home();
  const QStringList kinds = qEnvironmentVariable("KV_TOUR_KINDS").split(u',', Qt::SkipEmptyParts);
  for (const tKind& kind : cKinds) {
    if (!kinds.isEmpty() && !kinds.contains(QString::fromLatin1(kind.Slug)))
      continue;
    GoHome();
    if (!OpenMode(entry)) {
      Miss(QStringLiteral("exercise-") + kind.Slug, QStringLiteral("the customised exercises did not open"));
      continue;
    }
    int section = -1;
    int tile = -1;
    for (int s = 0; s < home->VMHomeScreen().ActivitySectionCount() && section < 0; ++s) {
      const tActivitySection activities = home->VMHomeScreen().GetActivitySection(s);
      for (int a = 0; a < activities.ActivityCount; ++a)
        if (activities.Activities[size_t(a)] == kind.ID) {
          section = s;
          tile = a;
        }
    }
    if (section < 0) {
      Miss(QStringLiteral("exercise-") + kind.Slug, QStringLiteral("no tile"));
      continue;
    }
    ExerciseKind(section, tile, kind.ID, QString::fromLatin1(kind.Slug));
  }
  GoHome();
}

void tTour::ExerciseKind(int aSection, int aTile, tExerciseID aID, const QString& aSlug)
{
  const QString prefix = QStringLiteral("exercise-") + aSlug;
  tHomeScreenFrame* home = Home();
  tCtrlCollection* tiles = home->Collection_Activity;
  tCtrlCollectionItem* item = tiles->Sections(aSection)->Items(aTile);
  // The tile in view, then clicked as the user would.
  if (tiles->ScrollBarShown()) {
    const int y = item->mapTo(tiles->Pane(), QPoint(0, 0)).y();
    tiles->ScrollBar()->setValue(std::min(tiles->ScrollBar()->maximum(), std::max(0, y - 20)));
    Settle();
  }
  Click(item, QPoint(40, 40));
  if (!WaitFor([home] { return home->Button_Begin->isEnabled(); }, QStringLiteral("Begin enabled"), 3000)) {
    Miss(prefix, QStringLiteral("Begin stayed disabled"));
    return;
  }
  Click(home->Button_Begin);
  // A customised exercise begins with its setup screen.
  auto setup = [this] {
    return Form()->DropDownContent() == wsExerciseSetup && tExSetupMainFrame::Instance() &&
           tExSetupMainFrame::Instance()->Rectangle_Main->isVisible();
  };
  if (WaitFor([this, setup] { return setup() || Form()->WindowShowingMain() == wsExercise; },
              QStringLiteral("the setup screen or the exercise")) &&
      setup()) {
    Settle();
    Shot(prefix + QStringLiteral("-0-setup"));
    Click(tExSetupMainFrame::Instance()->Button_Begin);
  }
  if (!WaitFor(
          [this, aID] {
            return Form()->WindowShowingMain() == wsExercise && Selected() && Selected()->ExerciseID() == aID &&
                   Form()->Layout_ExerciseScreen()->isVisible();
          },
          QStringLiteral("the exercise screen"))) {
    Miss(prefix + QStringLiteral("-before"),
         QStringLiteral("the exercise screen did not show (main slot %1)").arg(int(Form()->WindowShowingMain())));
    Shot(prefix + QStringLiteral("-notshown"));
    return;
  }
  Settle();
  // A sung kind checks the microphone first (until the check has passed once): its first page,
  // then a sung tone passes it and the exercise shows its microphone.
  if (tMicTuningFrame* wizard = tMicTuningFrame::Instance();
      fSinger.IsOpen() && wizard && wizard->Rectangle_Main->isVisible()) {
    Shot(prefix + QStringLiteral("-1-mic-check"));
    fSinger.SingTone(57, 6000);
    if (!WaitFor([wizard] { return !wizard->Rectangle_Main->isVisible(); },
                 QStringLiteral("the microphone check passed"))) {
      Miss(prefix + QStringLiteral("-1-before"), QStringLiteral("the microphone check did not pass"));
      // Left by its way out, behind Help on the first page.
      if (!wizard->Label_Skip->isVisible())
        Click(wizard->Button_Help);
      Settle();
      Click(wizard->Label_Skip);
    }
    fSinger.Hush();
    Settle();
  }
  Shot(prefix + QStringLiteral("-1-before"));

  const bool asked = AskQuestion(aSlug, true);
  tExcBase* exercise = Selected();
  if (exercise && exercise->ExerciseID() == aID && Sung(exercise) && !fSinger.IsOpen()) {
    // Sung answers need a microphone: the tour has one only with its sung takes.
    Miss(prefix + QStringLiteral("-3-right"), QStringLiteral("answered by singing: no sung takes given"));
    Miss(prefix + QStringLiteral("-4-wrong"), QStringLiteral("answered by singing: no sung takes given"));
  } else if (asked) {
    Answer(true, prefix + QStringLiteral("-3-right"));
    Answer(false, prefix + QStringLiteral("-4-wrong"));
  } else {
    Miss(prefix + QStringLiteral("-3-right"), QStringLiteral("no question came"));
    Miss(prefix + QStringLiteral("-4-wrong"), QStringLiteral("no question came"));
  }

  // The exercise's help overlay.
  Click(Form()->SkinButton_Help());
  if (WaitFor([] { return tInfoLayerFrame::Instance() && tInfoLayerFrame::Instance()->IsVisible(); },
              QStringLiteral("the help overlay"), 3000)) {
    Settle();
    Shot(prefix + QStringLiteral("-5-help"));
    tInfoLayerFrame::Instance()->HideInfoLayer();
    Settle();
  } else {
    Miss(prefix + QStringLiteral("-5-help"), QStringLiteral("no help overlay"));
  }

  // The options panel.
  Click(Form()->SkinButton_ExerciseOptions());
  if (WaitFor([this] { return Form()->ExerciseOptionsShown() && Form()->Rectangle_SlideIn()->isVisible(); },
              QStringLiteral("the exercise options"), 3000)) {
    Settle();
    Shot(prefix + QStringLiteral("-6-options"));
    Click(Form()->SkinButton_ExerciseOptions());
    Settle();
  } else {
    Miss(prefix + QStringLiteral("-6-options"), QStringLiteral("not shown"));
  }

  // The setup screen again, from the toolbar's lesson button (the first kind only: it is the
  // screen shown before the exercise).
  if (aID != cKinds[0].ID) {
    GoHome();
    return;
  }
  Click(Form()->SkinButton_LessonInfo());
  if (WaitFor(
          [this] {
            return Form()->DropDownContent() == wsExerciseSetup && tExSetupMainFrame::Instance() &&
                   tExSetupMainFrame::Instance()->Rectangle_Main->isVisible();
          },
          QStringLiteral("the setup screen"), 4000)) {
    Settle();
    Shot(prefix + QStringLiteral("-7-setup-from-exercise"));
  } else {
    Miss(prefix + QStringLiteral("-7-setup-from-exercise"), QStringLiteral("not shown"));
  }
  GoHome();
}

bool tTour::AskQuestion(const QString& aSlug, bool aShot)
{
  tExcBase* exercise = Selected();
  tExerciseContentsForm* screen = Screen();
  if (!exercise || !screen)
    return false;
  QWidget* newQuestion = screen->ControlButtons->Button(0);
  if (!WaitFor([newQuestion] { return newQuestion && newQuestion->isVisible() && newQuestion->isEnabled(); },
               QStringLiteral("the New-question button"), 5000)) {
    if (aShot)
      Miss(QStringLiteral("exercise-") + aSlug + QStringLiteral("-2-question"),
           QStringLiteral("New question disabled"));
    return false;
  }
  Click(newQuestion);
  const bool asked = WaitFor(
      [] {
        tExcBase* ex = Selected();
        // Played, or (an imitation) the answer's recording follows on at once.
        auto* realTime = ex ? dynamic_cast<tVoiceListRealTime*>(ex->VoiceList()) : nullptr;
        return ex && !ex->NoQuestionAskedYet() && ex->Flow() &&
               (ex->Flow()->IsPlaying() == tPlayItem::piNothing ||
                (realTime && realTime->WaitingForAnswer() && ex->ExerciseID() == tExerciseID::excMelodyImit));
      },
      QStringLiteral("the question, played"), 20000);
  if (aShot) {
    Settle();
    Shot(QStringLiteral("exercise-") + aSlug + QStringLiteral("-2-question"));
  }
  return asked;
}

// Answers the open question right or wrong (for kinds answered by choices: by trying questions
// until one came out as wanted) and writes the picture as aState (none when empty).
bool tTour::Answer(bool aRight, const QString& aState)
{
  tExerciseContentsForm* screen = Screen();
  for (int attempt = 0; attempt < 8; ++attempt) {
    tExcBase* exercise = Selected();
    if (!exercise || !screen)
      return false;
    if (exercise->Answered() || exercise->NoQuestionAskedYet()) {
      if (!AskQuestion(QString(), false))
        break;
      exercise = Selected();
    }
    // Answer buttons: the choice of the question's answer when the exercise names it.
    const std::vector<tCtrlSkinBtnMultipleChoice*> choices = kvExerciseAnswer::Choices(*screen);
    const bool sung = Sung(exercise) && fSinger.IsOpen();
    if (sung) {
      if (!SungAnswer(aRight))
        break;
    } else if (!choices.empty()) {
      // One click per answer position until the exercise has its answer.
      for (int click = 0; click < 8 && !exercise->Answered(); ++click) {
        Click(kvExerciseAnswer::ChoiceFor(choices, *exercise, aRight, attempt + click));
        Settle();
      }
    } else if (dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()) && screen->CtrlClap &&
               screen->CtrlClap->isVisible()) {
      if (!ClapAnswer(aRight))
        break;
    } else {
      if (exercise->ExerciseID() == tExerciseID::excRhythmCorr)
        MarkChangedNotes(aRight);
      // Answers entered on the staff: a melodic dictation's clicked on the piano, a rhythmic
      // dictation's wrong one on the percussion line, as a user enters them; any other right
      // answer is the question's notes copied into the answer voice, any other wrong one left
      // empty; then Evaluate.
      auto* voices = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
      tVoiceEdit* edit = voices ? voices->EditVoice() : nullptr;
      const bool melodic = exercise->ExerciseID() == tExerciseID::excMelodyDict;
      const bool dictation = melodic || exercise->ExerciseID() == tExerciseID::excRhythmDict;
      if (edit && aRight && !melodic && exercise->ExerciseID() != tExerciseID::excRhythmCorr)
        if (tVoiceStaff* question = kvExerciseAnswer::CopyQuestionIntoAnswer(*exercise, *edit))
          Note(QStringLiteral("     (answer voice: %1 of %2 notes copied)").arg(edit->Count()).arg(question->Count()));
      if (edit && (melodic || (!aRight && dictation)) && !EnterDictationAnswer(aRight))
        break;
      int evaluate = -1;
      if (tCtrlBtnSettings* settings = screen->ControlButtons->ButtonSettings())
        for (int b = 0; b < tCtrlBtnSettings::cButtonCount; ++b)
          if (settings->ButtonSettings[size_t(b)].ImageIndex == tCtrlBtnImageKind::cbiEvaluate)
            evaluate = b;
      if (exercise->Answered()) {
        // Evaluated on its own once the answer was complete.
      } else if (evaluate >= 0 && screen->ControlButtons->Button(evaluate)->isEnabled())
        Click(screen->ControlButtons->Button(evaluate));
      else if (edit && !melodic && (aRight || !dictation))
        exercise->EvaluateAnswer();
      else
        break;
    }
    const bool answered = WaitFor([exercise] { return exercise->Answered(); }, QStringLiteral("the answer evaluated"),
                                  sung ? 30000 : 4000);
    fSinger.Hush();
    if (!answered)
      break;
    if (exercise->CorrectAnswer() == aRight) {
      if (!aState.isEmpty()) {
        // The answer buttons blink their marks for a while: the state they end in is pictured.
        Settle();
        Shot(aState);
      }
      return true;
    }
    // A staff answer copied from the question is right or never; claps in time may miss
    // under load, so they are tried again.
    if (choices.empty() && aRight && !sung && !dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()))
      break;
  }
  if (!aState.isEmpty()) {
    Settle();
    Shot(aState + QStringLiteral("-notreached"));
    Miss(aState, aRight ? QStringLiteral("no right answer came about") : QStringLiteral("no wrong answer came about"));
  }
  return false;
}

void tTour::StartRecording()
{
  tExerciseContentsForm* screen = Screen();
  tCtrlBtnSettings* settings = screen->ControlButtons->ButtonSettings();
  if (!settings)
    return;
  for (int b = 0; b < tCtrlBtnSettings::cButtonCount; ++b) {
    const tCtrlBtnImageKind kind = settings->ButtonSettings[size_t(b)].ImageIndex;
    if ((kind == tCtrlBtnImageKind::cbiBeginRecord || kind == tCtrlBtnImageKind::cbiTryAgain) &&
        screen->ControlButtons->Button(b)->isEnabled()) {
      Click(screen->ControlButtons->Button(b));
      return;
    }
  }
}

bool tTour::ClapAnswer(bool aRight)
{
  tExcBase* exercise = Selected();
  tExerciseContentsForm* screen = Screen();
  auto* list = exercise ? dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()) : nullptr;
  if (!list)
    return false;
  // The recording begins with the Start (or Try again) button where the exercise has one.
  StartRecording();
  if (!WaitFor([list] { return list->ReferenceTimeStamp() != 0 || list->WaitingForAnswer(); },
               QStringLiteral("the clapping to begin"), 15000))
    return false;
  // The onsets of the question's notes at the recorded tempo (the first one at 0).
  std::vector<double> onsets;
  double at = 0;
  if (tVoiceStaff* question = exercise->GetQuestionVoice())
    for (int n = 0; n < question->Count(); ++n) {
      const tNote* note = question->Items(n);
      if (!note->IsRest())
        onsets.push_back(at);
      at += note->GetDurationAtTempo(list->RecordedTempo());
    }
  if (!aRight && onsets.size() > 1)
    onsets = {170, 430};
  uint32_t reference = list->ReferenceTimeStamp();
  QWidget* pad = screen->CtrlClap;
  for (double onset : onsets) {
    if (reference != 0)
      while (gClock().TickCount() + 2 < reference + uint32_t(onset))
        QTest::qWait(1);
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(pad->width() / 2, pad->height() / 2));
    if (reference == 0)
      reference = gClock().TickCount();
    QTest::qWait(30);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(pad->width() / 2, pad->height() / 2));
  }
  return true;
}

bool tTour::Sung(tExcBase* aExercise)
{
  return aExercise && aExercise->ControlSettings().GetChecked(tControlledSetting::lsWave) &&
         !aExercise->GetExerciseProperty(tExerciseProperty::epUsesClapInput) &&
         (aExercise->GetExerciseProperty(tExerciseProperty::epRealTimePitchInput) ||
          aExercise->ExerciseID() == tExerciseID::excIntvalSing);
}

bool tTour::SungAnswer(bool aRight)
{
  tExcBase* exercise = Selected();
  tVoiceStaff* question = exercise ? exercise->GetQuestionVoice() : nullptr;
  if (!question)
    return false;
  fSinger.Hush();
  const int shift = aRight ? 0 : 2;
  auto* list = dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList());
  if (!list) {
    // Interval singing: the tone the interval leads to from the root (the question's second
    // note; the root is played).
    if (question->Count() < 2)
      return false;
    fSinger.SingTone(question->Items(1)->GetTone() + shift, 2500);
    return true;
  }
  // A melody: the recording begins with the Start (or Try again) button where the exercise has
  // one, and the notes are sung from its reference time on.
  StartRecording();
  // The time reference comes with the answer's first beat (an untimed wait has none until the
  // first tone).
  if (!WaitFor(
          [list] {
            return list->ReferenceTimeStamp() != 0 ||
                   (list->WaitingForAnswer() && list->AnswerWaitTiming() == tAnswerWaitTiming::uatUntimedWait);
          },
          QStringLiteral("the recording to begin"), 15000))
    return false;
  std::vector<std::pair<int, int>> notes;
  for (int n = 0; n < question->Count(); ++n) {
    const tNote* note = question->Items(n);
    notes.emplace_back(note->IsRest() ? -1 : note->GetTone() + shift,
                       int(std::lround(note->GetDurationAtTempo(list->RecordedTempo()))));
  }
  // The singer comes in on time: on the reference, or while the exercise waits for the first
  // tone bar by bar, on the first beat of a bar still to come. What is sung reaches the program
  // within a period of the pipe (about 90 ms), so the first note starts a little before.
  if (uint32_t start = list->ReferenceTimeStamp(); start != 0) {
    const int32_t bar = list->TimeSignature().BarLengthAtTempo(list->RecordedTempo());
    if (list->WaitingForAnswer() && bar > 0)
      while (int32_t(start - (gClock().TickCount() + 150)) < 0)
        start += uint32_t(bar);
    WaitFor([start] { return int32_t(gClock().TickCount() + 60 - start) >= 0; }, QStringLiteral("the reference time"),
            20000);
  }
  fSinger.SingNotes(notes);
  QStringList sung;
  for (const auto& [tone, ms] : notes)
    sung << QStringLiteral("%1/%2").arg(tone).arg(ms);
  Note(QStringLiteral("     (sung at tempo %1, tone/ms: %2)").arg(list->RecordedTempo()).arg(sung.join(u' ')));
  return true;
}

namespace {

// A point of an instrument's bitmap in the control's coordinates: less the viewport, over the
// screen scale, plus the client's corner.
QPoint ControlPoint(const tInstOffscreenBase& aInstrument, double aX, double aY)
{
  const double scale = ScreenMetrics.ScreenScale;
  return {int(std::lround((aX - aInstrument.ViewportLeft()) / scale + aInstrument.FrameRects().frClient.Left)),
          int(std::lround((aY - aInstrument.ViewportTop()) / scale + aInstrument.FrameRects().frClient.Top))};
}

// The pointer enters aWidget, as a mouse coming from outside does, and moves to aAt. The move
// is handed to the control at once: an instrument takes the key under the pointer from the last
// move, and a click that came before the move (as a move through the window can) would enter
// the key of the click before.
void EnterAndMove(QWidget* aWidget, QPoint aAt)
{
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(aWidget, &enter);
  QMouseEvent move(QEvent::MouseMove, QPointF(aAt), aWidget->mapToGlobal(QPointF(aAt)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(aWidget, &move);
}

}  // namespace

bool tTour::EnterDictationAnswer(bool aRight)
{
  tExcBase* exercise = Selected();
  tExerciseContentsForm* screen = Screen();
  auto* voices = exercise ? dynamic_cast<tVoiceListEdit*>(exercise->VoiceList()) : nullptr;
  tVoiceEdit* edit = voices ? voices->EditVoice() : nullptr;
  tVoiceStaff* question = edit ? exercise->GetQuestionVoice(edit) : nullptr;
  if (!screen || !question)
    return false;
  const int before = edit->Count();
  if (exercise->ExerciseID() == tExerciseID::excMelodyDict) {
    // The melody's tones clicked on the piano (for a wrong answer every second one a whole tone
    // higher).
    tInstPiano* piano = screen->Piano;
    if (!piano || !piano->isVisible())
      return false;
    int index = 0;
    for (int n = 0; n < question->Count(); ++n) {
      const tNote* note = question->Items(n);
      if (note->IsRest())
        continue;
      const bool second = index++ % 2 == 1;
      const int tone = note->GetTone() + (!aRight && second ? 2 : 0);
      tRect key;
      if (!piano->RectByMidiTone(tone, key, false))
        return false;
      // (The piano's keys are in the control's coordinates.)
      const QPoint at(int(std::lround((key.Left + key.Right) / 2.0)),
                      int(std::lround(key.Top + 0.8 * (key.Bottom - key.Top))));
      EnterAndMove(piano, at);
      QTest::mouseClick(piano, Qt::LeftButton, {}, at);
      Settle();
    }
  } else {
    // Beats clicked on the percussion line with the note value the toolbar holds: the first where
    // the staff has the next note go, each further one on the next rest of the answer (its bars
    // are filled with rests), up to the question's count of items.
    tInstStaff* staff = screen->Staff;
    if (!staff || !staff->isVisible())
      return false;
    double line = NAN;
    double x = NAN;
    {
      const tPlacementLog log = staff->RecordPlacements();
      for (const tPlacedCursor& c : log.Cursors)
        if (c.Entering && !std::isnan(c.NextNoteX)) {
          line = c.EnteredStave.center().y();
          x = c.NextNoteX;
        }
    }
    for (int click = 0; click < question->Count() && !std::isnan(x); ++click) {
      const QPoint at = ControlPoint(*staff, x, line);
      EnterAndMove(staff, at);
      QTest::mouseClick(staff, Qt::LeftButton, {}, at);
      Settle();
      // The next rest right of the place clicked.
      const double clicked = x;
      x = NAN;
      for (int n = 0; n < edit->Count() && std::isnan(x); ++n)
        if (const tNote* note = edit->Items(n); note->IsRest() && note->XPos() > clicked + 1)
          x = note->XPos();
    }
  }
  int entered = 0;
  for (int n = 0; n < edit->Count(); ++n)
    entered += edit->Items(n)->IsRest() ? 0 : 1;
  Note(QStringLiteral("     (%1 answer entered: %2 notes, %3 items before, %4 after; the question %5)")
           .arg(aRight ? QStringLiteral("right") : QStringLiteral("wrong"))
           .arg(entered)
           .arg(before)
           .arg(edit->Count())
           .arg(question->Count()));
  return entered > 0;
}

void tTour::MarkChangedNotes(bool aRight)
{
  tExcBase* exercise = Selected();
  tInstStaff* staff = Screen()->Staff;
  auto* voices = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  auto* generator = dynamic_cast<tVGRhythmCorrection*>(exercise->QuestionGenerator());
  if (!aRight || !staff || !voices || !voices->EditVoice() || !generator)
    return;
  const tSetOfByte changed = generator->GetChangeIndexSet();
  tVoiceEdit* edit = voices->EditVoice();
  // The pointer enters the staff first, as a mouse coming from outside does.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(staff, &enter);
  QTest::mouseMove(staff, QPoint(staff->width() / 2, staff->height() / 2));
  Settle();
  for (int i = 0; i < edit->Count() && i < 256; ++i)
    if (changed.test(size_t(i))) {
      // A bitmap point in the staff's coordinates: less the viewport, over the screen scale, plus
      // the client's corner.
      const tNote* note = edit->Items(i);
      const double scale = ScreenMetrics.ScreenScale;
      const QPoint point(int((note->XPos() - staff->ViewportLeft()) / scale + staff->FrameRects().frClient.Left),
                         int((note->YPos() - staff->ViewportTop()) / scale + staff->FrameRects().frClient.Top));
      QTest::mouseMove(staff, point);
      QTest::mouseClick(staff, Qt::LeftButton, {}, point);
      Settle();
    }
}

}  // namespace kvScreenTour
