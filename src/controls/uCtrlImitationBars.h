#pragma once
// The strip of coloured boxes that the real-time exercises show above the staff: one box per bar
// (or per tone, for melodies without rhythm) of what the player plays, in playing order — tonic
// lead-in, first-tone reminder, count-in, question, count-in before the answer, answer — with the
// box being played outlined in white. It only draws; the exercise screen copies the exercise's
// flow properties into it.

#include "controls/uCtrlBase.h"
#include "engine/uExcBaseGuiState.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"

#include <QImage>
#include <QMarginsF>
#include <QString>

#include <array>
#include <vector>

class tTimeSignature;

// Where the start-repeat sign goes when the question is played several times.
enum class tFlowBarsQuestionRepetition : uint8_t { fbrNone, fbrBeforeCountIn, fbrBeforeQuestion };
KV_ENUM_LAST(tFlowBarsQuestionRepetition, fbrBeforeQuestion)

class tCtrlImitationBars : public tCtrlDoubleBuffer
{
public:
  explicit tCtrlImitationBars(QWidget* aOwner = nullptr);
  ~tCtrlImitationBars() override;

  // Repaints the whole strip.
  void Refresh();

  // ---- the section icons (copied) ----
  const QImage& ImageIconTonality() const { return fImageIconTonality; }
  void SetImageIconTonality(const QImage& aValue) { fImageIconTonality = aValue.copy(); }
  const QImage& ImageIconCountIn() const { return fImageIconCountIn; }
  void SetImageIconCountIn(const QImage& aValue) { fImageIconCountIn = aValue.copy(); }
  const QImage& ImageIconQuestion() const { return fImageIconQuestion; }
  void SetImageIconQuestion(const QImage& aValue) { fImageIconQuestion = aValue.copy(); }
  const QImage& ImageIconAnswer() const { return fImageIconAnswer; }
  void SetImageIconAnswer(const QImage& aValue) { fImageIconAnswer = aValue.copy(); }

  // ---- the number of boxes per section ----
  int BarsTonality() const { return fBarCounts[Ord(tPlayingSection::psTonicTones)]; }
  void SetBarsTonality(int aValue) { fBarCounts[Ord(tPlayingSection::psTonicTones)] = aValue; }
  int BarsFirstTone() const { return fBarCounts[Ord(tPlayingSection::psFirstTone)]; }
  void SetBarsFirstTone(int aValue) { fBarCounts[Ord(tPlayingSection::psFirstTone)] = aValue; }
  int BarsCountInQuestion() const { return fBarCounts[Ord(tPlayingSection::psCountInQuestion)]; }
  void SetBarsCountInQuestion(int aValue);
  int BarsQuestion() const { return fBarCounts[Ord(tPlayingSection::psQuestion)]; }
  void SetBarsQuestion(int aValue) { fBarCounts[Ord(tPlayingSection::psQuestion)] = aValue; }
  int BarsCountInAnswer() const { return fBarCounts[Ord(tPlayingSection::psCountInAnswer)]; }
  void SetBarsCountInAnswer(int aValue);
  int BarsAnswer() const { return fBarCounts[Ord(tPlayingSection::psAnswer)]; }
  void SetBarsAnswer(int aValue) { fBarCounts[Ord(tPlayingSection::psAnswer)] = aValue; }
  // The question boxes drawn at the last paint: BarsQuestion, or 1 when the strip collapsed.
  int BarsVisibleQuestion() const { return fBarsVisibleQuestion; }
  // The boxes drawn at the last paint, in playing order (the strip's own coordinates).
  const std::vector<QRectF>& BoxRects() const { return fBoxRects; }

  // The lit box over the whole strip in playing order from 0; -1 none.
  int BarHighlight() const { return fBarHighlight; }
  void SetBarHighlight(int aValue);
  tFlowBarsQuestionRepetition ShowQuestionRepetition() const { return fShowQuestionRepetition; }
  void SetShowQuestionRepetition(tFlowBarsQuestionRepetition aValue) { fShowQuestionRepetition = aValue; }
  bool ShowContinousSymbol() const { return fShowContinousSymbol; }
  void SetShowContinousSymbol(bool aValue);
  bool BarIsTone() const { return fBarIsTone; }
  void SetBarIsTone(bool aValue) { fBarIsTone = aValue; }
  bool LargeIcons() const { return fLargeIcons; }
  void SetLargeIcons(bool aValue);
  tScreenSizeAdaption ScreenSizeAdaption() const { return fScreenSizeAdaption; }
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue);
  // Not owned.
  tTimeSignature* TimeSignature() const { return fTimeSignature; }
  void SetTimeSignature(tTimeSignature* aValue) { fTimeSignature = aValue; }
  double SafeSideMargin() const { return fSafeSideMargin; }
  void SetSafeSideMargin(double aValue);
  // The strip's own margins (0 at creation); boxes are laid out between the left and right ones.
  const QMarginsF& Margins() const { return fMargins; }
  void SetMargins(const QMarginsF& aValue) { fMargins = aValue; }

  // ---- labels; the number texts are formats with one integer ----
  QString StrTonality() const { return fStrTonality; }
  void SetStrTonality(const QString& aValue) { fStrTonality = aValue; }
  QString StrFirstTone() const { return fStrFirstTone; }
  void SetStrFirstTone(const QString& aValue) { fStrFirstTone = aValue; }
  QString StrCountIn() const { return fStrCountIn; }
  void SetStrCountIn(const QString& aValue) { fStrCountIn = aValue; }
  QString StrBarNumber() const { return fStrBarNumber; }
  void SetStrBarNumber(const QString& aValue) { fStrBarNumber = aValue; }
  QString StrToneNumber() const { return fStrToneNumber; }
  void SetStrToneNumber(const QString& aValue) { fStrToneNumber = aValue; }
  QString StrAnswerText() const { return fStrAnswerText; }
  void SetStrAnswerText(const QString& aValue) { fStrAnswerText = aValue; }
  QString StrToneCount() const { return fStrToneCount; }
  void SetStrToneCount(const QString& aValue) { fStrToneCount = aValue; }
  QString StrBarCount() const { return fStrBarCount; }
  void SetStrBarCount(const QString& aValue) { fStrBarCount = aValue; }
  QString StrGetReady() const { return fStrGetReady; }
  void SetStrGetReady(const QString& aValue) { fStrGetReady = aValue; }

  // The fill colour of a section's boxes.
  static tAlphaColor SectionColor(tPlayingSection aSection);
  // The colour of the texts on a box of that fill: white or black, whichever reads better.
  static tAlphaColor TextColorOn(tAlphaColor aFill);

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  bool IsReduced() const { return fScreenSizeAdaption != tScreenSizeAdaption::ssaNormal; }
  const QImage& SectionIcon(tPlayingSection aSection) const;
  QString BoxLabel(tPlayingSection aSection, int aNumber, bool aCollapsed) const;
  void PaintBox(QPainter& aCanvas, tPlayingSection aSection, bool aLit, bool aTimeSignature, const QString& aLabel,
                const QRectF& aRect);
  void PaintRepeatSign(QPainter& aCanvas, double aBandLeft, double aBandRight, double aTop, double aBottom,
                       bool aStart);

  QImage fImageIconTonality;
  QImage fImageIconCountIn;
  QImage fImageIconQuestion;
  QImage fImageIconAnswer;
  std::array<int, 6> fBarCounts{1, 1, 1, 1, 1, 1};
  int fBarsVisibleQuestion = 1;
  std::vector<QRectF> fBoxRects;
  // Where a help ring goes on each box: on its icon, else its centre.
  std::vector<QPointF> fBoxRingPoints;
  int fBarHighlight = -1;
  tFlowBarsQuestionRepetition fShowQuestionRepetition = tFlowBarsQuestionRepetition::fbrNone;
  bool fShowContinousSymbol = false;
  QString fStrTonality;
  QString fStrFirstTone;
  QString fStrCountIn;
  QString fStrBarNumber;
  QString fStrToneNumber;
  bool fBarIsTone = false;
  QString fStrAnswerText;
  QString fStrToneCount;
  QString fStrBarCount;
  QString fStrGetReady;
  bool fLargeIcons = true;
  tScreenSizeAdaption fScreenSizeAdaption = tScreenSizeAdaption::ssaNormal;
  tTimeSignature* fTimeSignature = nullptr;
  double fSafeSideMargin = 0;
  QMarginsF fMargins;
};
