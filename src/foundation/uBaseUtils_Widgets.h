#pragma once
// Small widget helpers: the closure button and the OK/Cancel panel that runs a post-modal stack.
// Kept apart from uBaseUtils so that code without widgets does not pull in the widget headers.

#include "foundation/uBaseUtils.h"

#include <QPushButton>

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

