#pragma once
// The preferences' tests: the kernel with a local login user, fake MIDI ports ("Ext" and "Broken"
// out, "Keys" and "DeadIn" in; the broken ones refuse to open) and the small sound bank as the
// default synthesiser, the view model prepared and silent; for the screen's tests, a host window
// and the program's English texts.
#include "kernel/kvKernelTestEnv.h"
#include "screens/setup/frPreferences.h"
#include "screens/setup/uVMPreferences.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "support/kvProgStrLines.h"
#include "foundation/uDeveloperSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

#include <memory>

namespace kvPreferencesTest {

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

// The preferences screen in a host window (900 x 700, not yet shown), with the program's English
// texts; the screen is freed and MIDI input stopped afterwards.
class tPreferencesScreenTest : public tPreferencesTest
{
protected:
  void SetUp() override
  {
    tPreferencesTest::SetUp();
    fEnglish = tProgStrLines::English();
    fHost = std::make_unique<QWidget>();
    fHost->resize(900, 700);
  }
  void TearDown() override
  {
    tPreferencesFrame::FreeInstance();
    fHost.reset();
    fEnglish.reset();
    if (gMidi && gMidi->Input())
      gMidi->Input()->Stop();
    tPreferencesTest::TearDown();
  }
  // The screen at aPage, shown in the host once the host's window is on the screen.
  tPreferencesFrame* Show(int aPage)
  {
    tPreferencesFrame* frame = tPreferencesFrame::CreateShow(fHost.get(), aPage);
    fHost->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fHost.get()));
    QCoreApplication::processEvents();
    return frame;
  }

  std::unique_ptr<tProgStrLines> fEnglish;
  std::unique_ptr<QWidget> fHost;
};

}  // namespace kvPreferencesTest
