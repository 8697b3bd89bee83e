// The exercise setup screen inside the course editor.
#include "screens/editors/foCourseEditor_ExSetup.h"

#include <QWidget>

#if __has_include("screens/setup/frExSetupMain.h")
#include "screens/setup/frExSetupMain.h"
#include "screens/setup/uVMExSetup.h"
#define KV_COURSEEDITOR_HAS_SETUP_SCREEN 1
#endif

namespace ExSetupHost {

#ifdef KV_COURSEEDITOR_HAS_SETUP_SCREEN

namespace {
tExSetupMainFrame* HostedIn(QWidget* aHost)
{
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr || frame->Rectangle_Main == nullptr || frame->Rectangle_Main->parentWidget() != aHost)
    return nullptr;
  return frame;
}
}  // namespace

void Show(QWidget* aHost, tCustomExSetupPresets* aPresets, tExSetupBase* aExSetup, tHostEvents aEvents)
{
  tExSetupMainFrame::CreateShow(aHost, tExSetupShowMode::exmCourseEditor, aPresets, aExSetup, nullptr);
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr)
    return;
  frame->SetMinimizeHeight(false);
  auto copyScore = std::move(aEvents.CopyScore);
  frame->SetCopyScoreToLibraryEvent([copyScore](tLibScore* aSource, tLibScore*& aDest) {
    aDest = copyScore ? copyScore(aSource) : nullptr;
  });
  frame->SetOnExSetupSettingChanged(std::move(aEvents.SettingChanged));
}

void ParentPositionChanged(QWidget* aHost, const QRectF& aBounds)
{
  if (tExSetupMainFrame* frame = HostedIn(aHost))
    frame->ParentPositionChanged(aBounds);
}

void Hide(QWidget* aHost)
{
  if (tExSetupMainFrame* frame = HostedIn(aHost))
    frame->Rectangle_Main->hide();
}

void ClearSettingChanged(QWidget* aHost)
{
  if (tExSetupMainFrame* frame = HostedIn(aHost))
    frame->SetOnExSetupSettingChanged(nullptr);
}

void Park(QWidget* aHost)
{
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr || frame->Rectangle_Main == nullptr)
    return;
  if (frame->parentWidget() == aHost || (aHost != nullptr && aHost->isAncestorOf(frame))) {
    // The frame itself belongs to the host (the editor made it first): it goes with the host.
    frame->Rectangle_Main->hide();
    frame->Rectangle_Main->setParent(frame);
    frame->setParent(nullptr);
    return;
  }
  if (frame->Rectangle_Main->parentWidget() == aHost) {
    frame->Rectangle_Main->hide();
    frame->Rectangle_Main->setParent(frame);
  }
}

QWidget* ShownIn(QWidget* aHost)
{
  tExSetupMainFrame* frame = HostedIn(aHost);
  return frame ? frame->Rectangle_Main : nullptr;
}

#else

// Without the setup screen the host stays empty.
void Show(QWidget*, tCustomExSetupPresets*, tExSetupBase*, tHostEvents) {}
void ParentPositionChanged(QWidget*, const QRectF&) {}
void Hide(QWidget*) {}
void ClearSettingChanged(QWidget*) {}
void Park(QWidget*) {}
QWidget* ShownIn(QWidget*)
{
  return nullptr;
}

#endif

}  // namespace ExSetupHost
