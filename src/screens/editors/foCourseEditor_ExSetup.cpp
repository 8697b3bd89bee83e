// The exercise setup screen inside the course editor.
#include "screens/editors/foCourseEditor_ExSetup.h"

#include <QWidget>

#include "screens/setup/frExSetupMain.h"
#include "screens/setup/uVMExSetup.h"

namespace ExSetupHost {

namespace {
// Returns the single setup frame only while its main rectangle sits directly in aHost, and nullptr
// otherwise. This keeps the calls below from touching a frame that is shown in some other host.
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
  // If CreateShow made no frame, no events are set and the call ends quietly.
  if (frame == nullptr)
    return;
  frame->SetMinimizeHeight(false);
  // The host's copy callback is moved into the frame's event by value. The event passes the copy
  // back through its out-parameter, and when CopyScore is empty the destination is set to nullptr.
  auto copyScore = std::move(aEvents.CopyScore);
  frame->SetCopyScoreToLibraryEvent(
      [copyScore](tLibScore* aSource, tLibScore*& aDest) { aDest = copyScore ? copyScore(aSource) : nullptr; });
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

// Park covers two cases. Either the frame widget itself lies under aHost, or only its main
// rectangle was moved into aHost. Each case takes the screen out of aHost before aHost is freed.
void Park(QWidget* aHost)
{
  tExSetupMainFrame* frame = tExSetupMainFrame::Instance();
  if (frame == nullptr || frame->Rectangle_Main == nullptr)
    return;
  if (frame->parentWidget() == aHost || (aHost != nullptr && aHost->isAncestorOf(frame))) {
    // The editor's host made the frame (its first showing): the frame is detached, so that the
    // one setup screen outlives the editor window.
    frame->Rectangle_Main->hide();
    frame->Rectangle_Main->setParent(frame);
    frame->setParent(nullptr);
    return;
  }
  // Here only the main rectangle sat in aHost: it goes back into the frame, and the frame keeps
  // its own parent.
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

}  // namespace ExSetupHost
