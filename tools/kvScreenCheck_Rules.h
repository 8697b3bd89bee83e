#pragma once
// The screen check's rules: each a function over the recording of one window that returns what it
// finds, element and rectangle.

#include "kvScreenCheck_Recording.h"

#include "foundation/uElidedText.h"

#include <functional>
#include <vector>

namespace kvScreenCheck {

struct tHit
{
  QString Rule;
  QString Element;
  QRectF Rect;
};

// A hint whose arrow must end on a control: the hint's object name, the arrow picture's object
// name and the control it points at (found in the hint's window).
struct tPointerTarget
{
  QString Hint;
  QString Arrow;
  std::function<QWidget*(QWidget* aWindow)> Target;
};

struct tContext
{
  const tRecording& Recording;
  // The roots of the overlays in this window (help overlay, hints, the microphone check, message
  // layers): what lies in one is compared only with its own parts.
  std::vector<QWidget*> Overlays;
  // The shortenings heard while the window was painted.
  std::vector<tElision> Elisions;
  std::vector<tPointerTarget> Pointers;
  // The texts and pictures an opaque element painted later covers whole (not in Recording).
  std::vector<tElement> Covered;

  QWidget* Window() const { return Recording.Window; }
  // The overlay aWidget belongs to (nullptr: the window's own layer).
  QWidget* OverlayOf(const QWidget* aWidget) const;
  // aWidget's rectangle in the window.
  QRectF RectOf(const QWidget* aWidget) const;
};

// The overlays of a window, found by their classes and names.
std::vector<QWidget*> FindOverlays(QWidget* aWindow);
// The hints of the program and the controls they point at.
std::vector<tPointerTarget> DefaultPointers();

// The deepest visible widget of aWindow's page (the overlays aside) at aPoint of the window.
QWidget* PageWidgetAt(QWidget* aWindow, const std::vector<QWidget*>& aOverlays, QPointF aPoint);
// A colour's relative luminance and the contrast ratio of two colours (1 to 21).
double RelativeLuminance(QColor aColor);
double ContrastRatio(QColor aFirst, QColor aSecond);

// A text as findings name it: in quotes, simplified, shortened past 70 characters.
QString Quoted(const QString& aText);
// "text" for a text, "objectName (Class)" for a widget.
QString ElementName(const tElement& aElement);
QString WidgetName(const QWidget* aWidget);

std::vector<tHit> RuleCut(const tContext& aContext);
std::vector<tHit> RuleElidedWithRoom(const tContext& aContext);
std::vector<tHit> RuleOverlap(const tContext& aContext);
std::vector<tHit> RuleOutside(const tContext& aContext);
std::vector<tHit> RuleContrast(const tContext& aContext);
std::vector<tHit> RuleTiny(const tContext& aContext);
std::vector<tHit> RuleWrittenLikeCode(const tContext& aContext);
std::vector<tHit> RuleSoft(const tContext& aContext);
std::vector<tHit> RulePointer(const tContext& aContext);
std::vector<tHit> RulePartContrast(const tContext& aContext);
std::vector<tHit> RuleMargins(const tContext& aContext);
std::vector<tHit> RuleEmptyHeading(const tContext& aContext);
std::vector<tHit> RuleNeedlessScroll(const tContext& aContext);
std::vector<tHit> RuleSwitchLook(const tContext& aContext);
std::vector<tHit> RuleRowAlign(const tContext& aContext);

// A box (a panel, card or dialog that fills its own background) and how far its content stands
// from each edge; Across (Along) when the content fills enough of its width (height) to judge.
struct tBoxMargins
{
  QWidget* Box = nullptr;
  QRectF Rect;
  double Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool Across = false, Along = false;
};
std::vector<tBoxMargins> BoxMargins(const tContext& aContext);

// The headings of a window's recording: texts larger or bolder than its body text, and bands (a
// label that fills its own background across its container).
struct tHeading
{
  const tElement* Text = nullptr;
  bool Band = false;
};
std::vector<tHeading> Headings(const tContext& aContext);

// Every rule with the name its findings carry.
struct tNamedRule
{
  QString Name;
  std::vector<tHit> (*Run)(const tContext&);
};
const std::vector<tNamedRule>& Rules();

// What a text written like code holds ("#" as a sharp, "%d", ...); empty when nothing.
QString CodeLikePart(const QString& aText);

}  // namespace kvScreenCheck
