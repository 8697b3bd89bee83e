#pragma once
// The preferences' tests: the kernel with a local login user, fake MIDI ports ("Ext" and "Broken"
// out, "Keys" and "DeadIn" in; the broken ones refuse to open) and the small sound bank as the
// default synthesiser, the view model prepared and silent.
#include "kernel/kvKernelTestEnv.h"
#include "screens/setup/uVMPreferences.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "support/kvProgStrLines.h"
#include "foundation/uDeveloperSettings.h"

#include <QFile>

#include <memory>

namespace kvPreferencesTest {

// Every line of the English text file, for renders with the program's real texts.
inline std::unique_ptr<tProgStrLines> AllEnglishLines()
{
  auto lines = std::make_unique<tProgStrLines>();
  QFile file(QStringLiteral(KV_RESOURCES_DIR "/Language/English_US.lan"));
  if (!file.open(QIODevice::ReadOnly))
    return lines;
  for (const QString& entry : QString::fromUtf8(file.readAll()).split(u'\n')) {
    const qsizetype equals = entry.indexOf(u'=');
    bool ok = false;
    const int line = equals > 0 ? entry.left(equals).toInt(&ok) : 0;
    if (ok)
      lines->Set(line, entry.mid(equals + 1).trimmed());
  }
  return lines;
}


using enum tPreferenceSettingID;

inline const QString cBankFolder = QStringLiteral("/usr/share/sounds/sf2/");
inline const QString cBankName = QStringLiteral("TimGM6mb");

class tPreferencesTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    fPlayer->System.fOutputs = {{"Ext", true}, {"Broken", true}};
    fPlayer->System.fInputs = {{"Keys", true}, {"DeadIn", true}};
    fPlayer->System.fRefuseOpen = {"Broken", "DeadIn"};
    fDevices = std::make_unique<tMidiDevices>(fRoot->Path() + "/", fRoot->Path() + "/", QString(),
                                              [](QString& aFolder, QString& aName) {
                                                aFolder = cBankFolder;
                                                aName = cBankName;
                                                return QFile::exists(cBankFolder + cBankName + ".sf2");
                                              });
    // The kernel hooked the devices it met: these take the same hooks.
    gMidi->Input()->fOnMidiInEvent = [this](tMidiInList* aSender, tMidiData aEvent) {
      fKernel->DoMidiInEvent(aSender, aEvent);
    };
    Outputs()->fOnDeviceOpen = [this](tMidiOutList* aSender, tMidiOut* aDevice) {
      fKernel->DoMidiOutOpen(aSender, aDevice);
    };
    Outputs()->SetUserChosenPitchDevice(cBankName);
    Outputs()->SetUserChosenPercussionDevice(cBankName);
    gMidi->Input()->SetUserChosenDevice("Keys");
    fVM = std::make_unique<tVMPreferences>();
    fVM->SetSilence(true);
    fVM->PrepareToShow();
  }
  void TearDown() override
  {
    fVM.reset();
    fDevices.reset();
    gMidi = fPlayer->Devices.get();
    gDeveloperSettings.Reset();
    kvKernelTest::tKernelTest::TearDown();
  }
  tMidiOutList* Outputs() const { return gMidi->Output(); }
  tPreferenceChoiceList List(tPreferenceSettingID aID, int& aSelected)
  {
    tPreferenceChoiceList list;
    fVM->GetStringListOptions(int(aID), list, aSelected);
    return list;
  }
  bool Shown(const QString& aText) const
  {
    for (const auto& call : fDialogs.Calls())
      if (call.Text.contains(aText))
        return true;
    return MessagesContain(aText);
  }

  tProgStrLines fLines{{1, ":"},
                       {3864, "Sustain"},
                       {4523, "%d results deleted"},
                       {4733, "256 samples"},
                       {4735, "512 samples"},
                       {4825, "Settings reset"},
                       {4829, "Delete %d results?"},
                       {5019, "Restart to use the developer settings"},
                       {5090, "This cannot be undone."},
                       {5092, "All results of this user"}};
  std::unique_ptr<tMidiDevices> fDevices;
  std::unique_ptr<tVMPreferences> fVM;
};

}  // namespace kvPreferencesTest
