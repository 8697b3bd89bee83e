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

// Marks the large faint texts drawn as decoration (a watermark behind a page), by the colours of
// the recording's picture.
void MarkDecorations(tRecording& aRecording);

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

// What a text written like code holds ("#" as a sharp, "%d", ...); empty when nothing.
QString CodeLikePart(const QString& aText);

} // namespace kvScreenCheck
