#pragma once
// The exercise screen's vertical layout: a fixed vocabulary of elements (control buttons, bar
// lights, clap pad, microphone meter, question progress, question mark and the answer
// instruments) stacked from top to bottom in the order the selected exercise's GUI state gives.
// Fixed-height elements keep their height, the notation area and the piano and guitar share what
// is left, the clap pad and microphone meter go small while the notation area or the elements do
// not fit (and smaller still while the elements do not fit even so), the spare height is spread as
// equal gaps, and Tab moves the focus through the visible elements.

#include "engine/uExcBaseGuiState.h"
#include "foundation/uEnum.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uXmlPreferences.h"

#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class tInstBase;

enum class tScreenElementOption : uint8_t {
  seoAutoAdjustHeight,
  seoCanReduceFixedHeight,
  seoAllowSpaceAbove,
  seoAllowSpaceBelow,
  seoHorizCenter
};
KV_ENUM_LAST(tScreenElementOption, seoHorizCenter)
using tScreenElementOptions = tSet<tScreenElementOption>;

// The padding a layout keeps above and below a control: the instruments', the control-button
// bar's and the bar lights' own margins; the contents margins of any other widget.
QMarginsF ScreenControlPadding(const QWidget* aControl);

class tScreenElementBase
{
public:
  explicit tScreenElementBase(tVisibleElement aElementType) : fElementType(aElementType) {}
  virtual ~tScreenElementBase() = default;
  tScreenElementBase(const tScreenElementBase&) = delete;
  tScreenElementBase& operator=(const tScreenElementBase&) = delete;

  tVisibleElement ElementType() const { return fElementType; }

private:
  tVisibleElement fElementType;
};

class tScreenElement : public tScreenElementBase
{
public:
  // The control is not owned; it may be freed before the element (it then reads as none).
  tScreenElement(tVisibleElement aElementType, QWidget* aControl, tScreenElementOptions aOptions);

  QWidget* ScreenControl() const { return fControl.data(); }
  bool AutoAdjustHeight() const { return fOptions.Contains(tScreenElementOption::seoAutoAdjustHeight); }
  bool CanReduceFixedHeight() const { return fOptions.Contains(tScreenElementOption::seoCanReduceFixedHeight); }
  bool AllowSpaceAbove() const { return fOptions.Contains(tScreenElementOption::seoAllowSpaceAbove); }
  bool AllowSpaceBelow() const { return fOptions.Contains(tScreenElementOption::seoAllowSpaceBelow); }
  bool HorizCenter() const { return fOptions.Contains(tScreenElementOption::seoHorizCenter); }

  // ---- virtual operations, in slot order ----
  // The bar lights and the control-button bar take the side margin; others ignore it.
  virtual void SetSafeSideMargin(double aValue);
  // The clap pad and the microphone meter take it rounded; the control-button bar as its bottom
  // padding; others ignore it.
  virtual void SetSafeBottomMargin(double aValue);
  virtual void SetScreenSizeAdaption(tScreenSizeAdaption aValue);

  // Top padding + height + bottom padding; 0 without a control.
  double FullControlHeight() const;

private:
  QPointer<QWidget> fControl;
  tScreenElementOptions fOptions;
};

// An element whose control is an answer instrument: the margins and the size adaption go to it.
class tInstScreenElement : public tScreenElement
{
public:
  tInstScreenElement(tVisibleElement aElementType, tInstBase* aInstrument, tScreenElementOptions aOptions);

  tInstBase* Instrument() const;

  void SetSafeSideMargin(double aValue) override;
  void SetSafeBottomMargin(double aValue) override;
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue) override;
};

class tScreenElements
{
public:
  tScreenElements() = default;
  tScreenElements(const tScreenElements&) = delete;
  tScreenElements& operator=(const tScreenElements&) = delete;

  // Takes ownership; the list order is the order FindElement searches.
  tScreenElement* Add(std::unique_ptr<tScreenElement> aElement);
  int Count() const { return int(fItems.size()); }
  tScreenElement* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }

  tScreenSizeAdaption ScreenSizeAdaption() const { return fScreenSizeAdaption; }
  // A different value goes to every element.
  void SetScreenSizeAdaption(tScreenSizeAdaption aValue);
  const QRectF& WorkArea() const { return fWorkArea; }
  // A different rectangle is stored and the widths are applied again.
  void SetWorkArea(const QRectF& aValue);
  double SafeBottomMargin() const { return fSafeBottomMargin; }
  void SetSafeBottomMargin(double aValue) { fSafeBottomMargin = aValue; }
  int DesiredStaffHeight() const { return fDesiredStaffHeight; }
  const tVisibleElementList& VisibleOrder() const { return fVisibleOrder; }

  // The selected exercise's GUI state, for the tab navigation (nullptr: none selected).
  std::function<tExGuiState*()> OnGetGuiState;

  // The first element of that type; nullptr when none.
  tScreenElement* FindElement(tVisibleElement aType) const;
  // Each control is visible exactly when the set holds its type.
  void UpdateVisible(tVisibleElements aVisible);
  // The layout pass: heights, reduced sizes, gaps and the placeholder of a hidden group.
  void UpdateAll(const tExGuiState& aState);
  void SetSafeSideMargin(double aValue);
  // Moves the focus from aFrom to the next (or previous) visible element that takes the focus.
  void DoMainTabAction(tVisibleElement aFrom, bool aForward, int aCurrentIndex);

  // The gap the last layout pass put between elements (0: none).
  double LastGap() const { return fLastGap; }

private:
  void UpdateWidths();
  // The clap pad and the microphone meter (the elements of reducible fixed height) take aValue.
  void ReduceFixedHeights(tScreenSizeAdaption aValue);
  double FixedHeightSum(const tExGuiState& aState) const;
  void AdjustInstrumentHeights(double& aSpare, tVisibleElements aVisible);
  void PlaceVertically(double aTop, double aSpare);
  void PlaceTempGroupPlaceholder(const tExGuiState& aState);

  std::vector<std::unique_ptr<tScreenElement>> fItems;
  tScreenSizeAdaption fScreenSizeAdaption = tScreenSizeAdaption::ssaNormal;
  QRectF fWorkArea;
  tVisibleElementList fVisibleOrder;
  int fDesiredStaffHeight = 310;
  double fSafeBottomMargin = 0;
  double fLastGap = 0;
};
