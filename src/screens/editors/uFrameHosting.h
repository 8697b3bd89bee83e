#pragma once
// How a panel shows itself inside a window of another screen: the panel is a frame that is never
// shown as itself; its main rectangle is moved into the host control the caller gives, kept
// there (filling the host or centred in it) while the host changes size, and parked in the frame
// again afterwards. Each panel exists once, created on first use.

#include <QObject>
#include <QPointer>
#include <QWidget>

class tFrameHosting : public QObject
{
  Q_OBJECT
public:
  enum class tPlacement { fpFill, fpCentre };

  // aMain is the frame's main rectangle; aFrame the frame it is parked in.
  tFrameHosting(QWidget* aFrame, QWidget* aMain, tPlacement aPlacement);

  // Moves the main rectangle into aHost (nullptr: parks it) and shows it.
  void Host(QWidget* aHost);
  // Moves the main rectangle back into its frame, hidden. The owner of a host parks the panel
  // before destroying the host (the host's children go with it).
  void Park();
  QWidget* CurrentHost() const { return fHost; }
  // Deletes the main rectangle wherever it is (the frame's destructor); nothing when a host took
  // it along already.
  void DeleteMain() { delete fMain.data(); }

protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
  void Place();

  QWidget* fFrame;
  QPointer<QWidget> fMain;
  tPlacement fPlacement;
  QPointer<QWidget> fHost;
};
