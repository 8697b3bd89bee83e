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

// A pop-up on a dimming layer: a half-transparent fill over a part of the window, under which the
// page stays in sight, and the opaque panel one of its children paints on it (the login panel on
// the home screen's dimmed training modes).
struct tDimmedPopup
{
  QWidget* Layer = nullptr;
  QWidget* Panel = nullptr;
  // The dimming fill's place and its order of painting: what was painted before lies under it.
  QRectF LayerRect;
  int LayerOrder = 0;
  // The panel's opaque fill.
  QRectF PanelRect;
};
std::vector<tDimmedPopup> DimmedPopups(const tContext& aContext);
// The texts and pictures of the page under a pop-up's dimming layer (backgrounds aside), each
// with its whole place (what the panel covers of it included).
std::vector<std::pair<const tElement*, QRectF>> UnderDimming(const tContext& aContext, const tDimmedPopup& aPopup);
// Whether a panel in aPanel lies on the page's content: it plainly covers (a quarter or more of)
// some text or picture of aUnder, as a dialog laid over the page does.
bool LaidOverContent(const std::vector<std::pair<const tElement*, QRectF>>& aUnder, const QRectF& aPanel);
// Whether a panel's edge touches aWhole (within 2 px) without clearly covering it.
bool PanelTouches(const QRectF& aPanel, const QRectF& aWhole);
// The boxes of a text's words in the window: the ink of each run of letters between blanks, as
// its font measures it, laid into the text's ink as the recording placed it.
std::vector<QRectF> WordBoxes(const tElement& aText);
// A widget as a finding names it; a control of no class or name of its own by its C++ type.
QString TypeName(const QWidget* aWidget);

// Every rule with the name its findings carry.
struct tNamedRule
{
  QString Name;
  std::vector<tHit> (*Run)(const tContext&);
};
const std::vector<tNamedRule>& Rules();

// What a text written like code holds ("#" as a sharp, "%d", ...); empty when nothing.
// aAmongToneNames: the text stands among tone names (the other texts of its control are tone
// names), so that a fixed-do syllable with a "b" alone ("Lab") is a tone name too.
QString CodeLikePart(const QString& aText, bool aAmongToneNames = false);

}  // namespace kvScreenCheck
