#pragma once
// How the course editor hosts the exercise setup screen in its setup rectangle: the screen is
// shown in the course-editor mode on the setup of the lesson copy, keeps its full height, copies
// the scores chosen into the course's own score list and reports changes of the question list
// and of the musical material. Main thread only.

#include "foundation/uBasicDef.h"

#include <QRectF>

#include <functional>

class QWidget;
class tCustomExSetupPresets;
class tExSetupBase;
class tLibScore;
enum class tExSetupSettingID : uint8_t;

namespace ExSetupHost {

struct tHostEvents
{
  // The course's copy of a score added to the question list.
  std::function<tLibScore*(tLibScore* aSource)> CopyScore;
  std::function<void(tSender aSender, tExSetupSettingID aSetting, int aValue)> SettingChanged;
};

// Shows the setup screen in aHost on aExSetup (edited in place).
void Show(QWidget* aHost, tCustomExSetupPresets* aPresets, tExSetupBase* aExSetup, tHostEvents aEvents);
// Places the screen within the host's area (after showing and on every resize of the host).
void ParentPositionChanged(QWidget* aHost, const QRectF& aBounds);
// Hides the screen while no lesson with a setup is in edit.
void Hide(QWidget* aHost);
// The window closes: the setting-changed report goes nowhere any more.
void ClearSettingChanged(QWidget* aHost);
// Takes the screen out of aHost before the host is destroyed.
void Park(QWidget* aHost);
// The screen's main widget while it is hosted in aHost; nullptr when none.
QWidget* ShownIn(QWidget* aHost);

}  // namespace ExSetupHost
