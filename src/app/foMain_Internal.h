#pragma once
// Helpers shared by the main window's units (foMain*.cpp); not for other screens.

#include "app/foMain.h"
#include "controls/uVectorSymbols.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <QPointer>
#include <QRgb>
#include <QString>

#include <exception>
#include <functional>

class QPropertyAnimation;
class tCtrlSkinBtnIcon;

namespace kvMainForm {

// The property of a menu item that mirrors an action of the exercise screen: the source action.
inline constexpr const char* cMirrorSourceProperty = "kvMirrorSource";

// Runs aWork; an error is reported under aCaller and the window goes on.
template <typename F>
void Guarded(const QString& aCaller, F&& aWork)
{
  try {
    aWork();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, aCaller, e);
  }
}

// Runs aProc 10 ms later on the main thread while aOwner lives; at once while the animations
// are off (tests).
template <typename F>
void DelayedOnMainThread(QObject* aOwner, F aProc)
{
  if (tMainForm::fAnimationsOff) {
    aProc();
    return;
  }
  tDelayProcThread::Create(10, [owner = QPointer<QObject>(aOwner), proc = std::move(aProc)]() mutable {
    if (owner)
      proc();
  });
}

// A hidden layer; aFill with alpha 0: transparent.
QWidget* MakeLayer(QWidget* aParent, const QString& aName, QRgb aFill);
// A toolbar button in the transparent skin-button look.
tCtrlSkinBtnIcon* MakeToolButton(QWidget* aParent, const QString& aName, int aTag, tVectorSymbolID aSymbol);
// The button's symbol leads its text.
void SetSymbolLeading(tCtrlSkinBtnIcon* aButton);
// An animation of aTarget's position.
QPropertyAnimation* MakeAnimation(QWidget* aTarget, QObject* aOwner, int aDurationMS);
// Runs the animation from aFrom to aTo; not animated (or animations off): the target moves at
// once and the finished handlers run before the call returns.
void RunAnimation(QPropertyAnimation* aAnimation, QPoint aFrom, QPoint aTo, bool aAnimated);

}  // namespace kvMainForm
