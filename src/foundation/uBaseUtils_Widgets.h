#pragma once
// Small widget helpers: the closure button, the OK/Cancel panel that runs a post-modal stack and
// the measuring of label widgets.
// Kept apart from uBaseUtils so that code without widgets does not pull in the widget headers.

#include "foundation/uBaseUtils.h"

#include <QPushButton>

class QLabel;

#include <functional>

// A push button that runs a closure when clicked.
class tProcButton : public QPushButton
{
  Q_OBJECT
public:
  using tProcButtonProc = std::function<void(tProcButton* aButton)>;

  tProcButton(QWidget* aOwner, std::function<void()> aOnClickProc);
  tProcButton(QWidget* aOwner, tProcButtonProc aOnClickProc);

private:
  void DoClick();

  std::function<void()> fOnClickProc;
  tProcButtonProc fOnClickButtonProc;
  bool fProcButtonProc;
};

// Adds a panel 48 units high at the bottom of aOwner with an OK and a Cancel button, 80 units
// wide each, at 95 and 190 units from the panel's right edge. A click runs a private copy of
// aStack (taken now) with true (OK) or false (Cancel), then frees the panel 10 ms later on the
// main thread. Returns the Cancel button.
tProcButton* AddOkCancelPanel(QWidget* aOwner, const tPostModalStack& aStack, const QString& aOkText,
                              const QString& aCancelText);

// Text measuring of label widgets for the screens' layouts.
class tLabelMeasure
{
public:
  tLabelMeasure() = delete;

  // Width and height of the label's text in its font family and size (regular style); 0 for
  // nullptr or an empty text.
  static double GetLabelTextWidth(const QLabel* aLabel);
  static double GetLabelTextHeight(const QLabel* aLabel);
  // One line's height, or with aMultipleLines lines x line height (-1 when either is 0).
  static double GetLabelTextHeight(const QLabel* aLabel, bool aMultipleLines);
  // Lines the text takes word-wrapped at the label's width; -1 when the line height is 0.
  static int GetLabelNumberOfLines(const QLabel* aLabel, double& aLineHeight);
  static int GetLabelNumberOfLines(const QLabel* aLabel);
};
