// The exercise screen after a wrong answer, in the default window: the user's answer and the
// correct answer are both seen whole without scrolling, every text on the staff reads (a font of
// at least 10 pixels at screen scale 1), and the view that shows them does not become the user's
// zoom setting; a melody without rhythm entered on the piano is drawn in whole notes, as entered
// and as judged.

#include "app/kvExerciseStaffTestEnv.h"

#include "glyphs/uPlacements.h"
#include "input/uInstPiano.h"
#include "kernel/uWordsShown.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "users/uUserPreferences.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using namespace kvKernelTest;
using namespace kvExerciseStaff;
using enum tExerciseID;

// The smallest font a text on the staff may have, in pixels at screen scale 1.
constexpr double cSmallestTextPixels = 10;

// One text or outline as it reached the paint device: the font the painter held for it and its
// box in the device's pixels.
struct tDrawnText
{
  QString Text;  // empty for an outline (the staff fills its texts as paths)
  QString Family;
  double PixelSize = 0;
  QRectF Box;
};

// A paint engine that draws nothing and keeps, for every text item and every filled outline, the
// painter's font at that moment.
class tFontRecordingEngine : public tDrawNothingEngine
{
public:
  std::vector<tDrawnText> Drawn;

  void updateState(const QPaintEngineState& aState) override
  {
    if (aState.state() & QPaintEngine::DirtyFont)
      fFont = aState.font();
    if (aState.state() & QPaintEngine::DirtyTransform)
      fTransform = aState.transform();
  }
  void drawTextItem(const QPointF& aPoint, const QTextItem& aItem) override
  {
    const QFontMetricsF metrics(aItem.font());
    const QRectF box(aPoint.x(), aPoint.y() - metrics.ascent(), metrics.horizontalAdvance(aItem.text()),
                     metrics.height());
    Drawn.push_back({aItem.text(), aItem.font().family(), PixelSize(aItem.font()), fTransform.mapRect(box)});
  }
  void drawPath(const QPainterPath& aPath) override
  {
    Drawn.push_back({QString(), fFont.family(), PixelSize(fFont), fTransform.mapRect(aPath.boundingRect())});
  }
  static constexpr int cDpi = 96;

private:
  static double PixelSize(const QFont& aFont)
  {
    return aFont.pixelSize() > 0 ? aFont.pixelSize() : aFont.pointSizeF() * cDpi / 72.0;
  }
  QFont fFont;
  QTransform fTransform;
};

// What the staff draws in its view, painted again onto the recording device (score pixels, the
// view's top at the device's top).
std::vector<tDrawnText> DrawnInView(tInstStaff& aStaff)
{
  const int top = int(aStaff.ViewportTop());
  const int bottom = int(aStaff.ViewportBottom());
  tFontRecordingEngine engine;
  tEngineDevice device(engine, QSize(int(aStaff.ViewportRight() - aStaff.ViewportLeft()), bottom - top));
  QPainter painter(&device);
  painter.translate(0, -top);
  aStaff.PaintRows(painter, top, bottom);
  painter.end();
  std::vector<tDrawnText> inView;
  for (const tDrawnText& drawn : engine.Drawn)
    if (drawn.Box.bottom() > 0 && drawn.Box.top() < bottom - top && !drawn.Box.isEmpty())
      inView.push_back(drawn);
  return inView;
}

// The parameter is the screen scale.
class tExerciseEvaluationViewTest : public tExerciseStaffTest, public testing::WithParamInterface<double>
{
protected:
  double InitialScale() const override { return GetParam(); }

  // Every staff of the row in view lies whole inside the staff's visible area, and the smallest
  // text the staff paints there (its music font's glyphs aside) has a font of at least 10 pixels
  // at screen scale 1.
  void ExpectBothAnswersWholeAndReadable()
  {
    tInstStaff& staff = *fForm->Staff;
    const double scale = GetParam();
    tVoiceListStaff* voices = staff.GetVoices();
    ASSERT_NE(voices, nullptr);
    const tSheetParams& sheet = voices->SheetParams();
    const tSystem& staves = sheet.Staves();
    int row = 0;
    for (int r = 1; r < int(sheet.SystemRowRects.size()); ++r)
      if (sheet.SystemRowRects[size_t(r)].Top <= staff.ViewportTop())
        row = r;
    for (int i = 0; i < staves.Count(); ++i) {
      SCOPED_TRACE(i);
      const tRect stave = staves.GetGrandRowRect(i, row);
      ASSERT_FALSE(stave.IsEmpty());
      EXPECT_GE(stave.Top, staff.ViewportTop()) << "cut at the view's top";
      EXPECT_LE(stave.Bottom, staff.ViewportBottom()) << "cut at the view's bottom";
    }

    // The texts as the staff paints them (its music font's glyphs aside): the smallest reads.
    int texts = 0;
    const tDrawnText* smallest = nullptr;
    const std::vector<tDrawnText> drawn = DrawnInView(staff);
    for (const tDrawnText& text : drawn) {
      if (text.Family == staff.TTF()->FontName())
        continue;
      ++texts;
      if (!smallest || text.PixelSize < smallest->PixelSize)
        smallest = &text;
    }
    if (smallest)
      EXPECT_GE(smallest->PixelSize / scale, cSmallestTextPixels)
          << "'" << smallest->Text.toStdString() << "' (empty: a text filled as an outline) at y "
          << smallest->Box.top();
    EXPECT_GE(texts, 2) << "the texts naming the two answers";
  }

  // The question's tones clicked on the screen's piano as a user clicks them (the pointer comes
  // in over each key, then clicks), every second one aRaise semitones higher; the count clicked.
  int ClickOnThePiano(const tVoiceStaff& aQuestion, int aRaise)
  {
    tInstPiano& piano = *fForm->Piano;
    int index = 0;
    for (int n = 0; n < aQuestion.Count(); ++n) {
      if (aQuestion.Items(n)->IsRest())
        continue;
      const int tone = aQuestion.Items(n)->GetTone() + (index++ % 2 == 1 ? aRaise : 0);
      tRect key;
      if (!piano.RectByMidiTone(tone, key, false)) {
        ADD_FAILURE() << "no key for " << tone;
        return index - 1;
      }
      const QPoint at(int(std::lround((key.Left + key.Right) / 2.0)),
                      int(std::lround(key.Top + 0.8 * (key.Bottom - key.Top))));
      QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
      QCoreApplication::sendEvent(&piano, &enter);
      QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&piano, &move);
      QTest::mouseClick(&piano, Qt::LeftButton, {}, at);
      fPlayer->RunAll();
    }
    return index;
  }

  // The Evaluate button clicked (it must be there and enabled).
  void ClickEvaluate()
  {
    QWidget* evaluate = nullptr;
    if (tCtrlBtnSettings* settings = fForm->ControlButtons->ButtonSettings())
      for (int b = 0; b < tCtrlBtnSettings::cButtonCount; ++b)
        if (settings->ButtonSettings[size_t(b)].ImageIndex == tCtrlBtnImageKind::cbiEvaluate)
          evaluate = fForm->ControlButtons->Button(b);
    ASSERT_NE(evaluate, nullptr);
    ASSERT_TRUE(evaluate->isEnabled());
    QTest::mouseClick(evaluate, Qt::LeftButton, {}, evaluate->rect().center());
    fPlayer->RunAll();
  }

  // The user's stored zoom of every kind of staff view.
  static std::vector<int32_t> StoredZooms()
  {
    std::vector<int32_t> zooms;
    for (int i = 0; i < EnumCount<tStaffZoomIndex>(); ++i)
      zooms.push_back(ExcLoginUser().Preferences().GetStaffZoom(EnumFromOrd<tStaffZoomIndex>(i)));
    return zooms;
  }
};

// Every kind whose staff shows the user's answer beside or above the correct answer after a
// wrong answer, answered wrong in the default window: once the screen has painted, every staff of
// the row in view (the user's answer and the correct answer, with their labels and margins) lies
// whole inside the staff's visible area, and every text the staff draws there (chips, step
// labels, chord symbols, "Your answer", "Correct answer") has a font of at least 10 pixels at
// screen scale 1. The view that made room is the screen's own: the user's stored zoom stays as it
// was, and the next question returns to the zoom set before, with the screen laid out as before.
TEST_P(tExerciseEvaluationViewTest, BothAnswersAreSeenWholeAndReadableAfterAWrongAnswer)
{
  const double scale = GetParam();
  for (const tExerciseID kind : {excChordId, excIntvalId, excIntvalComp, excChordInv, excScaleId, excChordProg,
                                 excMelodyDict, excRhythmDict, excRhythmCorr}) {
    SCOPED_TRACE(testing::Message() << "kind " << Ord(kind));
    tExcBase* exercise = Begin(kind);
    ASSERT_NE(exercise, nullptr);
    tInstStaff& staff = *fForm->Staff;
    Ask(*exercise);
    fForm->Layout_Main->grab();
    const double zoomBefore = staff.GetZoom();
    const QRect staffBefore = staff.geometry();
    const std::vector<int32_t> storedBefore = StoredZooms();

    ASSERT_TRUE(Answer(*exercise, false));
    ASSERT_TRUE(staff.isVisible());
    // The paints that carry out the evaluation's view: the screen's room for the staff, then the
    // staff's fit.
    fForm->Layout_Main->grab();
    fForm->Layout_Main->grab();
    const QImage shot = fForm->Layout_Main->grab().toImage();
    shot.save(QStringLiteral(KV_TEST_OUTPUT_DIR "/evaluation_view_kind%1_scale%2.png").arg(Ord(kind)).arg(scale));

    ExpectBothAnswersWholeAndReadable();
    EXPECT_EQ(StoredZooms(), storedBefore) << "the view's zoom became the user's setting";

    Ask(*exercise);
    fForm->Layout_Main->grab();
    EXPECT_DOUBLE_EQ(staff.GetZoom(), zoomBefore);
    EXPECT_EQ(staff.geometry(), staffBefore);
    EXPECT_EQ(StoredZooms(), storedBefore);
  }
}

// In a lower window the answers need the room of the answer instruments below the staff: a
// wrong answer in scale identification (thumbs, answer buttons) and in melodic dictation (stars,
// piano) gives the staff that room while the evaluation shows, and the next question gives it back.
TEST_P(tExerciseEvaluationViewTest, AnswerInstrumentsGiveTheirRoomToTheAnswers)
{
  constexpr QSize cLowArea(972, 520);
  for (const tExerciseID kind : {excScaleId, excMelodyDict}) {
    SCOPED_TRACE(testing::Message() << "kind " << Ord(kind));
    tExcBase* exercise = Begin(kind, nullptr, cLowArea);
    ASSERT_NE(exercise, nullptr);
    QWidget* instrument =
        kind == excScaleId ? static_cast<QWidget*>(fForm->MultipleChoice) : static_cast<QWidget*>(fForm->Piano);
    Ask(*exercise);
    fForm->Layout_Main->grab();
    ASSERT_TRUE(instrument->isVisible());
    const QRect staffBefore = fForm->Staff->geometry();

    ASSERT_TRUE(Answer(*exercise, false));
    fForm->Layout_Main->grab();
    fForm->Layout_Main->grab();
    EXPECT_TRUE(fForm->StaffHasAnswerInstrumentsRoom());
    EXPECT_FALSE(instrument->isVisible());
    EXPECT_GT(fForm->Staff->height(), staffBefore.height());
    ExpectBothAnswersWholeAndReadable();

    Ask(*exercise);
    fForm->Layout_Main->grab();
    EXPECT_FALSE(fForm->StaffHasAnswerInstrumentsRoom());
    EXPECT_TRUE(instrument->isVisible());
    EXPECT_EQ(fForm->Staff->geometry(), staffBefore);
  }
}

// A wrong melody entered as the user enters it (keys clicked on the piano, then the Evaluate
// button) in a window tall enough for both answers: the piano keeps its place, and the picture
// the staff shows is its layout of the evaluation, "Your answer" above "Correct answer", as a
// whole drawing of that layout paints it (the screen measures whether the answers need the piano's
// room by laying the staff out outside a paint; that layout is drawn all the same).
TEST_P(tExerciseEvaluationViewTest, AWrongMelodyEnteredOnThePianoIsShownWithTheCorrectOne)
{
  const double scale = GetParam();
  tExcBase* exercise = Begin(excMelodyDict, nullptr, QSize(972, 900));
  ASSERT_NE(exercise, nullptr);
  tInstStaff& staff = *fForm->Staff;
  tInstPiano& piano = *fForm->Piano;
  Ask(*exercise);
  fForm->Layout_Main->grab();
  ASSERT_TRUE(piano.isVisible());
  auto* voices = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  ASSERT_NE(voices, nullptr);
  tVoiceEdit* answer = voices->EditVoice();
  ASSERT_NE(answer, nullptr);
  const tVoiceStaff* question = exercise->GetQuestionVoice(answer);
  ASSERT_NE(question, nullptr);
  // The melody's tones with every second one a whole tone higher.
  const int index = ClickOnThePiano(*question, 2);
  ASSERT_GE(index, 2);
  ASSERT_EQ(answer->Count(), index);
  fForm->Layout_Main->grab();
  ASSERT_NO_FATAL_FAILURE(ClickEvaluate());
  ASSERT_TRUE(exercise->Answered());
  ASSERT_FALSE(exercise->CorrectAnswer());
  fForm->Layout_Main->grab();
  fForm->Layout_Main->grab();

  EXPECT_TRUE(piano.isVisible()) << "the answers fit: the piano keeps its room";
  ASSERT_EQ(staff.GetVoices()->SheetParams().Staves().Count(), 2);
  ExpectBothAnswersWholeAndReadable();
  // The view's part of the whole layout, drawn anew.
  const QImage& view = staff.OffscreenBitmap();
  QImage expected(view.size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(Qt::white);
  {
    QPainter painter(&expected);
    painter.translate(0, -int(staff.ViewportTop()));
    staff.PaintRows(painter, int(staff.ViewportTop()), int(staff.ViewportTop()) + view.height());
  }
  int differing = 0;
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x)
      differing += view.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
  if (differing > 0) {
    view.save(QStringLiteral(KV_TEST_OUTPUT_DIR "/wrong_melody_shown_scale%1.png").arg(scale));
    expected.save(QStringLiteral(KV_TEST_OUTPUT_DIR "/wrong_melody_drawn_scale%1.png").arg(scale));
  }
  EXPECT_EQ(differing, 0) << "the staff shows a picture older than its layout";
}

// A melody without rhythm is answered in whole notes, as its question is written, also when it
// is clicked on the piano after another kind's manager had the screen's note tools (chord
// identification): each note entered is a whole note, and neither the answer as entered nor the
// evaluation (the right answer alone, the wrong one above the correct one) draws a stem.
TEST_P(tExerciseEvaluationViewTest, APitchOnlyMelodyClickedOnThePianoIsWrittenInWholeNotes)
{
  tExcBase* chords = Begin(excChordId);
  ASSERT_NE(chords, nullptr);
  Ask(*chords);
  tExcBase* exercise = Begin(excMelodyDict, nullptr, QSize(972, 900));
  ASSERT_NE(exercise, nullptr);
  tInstStaff& staff = *fForm->Staff;
  const auto stemsAndHeads = [&] {
    const tPlacementLog log = staff.RecordPlacements();
    std::pair<int, int> counts{0, 0};
    for (const tPlacedItem& item : log.Items) {
      counts.first += item.Kind == tPlacedKind::pkStem ? 1 : 0;
      counts.second += item.Kind == tPlacedKind::pkHead ? 1 : 0;
    }
    return counts;
  };
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "right" : "wrong");
    Ask(*exercise);
    fForm->Layout_Main->grab();
    ASSERT_TRUE(fForm->Piano->isVisible());
    auto* voices = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
    ASSERT_NE(voices, nullptr);
    tVoiceEdit* answer = voices->EditVoice();
    ASSERT_NE(answer, nullptr);
    ASSERT_FALSE(answer->HasRhythm()) << "the lesson's melody has no rhythm";
    const tVoiceStaff* question = exercise->GetQuestionVoice(answer);
    ASSERT_NE(question, nullptr);
    const int clicked = ClickOnThePiano(*question, right ? 0 : 2);
    ASSERT_GE(clicked, 2);
    ASSERT_EQ(answer->Count(), clicked);
    for (int n = 0; n < answer->Count(); ++n)
      EXPECT_EQ(Ord(answer->Items(n)->NoteValue()), Ord(tNoteValue::nvWhole)) << "note " << n;
    const auto [enteredStems, enteredHeads] = stemsAndHeads();
    EXPECT_GE(enteredHeads, clicked);
    EXPECT_EQ(enteredStems, 0) << "stems drawn on the answer as entered";

    ASSERT_NO_FATAL_FAILURE(ClickEvaluate());
    ASSERT_TRUE(exercise->Answered());
    ASSERT_EQ(exercise->CorrectAnswer(), right);
    fForm->Layout_Main->grab();
    const auto [judgedStems, judgedHeads] = stemsAndHeads();
    EXPECT_GE(judgedHeads, right ? clicked : 2 * clicked);
    EXPECT_EQ(judgedStems, 0) << "stems drawn on the evaluation";
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenScale, tExerciseEvaluationViewTest, testing::Values(1.0, 2.0),
                         [](const testing::TestParamInfo<double>& aInfo) {
                           return aInfo.param == 1.0 ? std::string("Scale1") : std::string("Scale2");
                         });

}  // namespace
