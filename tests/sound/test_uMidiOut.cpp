#include "sound/uMidiOut.h"

#include "foundation/uOSCommon_OS.h"
#include "kvFakeMidiSystem.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using enum tMidiOutDevice;

tMidiDeviceInfo Info(const QString& aName, int aIndex)
{
  return tMidiDeviceInfo{int32_t(StrCrc32(aName)), aIndex, aName, false};
}

class tMidiOutTest : public ::testing::Test
{
protected:
  tFakeMidiSystem fSystem;
  void SetUp() override { fSystem.fOutputs = {{"Synth A", true}, {"Port B", false}, {"Port C", false}}; }
};

TEST_F(tMidiOutTest, MessagesGoOutAsPackedShortMessages)
{
  tHWMidiOutWindows out(Info("Synth A", 0));
  ASSERT_TRUE(out.Open());
  out.SetVolume(150);
  EXPECT_EQ(out.Volume(), 100);
  std::vector<uint32_t> expected;
  for (uint32_t channel = 0; channel < 16; ++channel)
    expected.push_back(127u << 16 | 7u << 8 | (0xB0 + channel));
  EXPECT_EQ(fSystem.SentTo("Synth A"), expected);

  struct tCase
  {
    std::function<void()> Send;
    std::vector<uint32_t> Words;
  };
  const tCase cases[] = {
      {[&] { out.SetVolume(80); }, {102u << 16 | 0x07B0}},  // first of 16: round(80 * 1.27)
      {[&] { out.SetVolume(0); }, {0x07B0}},
      {[&] { out.NoteOn(3, 60, 100); }, {0x643C93}},
      {[&] { out.NoteOff(3, 60); }, {0x003C83}},
      {[&] { out.ProgramChange(9, 40); }, {0x0028C9}},
      // Bank select LSB, then MSB, then the program.
      {[&] { out.ProgramSelect(2, 130, 5); }, {0x0220B2, 0x0100B2, 0x0005C2}},
      {[&] { out.SendMidiEvent(0x7F40E1u); }, {0x7F40E1}},
  };
  for (const auto& c : cases) {
    fSystem.ClearSent();
    c.Send();
    const auto sent = fSystem.SentTo("Synth A");
    ASSERT_GE(sent.size(), c.Words.size());
    EXPECT_EQ(std::vector<uint32_t>(sent.begin(), sent.begin() + long(c.Words.size())), c.Words);
  }
  EXPECT_EQ(out.InstrumentBank(), 130);
}

TEST_F(tMidiOutTest, HeldNotesAreStoppedOnceInAscendingOrder)
{
  tHWMidiOutWindows out(Info("Port B", 1));
  out.NoteOn(0, 64, 90);  // closed: remembered, not sent
  out.AllNotesOff();      // closed: nothing sent, nothing forgotten
  EXPECT_TRUE(out.IsNoteHeld(0, 64));
  ASSERT_TRUE(out.Open());
  out.NoteOn(0, 60, 100);
  out.NoteOn(0, 60, 100);
  out.NoteOff(0, 60);
  out.NoteOn(5, 72, 0);  // velocity 0 still counts as held
  out.NoteOn(0, 48, 80);
  EXPECT_FALSE(out.IsNoteHeld(0, 60));
  fSystem.ClearSent();
  out.AllNotesOff();
  EXPECT_EQ(fSystem.SentTo("Port B"), (std::vector<uint32_t>{0x003080, 0x004080, 0x004885}));
  fSystem.ClearSent();
  out.AllNotesOff();
  EXPECT_TRUE(fSystem.SentTo("Port B").empty());
}

TEST_F(tMidiOutTest, SystemPortInstrumentsAreTheGeneralMidiNames)
{
  tHWMidiOutWindows out(Info("Port B", 1));
  tStringObjectList list{{"stale", nullptr}};
  out.ListInstruments(128, &list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Text, "1 - Standard");
  out.ListInstruments(0, &list);
  ASSERT_EQ(list.size(), 128u);
  EXPECT_EQ(list[127].Text, "128 - Gun Shot");
  EXPECT_EQ(out.InstrumentNameByProgram(127), "128 - Gun Shot");
  EXPECT_EQ(out.InstrumentNameByProgram(128), "");
  out.ListBanks(&list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Text, "128");
  out.ListInstruments(0, nullptr);
  EXPECT_TRUE(tMidiOut::IsReducedDefaultSoundFont("FluidR3 Korvane"));
  EXPECT_FALSE(tMidiOut::IsReducedDefaultSoundFont("FluidR3 GM Korvane"));
}

class tMidiOutListTest : public tMidiOutTest
{
protected:
  tMidiOutList fList;
  void SetUp() override
  {
    tMidiOutTest::SetUp();
    fList.AddOSDevices();
  }
};

TEST_F(tMidiOutListTest, SharedRolesAreNeverClosedUnderTheOtherRole)
{
  ASSERT_EQ(fList.Count(), 3);
  EXPECT_EQ(fList.Items(0)->DeviceType(), tMidiOutType::mtDeviceSoftSynth);
  EXPECT_EQ(fList.Items(1)->DeviceType(), tMidiOutType::mtDeviceOutport);
  fList.SetUserChosenPitchDevice("Port B");
  EXPECT_EQ(fList.PitchDevice(), fList.Items(1));
  fList.SetUserChosenPercussionDevice("Port B");
  EXPECT_EQ(fList.PercussionDevice(), fList.Items(1));
  EXPECT_EQ(fSystem.OpenCount("Port B"), 1);
  fList.SetPercussionDevice(nullptr);
  EXPECT_TRUE(fList.Items(1)->Opened());
  // A name no output has: the old output closes and the first output takes the role.
  fList.SetUserChosenPitchDevice("Unknown");
  EXPECT_FALSE(fList.Items(1)->Opened());
  EXPECT_EQ(fList.PitchDevice(), fList.Items(0));
}

TEST_F(tMidiOutListTest, AnOutputThatCannotOpenLeavesTheRoleEmpty)
{
  tWarnCatcher warnings;
  fSystem.fRefuseOpen = {"Port C"};
  fList.SetPercussionDevice(fList.Items(2));
  EXPECT_EQ(fList.PercussionDevice(), nullptr);
  EXPECT_TRUE(warnings.Contains("tMidiOutList.SetPercussionDevice: error opening Midi device: Port C"));
  fList.NoteOn(modPercussion, 9, 37, 100);  // no role: nothing happens
  EXPECT_TRUE(fSystem.Sent().empty());
}

TEST_F(tMidiOutListTest, RebuildKeepsPresentOutputsAndMovesLostRoles)
{
  fList.SetUserChosenPitchDevice("Port B");
  fList.SetUserChosenPercussionDevice("Port C");
  tMidiOut* portB = fList.PitchDevice();
  EXPECT_EQ(fSystem.OpenCount("Port C"), 1);
  EXPECT_FALSE(fList.UpdateDevices());  // same ports, same order

  // Port C unplugged: it is closed, and percussion falls back to the first output.
  fSystem.fOutputs = {{"Synth A", true}, {"Port B", false}};
  EXPECT_TRUE(fList.UpdateDevices());
  ASSERT_EQ(fList.Count(), 2);
  EXPECT_EQ(fList.Items(1), portB);
  EXPECT_EQ(fList.PitchDevice(), portB);
  EXPECT_EQ(fList.PercussionDevice(), fList.Items(0));
  EXPECT_EQ(fSystem.OpenPorts(), 2);

  // Port C is back in front of Port B: the chosen name takes percussion again; Port B is the
  // same object at its new index; an entry whose details cannot be read is listed empty.
  fSystem.fOutputs = {{"Port C", false}, {"Synth A", true}, {"Port B", false}, {"Broken", false, false}};
  EXPECT_TRUE(fList.UpdateDevices());
  ASSERT_EQ(fList.Count(), 4);
  EXPECT_EQ(fList.DeviceByName("Port B"), portB);
  EXPECT_EQ(portB->DeviceIndex(), 2);
  EXPECT_EQ(fList.PercussionDevice()->DeviceName(), "Port C");
  // A new output on the port, opened again (the freed one's address may well be reused).
  EXPECT_EQ(fSystem.OpenCount("Port C"), 2);
  EXPECT_EQ(fList.Items(3)->DeviceName(), "");
  EXPECT_EQ(fList.Items(3)->DeviceIndex(), 0);
  EXPECT_EQ(fList.Items(3)->DeviceID(), 0);
}

TEST_F(tMidiOutListTest, SoundRecordNotesUseTheRememberedChannel)
{
  fList.SetUserChosenPitchDevice("Port B");
  tInstrumentSoundV6 sound;
  sound.SetValues(4, 19, 90, 62, 0);
  fSystem.ClearSent();
  fList.NoteOn(modPitch, sound);
  fList.NoteOff(modPitch, uint8_t(62));
  fList.ProgramSelect(modPitch, sound);
  EXPECT_EQ(fSystem.SentTo("Port B"), (std::vector<uint32_t>{0x5A3E94, 0x003E84, 0x0020B4, 0x0000B4, 0x0013C4}));
  fSystem.ClearSent();
  fList.ResetControllers();  // one output in both roles: once
  EXPECT_EQ(fSystem.SentTo("Port B").size(), 16u);
  EXPECT_EQ(fSystem.SentTo("Port B")[15], 0x0079BFu);
}

}  // namespace
