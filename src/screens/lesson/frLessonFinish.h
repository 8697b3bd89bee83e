#pragma once
// The lesson finish panel: the score in large type, the star rating, a header and an info text
// and three buttons (previous lesson, repeat, next lesson or change the settings), the suggested
// one orange. One frame for the process (CheckCreate); the main window shows it with ShowIt and
// receives the choice through its DoCloseLessonFinish.
//
// Main thread only.

#include "screens/lesson/uVMLessonFinish.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class tCtrlSkinBtnIcon;

class tLessonFinishFrame : public QWidget
{
  Q_OBJECT
public:
  static constexpr int cDesignWidth = 843;
  static constexpr int cDesignHeight = 562;

  explicit tLessonFinishFrame(QWidget* aOwner = nullptr);
  ~tLessonFinishFrame() override;

  // Makes the one frame when there is none; the frame.
  static tLessonFinishFrame* CheckCreate();
  static tLessonFinishFrame* Instance();

  void ShowIt(QWidget* aParent, tExerciseStatistics* aExerciseStats, bool aIsCourseMode, bool aShowHomeButton);
  // Centres the panel in the parent's bounds (truncated).
  void ParentPositionChanged(const QRectF& aParentBounds);

  // ---- Layout rules (numbers only) ----
  static QPoint CenteredPosition(const QRectF& aParentBounds, QSizeF aPanelSize);
  // The three buttons' x and width on a row aRowWidth wide.
  static int ButtonWidth(double aRowWidth) { return int((aRowWidth - 8) / 3); }
  // Star i (1..5) of width aStarWidth in a paint box aBoxWidth wide.
  static double StarX(int aIndex, double aBoxWidth, double aStarWidth)
  {
    return aIndex * 60.0 - 180 + (aBoxWidth - aStarWidth) / 2;
  }
  // The header's font size: 40 up to 80 characters, 30 beyond (times the font scale).
  static double HeaderFontSize(const QString& aHeader, double aFontScale)
  {
    return aFontScale * (aHeader.size() <= 80 ? 40 : 30);
  }

  tVMLessonFinish& VMLessonFinish() { return *fVMLessonFinish; }
  int StarRating() const { return fStarRating; }
  // The style each button got ("ButtonOrangeStyle" or "ButtonBlueStyle").
  static QString ButtonStyleName(const QPushButton* aButton);
  // A button's text (shown word-wrapped by a label inside it).
  static QString ButtonText(const QPushButton* aButton);

  // Components.
  // The panel (in the parent while shown).
  QPointer<QWidget> Rectangle_Main;
  QLabel* Label_Percent;
  QWidget* PaintBox_Stars;
  QLabel* Label_InfoHeader;
  QLabel* Label_InfoText;
  tCtrlSkinBtnIcon* SkinButton_Back;
  QWidget* Layout_Buttons;
  QPushButton* Button_PreviousLesson;
  QPushButton* Button_RepeatLesson;
  QPushButton* Button_NextLesson;

  // The panel's font scale (the resource's TagFloat).
  double FontScale() const { return fFontScale; }

private:
  friend class tStarsPaintBox;
  void DoLessonFinishConfig(tExerciseStatistics* aExerciseStats, tNavigationOptionID aSuggestedOption,
                            const QString& aInfoHeader, const QString& aInfoText);
  void DoNavOptionConfig(tNavigationOptionID aNavOption, bool aVisible, bool aEnabled, const QString& aOptionText);
  void LayoutPanel();
  void Layout_ButtonsResize();
  void PaintBox_StarsPaint(class QPainter& aPainter);
  static void SetButtonStyle(QPushButton* aButton, bool aSuggested);
  // The style of a button's wrapping caption label: the caption colours of the orange look
  // (suggested) or of the blue one.
  static QString WrapLabelStyle(bool aSuggested);

  std::unique_ptr<tVMLessonFinish> fVMLessonFinish;
  int fStarRating = 0;
  double fFontScale = 1.0;
};

// Frees the frame (at shutdown, before the application object).
void FreeLessonFinishFrame();
