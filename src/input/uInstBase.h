#pragma once
// The face of the answer instruments that the managers use: every instrument is a widget of a
// fixed type that posts its events to its manager and receives the manager's broadcasts. The
// instruments themselves (frames, artwork, the staff) build on these classes.

#include "foundation/uEnum.h"
#include "input/uMngrEvents.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class tMngrBaseGlobal;
class tVoiceListStaff;

enum class tInstrumentType : uint8_t {
  instNotSet,
  instStaff,
  instPiano,
  instGuitar,
  instSolfege,
  instToneNames,
  instToneLadder,
  instMultipleChoice,
  instChordQuality,
  instMidiInput,
  instAudioInput
};
KV_ENUM_LAST(tInstrumentType, instAudioInput)

class tInstBase : public QWidget
{
public:
  explicit tInstBase(tInstrumentType aInstrumentType, QWidget* aParent = nullptr);
  ~tInstBase() override;

  tInstrumentType InstrumentType() const { return fInstrumentType; }

  tMngrBaseGlobal* InstrumentManager() const { return fInstrumentManager.data(); }
  // Unregisters from the old manager, registers with the new one and takes the new manager's
  // hover tone when it has one.
  void SetInstrumentManager(tMngrBaseGlobal* aValue);
  // The hover tone of the manager (shared by every instrument of a drag-tone manager); nullptr
  // without such a manager.
  tNote* HoverTone() const;

  // Posts to the manager (nothing without one).
  virtual void PostInstEvent(tInstEvent aEvent, tInstData aData);
  // A broadcast of the manager; the base repaints on ieCompleteRefresh from its own manager.
  virtual void ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData aData);

  // The voice list of the manager; nullptr without a manager.
  tVoiceListStaff* GetVoices() const;

  // The type name ("NotSet", "Staff", "Piano", ..., "AudioInput"); "nil" for no instrument.
  static QString GetDebugInfo(const tInstBase* aInst);
  QString InstrumentTypeStr() const { return GetDebugInfo(this); }

private:
  tInstrumentType fInstrumentType;
  QPointer<tMngrBaseGlobal> fInstrumentManager;
  tNote* fHoverTone = nullptr;  // the drag-tone manager's, not owned
};

// The piano, guitar, solfege and button instruments: they never receive percussive notes.
class tInstLimited : public tInstBase
{
public:
  using tInstBase::tInstBase;
};
