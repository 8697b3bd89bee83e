#pragma once
// A lesson of an exercise kind on the exercise screen, as the program shows it, for the tests that
// look at its staff (the evaluation view, the staff sweep): the kernel test environment with the
// program's own artwork and a customised setup, the exercise screen in the default window's
// exercise area at a screen scale, questions asked and answered right or wrong.

#include "kernel/kvKernelTestEnv.h"

#include "app/foExerciseContents.h"
#include "controls/uCtrlBase.h"
#include "controls/uCtrlBtnHost.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "exercises/uExcRealTime.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uAssetContainer.h"
#include "glyphs/uTruetype.h"
#include "input/uInstButtons.h"
#include "input/uInstExternal.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "notation/uInstStaff.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "setup/uExSetup.h"
#include "sound/uThreadTimer.h"
#include "support/kvExerciseAnswer.h"
#include "support/kvOwnCourse.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kvExerciseStaff {

// The exercise area of the default window (972 x 643 less the menu bar and the toolbar).
inline constexpr QSize cDefaultExerciseArea(972, 579);

class tExerciseStaffTest : public kvKernelTest::tKernelTest
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    SetScale(InitialScale());
    // The program's own artwork: the instruments take the heights they take in the program.
    if (WithArtwork()) {
      gAssetContainer = std::make_unique<tAssetContainer>();
      QString report;
      ASSERT_TRUE(gAssetContainer->LoadFromFile(
          QCoreApplication::applicationDirPath() + QStringLiteral("/Resources.dat"), tAssetFlag::afGeneric, report))
          << report.toStdString();
    }
    Mode().SetExSetupSource(tExSetupSource::ceCustomized);
    fKernel->LoadUserSettings();
    fForm = std::make_unique<tExerciseContentsForm>();
  }
  void TearDown() override
  {
    fForm.reset();
    SelectStaffTruetypeStyle(tTTFStyle::ttNone);
    gAssetContainer.reset();
    SetScale(1);
    kvKernelTest::tKernelTest::TearDown();
  }
  // The screen scale the screen starts with.
  virtual double InitialScale() const { return 1; }
  // With the program's artwork (without it the answer instruments are drawn plainly, and much
  // faster: melody imitation's bars tint their pictures on every frame).
  virtual bool WithArtwork() const { return true; }

  // The screen's scale as the program takes it from the screen: the controls' and the score's.
  static void SetScale(double aScale)
  {
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
    SetScreenScale(aScale);
  }

  // aLesson (a default lesson of aKind when null; a copy of another course's lesson may play that
  // course's tunes) as a course's one lesson, selected, active and shown in an exercise area of
  // aArea; null when the course was not saved or the kind did not become the selected one.
  tExcBase* Begin(tExerciseID aKind, std::unique_ptr<tCourseLesson> aLesson = nullptr,
                  QSize aArea = cDefaultExerciseArea)
  {
    using kvOwnCourse::tBegun;
    const tBegun begun = kvOwnCourse::BeginInOwnCourse(
        *fKernel, Mode(), aKind, fRoot->FilePath(QStringLiteral("course%1.tut").arg(++fCourses)), std::move(aLesson));
    if (begun == tBegun::CourseNotSaved)
      ADD_FAILURE() << kvOwnCourse::BegunText(begun);
    if (begun != tBegun::Begun)
      return nullptr;
    tExerciseContentsForm& form = *fForm;
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    form.Layout_Main->setEnabled(true);
    form.UpdateWorkareaGUI();
    // Resized at the screen scale set now, also when the size stays (the staff's bitmap is the
    // client times the scale).
    for (const QSize size : {aArea - QSize(1, 1), aArea}) {
      form.resize(size);
      form.Layout_Main->resize(size);
    }
    return Exercises().Selected();
  }

  // A new question, played to its end.
  void Ask(tExcBase& aExercise)
  {
    aExercise.NewQuestion();
    fPlayer->RunAll();
  }

  // Answers the open question right or wrong: the question's choice or another where the answer
  // is chosen; on the staff the question's notes copied for a right answer, the answer left as it
  // is for a wrong one. A new question is asked for each try; false when that answer did not
  // come about.
  bool Answer(tExcBase& aExercise, bool aRight)
  {
    if (aRight && IsAnsweredInTime(aExercise))
      return AnswerInTime(aExercise);
    if (aRight && aExercise.ExerciseID() == tExerciseID::excRhythmCorr)
      return AnswerByMarks(aExercise);
    for (int attempt = 0; attempt < 8; ++attempt) {
      if (aExercise.Answered() || aExercise.NoQuestionAskedYet())
        Ask(aExercise);
      const std::vector<tCtrlSkinBtnMultipleChoice*> choices = kvExerciseAnswer::Choices(*fForm);
      if (!choices.empty()) {
        for (int click = 0; click < 8 && !aExercise.Answered(); ++click) {
          tCtrlSkinBtnMultipleChoice* pick = kvExerciseAnswer::ChoiceFor(choices, aExercise, aRight, attempt + click);
          QTest::mouseClick(pick, Qt::LeftButton, {}, pick->rect().center());
          fPlayer->RunAll();
        }
        if (!aExercise.Answered())
          aExercise.EvaluateAnswer();
      } else {
        auto* voices = dynamic_cast<tVoiceListEdit*>(aExercise.VoiceList());
        tVoiceEdit* edit = voices ? voices->EditVoice() : nullptr;
        if (aRight && edit == nullptr)
          return false;
        if (aRight)
          kvExerciseAnswer::CopyQuestionIntoAnswer(aExercise, *edit);
        aExercise.EvaluateAnswer();
      }
      fPlayer->RunAll();
      if (aExercise.Answered() && aExercise.CorrectAnswer() == aRight)
        return true;
      if (choices.empty() && aRight)
        return false;
    }
    return false;
  }

  // The kinds whose answer is sung, played or clapped in time with the player.
  static bool IsAnsweredInTime(const tExcBase& aExercise)
  {
    return dynamic_cast<const ExcMelodicRealTime*>(&aExercise) != nullptr ||
           dynamic_cast<const tExcRhythmRealTime*>(&aExercise) != nullptr;
  }

  // One key or clap of the answer, at a time on the player's clock.
  struct tTimedInput
  {
    uint32_t At = 0;
    bool Down = true;
    int Tone = 0;
  };

  // The answer to the question voice from aBase on (the answer's time reference): each sounding
  // note pressed at its place in time and let go before the next one (a tied note held on).
  static std::vector<tTimedInput> InputsOfQuestion(const tVoiceStaff& aQuestion, uint32_t aBase, int aTempo,
                                                   int aLatency)
  {
    std::vector<tTimedInput> inputs;
    double at = 0;
    for (int n = 0; n < aQuestion.Count(); ++n) {
      const tNote& note = *aQuestion.Items(n);
      const double length = note.GetDurationAtTempo(aTempo);
      if (!note.IsRest() && !note.IsTiedBackward()) {
        double held = length;
        for (int t = n + 1; t < aQuestion.Count() && aQuestion.Items(t - 1)->IsTiedForward(); ++t)
          held += aQuestion.Items(t)->GetDurationAtTempo(aTempo);
        const uint32_t down = aBase + uint32_t(std::lround(at)) - uint32_t(aLatency) + 5;
        inputs.push_back({down, true, note.GetTone()});
        inputs.push_back({down + uint32_t(std::max(20L, std::lround(held) - 40)), false, note.GetTone()});
      }
      at += length;
    }
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const tTimedInput& a, const tTimedInput& b) { return TickDiff(b.At, a.At) > 0; });
    return inputs;
  }

  // A new question answered right in time, as the student gives it: the player's buffer played on
  // its clock and, from the moment the answer opens, the question's notes as keys of the MIDI
  // keyboard (melodies) or as claps of the clap key (rhythms) at their times from the answer's
  // time reference. An answer that waits for the first input gets it where the waiting begins.
  bool AnswerInTime(tExcBase& aExercise)
  {
    auto* melodic = dynamic_cast<ExcMelodicRealTime*>(&aExercise);
    auto* rhythmic = dynamic_cast<tExcRhythmRealTime*>(&aExercise);
    if (melodic) {
      // Played on the MIDI keyboard, not sung: the input switched as the screen switches it.
      fForm->UpdateFromSettings();
      for (const auto& [setting, on] :
           {std::pair{tControlledSetting::lsWave, false}, std::pair{tControlledSetting::lsMidiIn, true}}) {
        aExercise.ControlSettings().SetChecked(setting, on);
        aExercise.ControlSettingChanged(setting, true);
      }
      // (as activating the exercise with the MIDI input switched on enables the keyboard)
      aExercise.GUIState().SetBooleanValue(tExcGuiProperty::egpMidiInEnabled, true);
      fForm->UpdateWorkareaGUI();
    }
    // What still plays (an imitation waiting for its answer repeats the question) is stopped
    // first, as the student stops it.
    if (aExercise.Flow()->IsPlaying() != tPlayItem::piNothing) {
      fForm->StopPlaying();
      fPlayer->RunAll();
    }
    aExercise.NewQuestion();
    // Melody reading shows the tune and waits for the student to begin.
    const tCtrlBtnSetting& begin = aExercise.GUIState().CtrlBtnSettings().ButtonSettings[1];
    if (begin.Enabled && begin.ImageIndex == tCtrlBtnImageKind::cbiBeginRecord &&
        aExercise.Flow()->IsPlaying() == tPlayItem::piNothing)
      fForm->ExecuteControlButton(1);
    auto* list = dynamic_cast<tVoiceListRealTime*>(aExercise.VoiceList());
    tMngrBase* manager = aExercise.InstrumentManager();
    tVoiceStaff* question = list ? list->QuestionVoiceSelected() : nullptr;
    if (!list || !manager || !question)
      return false;
    const int latency = rhythmic ? gDeveloperSettings.GetInputLatencyCompensation(tAnswerInputMethod::aipKeyboard) : 0;
    const auto give = [&](const tTimedInput& aInput) {
      if (TickDiff(aInput.At, fPlayer->Clock.TickCount()) > 0)
        fPlayer->Clock.Set(aInput.At);
      if (rhythmic) {
        if (tMngrClap* claps = rhythmic->GetManager())
          aInput.Down ? claps->DoClapDown(nullptr, tAnswerInputMethod::aipKeyboard)
                      : claps->DoClapUp(nullptr, tAnswerInputMethod::aipKeyboard);
      } else
        fKernel->DoMidiInEvent(nullptr, uint32_t(aInput.Down ? 0x90 : 0x80) | uint32_t(aInput.Tone) << 8 |
                                            (aInput.Down ? 90u << 16 : 0u));
      QCoreApplication::processEvents();
    };

    tTimerThread& timer = fPlayer->Player->BufferPlayer()->TimerThread();
    std::vector<tTimedInput> inputs;
    size_t next = 0;
    bool planned = false;
    bool untimedStart = false;
    uint32_t lastReference = list->ReferenceTimeStamp();
    bool referenceMoved = false;
    for (int guard = 0; guard < 20000 && !aExercise.Answered(); ++guard) {
      uint32_t due = 0;
      const bool more = timer.PeekNext(due);
      if (!planned && !manager->IsReadOnly()) {
        const tAnswerWaitTiming waiting =
            list->WaitingForAnswer() ? list->AnswerWaitTiming() : tAnswerWaitTiming::uatNoWaiting;
        if (waiting == tAnswerWaitTiming::uatNoWaiting ||
            (waiting == tAnswerWaitTiming::uatTimedWaitForBars && referenceMoved)) {
          inputs = InputsOfQuestion(*question, list->ReferenceTimeStamp(), list->RecordedTempo(), latency);
          planned = true;
        } else if (waiting == tAnswerWaitTiming::uatUntimedWait && !more) {
          // The first input starts the answer; the rest follow from the reference it sets.
          inputs = InputsOfQuestion(*question, fPlayer->Clock.TickCount() + 10, list->RecordedTempo(), latency);
          planned = untimedStart = true;
        }
      }
      if (planned && next < inputs.size() && (!more || TickDiff(due, inputs[next].At) > 0)) {
        give(inputs[next++]);
        if (untimedStart && next == 1 && !list->WaitingForAnswer()) {
          // Where the answer's reference came to lie, the others follow.
          std::vector<tTimedInput> rest =
              InputsOfQuestion(*question, list->ReferenceTimeStamp(), list->RecordedTempo(), latency);
          rest.erase(rest.begin());
          inputs.resize(1);
          inputs.insert(inputs.end(), rest.begin(), rest.end());
          untimedStart = false;
        }
        continue;
      }
      if (!more)
        break;
      if (TickDiff(due, fPlayer->Clock.TickCount()) > 0)
        fPlayer->Clock.Set(due);
      timer.RunNext();
      QCoreApplication::processEvents();
      if (list->ReferenceTimeStamp() != lastReference) {
        referenceMoved = true;
        lastReference = list->ReferenceTimeStamp();
      }
    }
    if (!aExercise.Answered()) {
      fPlayer->RunAll();
      if (!aExercise.Answered())
        aExercise.EvaluateAnswer();
    }
    for (int i = 0; i < 20; ++i)
      QCoreApplication::processEvents();
    return aExercise.Answered() && aExercise.CorrectAnswer();
  }

  // Rhythm error detection answered right: a new question played to its end, each note that was
  // changed in what was played marked on the shown rhythm (a click on it, as the staff posts it),
  // then the evaluation asked for.
  bool AnswerByMarks(tExcBase& aExercise)
  {
    Ask(aExercise);
    auto* generator = dynamic_cast<tVGRhythmCorrection*>(aExercise.QuestionGenerator());
    tMngrBase* manager = aExercise.InstrumentManager();
    if (!generator || !manager)
      return false;
    const tSetOfByte changed = generator->GetChangeIndexSet();
    for (size_t i = 0; i < changed.size(); ++i)
      if (changed.test(i)) {
        auto info = tInstMsgData::CreateInputCursorInfo(tInputCursor(int(i), false, false), 0);
        manager->PostInstEvent(fForm->Staff, tInstEvent::ieStaffCursorUpdate, info.get());
      }
    QCoreApplication::processEvents();
    aExercise.Button3Function();
    fPlayer->RunAll();
    return aExercise.Answered() && aExercise.CorrectAnswer();
  }

  std::unique_ptr<tExerciseContentsForm> fForm;
  int fCourses = 0;
};

}  // namespace kvExerciseStaff
