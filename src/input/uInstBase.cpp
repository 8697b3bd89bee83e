#include "input/uInstBase.h"

#include "input/uMngr.h"

tInstBase::tInstBase(tInstrumentType aInstrumentType, QWidget* aParent)
    : QWidget(aParent), fInstrumentType(aInstrumentType)
{}

tInstBase::~tInstBase() = default;

void tInstBase::SetInstrumentManager(tMngrBaseGlobal* aValue)
{
  if (fInstrumentManager)
    fInstrumentManager->UnRegisterInstrument(this);
  fInstrumentManager = aValue;
  fHoverTone = nullptr;
  if (aValue) {
    aValue->RegisterInstrument(this);
    if (auto* dragTone = dynamic_cast<tMngrDragTone*>(aValue))
      fHoverTone = dragTone->HoverTone();
  }
}

tNote* tInstBase::HoverTone() const
{
  return fInstrumentManager ? fHoverTone : nullptr;
}

void tInstBase::PostInstEvent(tInstEvent aEvent, tInstData aData)
{
  if (fInstrumentManager)
    fInstrumentManager->PostInstEvent(this, aEvent, aData);
}

void tInstBase::ProcessManagerEvent(QObject* aSender, tInstEvent aEvent, tInstData /*aData*/)
{
  if (aEvent == tInstEvent::ieCompleteRefresh && aSender != nullptr && aSender == fInstrumentManager.data())
    update();
}

tVoiceListStaff* tInstBase::GetVoices() const
{
  return fInstrumentManager ? fInstrumentManager->GetVoices() : nullptr;
}

QString tInstBase::GetDebugInfo(const tInstBase* aInst)
{
  static const char* const cNames[] = {"NotSet",       "Staff",     "Piano",      "Guitar",
                                       "Solfege",      "ToneNames", "ToneLadder", "MultipleChoice",
                                       "ChordQuality", "MidiInput", "AudioInput"};
  static_assert(int(std::size(cNames)) == EnumCount<tInstrumentType>());
  if (aInst == nullptr)
    return QStringLiteral("nil");
  return QLatin1String(cNames[Ord(aInst->fInstrumentType)]);
}
