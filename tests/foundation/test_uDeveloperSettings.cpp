/*
 * Tests how tDeveloperSettings loads, saves and resets the developer settings file under a
 * temporary root. The fixture calls gPath.Init once the root exists, resets the canvas switches,
 * and routes audio switch changes into tFakeAudioSwitches; TearDown undoes the last two. tReports
 * collects the warnings the settings code raises. Load applies each recognised file line to its
 * setting and to any switch it drives. SaveIfModified writes only values that differ from the
 * start-up ones, and deletes the file when none do.
 */
#include "foundation/uDeveloperSettings.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "support/kvReports.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using enum tDeveloperSettingId;
using enum tAnswerInputMethod;

// The audio layer's switches as the sound area keeps them.
class tFakeAudioSwitches : public tDeveloperAudioSwitches
{
public:
  // Plain fields stand in for the audio layer, so tests can read what the settings pushed.
  bool UseSamplerate48000() const override { return f48k; }
  void SetUseSamplerate48000(bool aValue) override { f48k = aValue; }
  bool UseLowLatencyInput() const override { return fLowLatency; }
  void SetUseLowLatencyInput(bool aValue) override { fLowLatency = aValue; }
  bool f48k = false;
  bool fLowLatency = false;
};

class tDeveloperSettingsTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    ResetCanvasSwitches();
    SetDeveloperAudioSwitches(&fAudio);
  }
  void TearDown() override
  {
    // Detached before fAudio, a member, is destroyed after TearDown, so the settings code is never
    // left holding a dangling pointer.
    SetDeveloperAudioSwitches(nullptr);
    ResetCanvasSwitches();
    tTempRootTest::TearDown();
  }
  QString File() const { return tDeveloperSettings::FilePath(); }
  void WriteSettingsFile(const QByteArray& aText) { ASSERT_TRUE(WriteFileBytes(File(), aText)); }

  tReports fReports;
  tFakeAudioSwitches fAudio;
  tDeveloperSettings fSettings;
};

TEST_F(tDeveloperSettingsTest, WithoutAFileEverySettingHasItsStartUpValue)
{
  // Start-up values: UseDX on, Skia off, and input latency compensation of 40 for piano and
  // keyboard, 60 for mouse and 0 for audio.
  EXPECT_TRUE(File().endsWith("/Korvane/7.0/Data/DeveloperSettings.txt"));
  fSettings.Load();
  EXPECT_TRUE(fSettings.EqualsStartup());
  EXPECT_FALSE(fSettings.IsModified());
  EXPECT_TRUE(fSettings.GetSettingBool(dsUseDX));
  EXPECT_FALSE(fSettings.GetSettingBool(dsUseSkia));
  EXPECT_EQ(fSettings.GetInputLatencyCompensation(aipPiano), 40);
  EXPECT_EQ(fSettings.GetInputLatencyCompensation(aipKeyboard), 40);
  EXPECT_EQ(fSettings.GetInputLatencyCompensation(aipMouse), 60);
  EXPECT_EQ(fSettings.GetInputLatencyCompensation(aipAudio), 0);
  EXPECT_TRUE(fReports.Take().isEmpty());
}

TEST_F(tDeveloperSettingsTest, AFileLineTurnsItsSwitchOnAndIsWrittenBackAsItWas)
{
  WriteSettingsFile("UseSkia=true\n");
  // Loading applies the canvas switch but does not mark the settings modified, and writing
  // reproduces the file byte for byte.
  fSettings.Load();
  EXPECT_TRUE(CanvasSwitch(dsUseSkia));
  EXPECT_TRUE(fSettings.GetSettingBool(dsUseSkia));
  EXPECT_FALSE(fSettings.IsModified());
  ASSERT_TRUE(fSettings.WriteFile());
  EXPECT_EQ(ReadFileBytes(File()), QByteArray("UseSkia=true\n"));
}

TEST_F(tDeveloperSettingsTest, AFileLargerThanAnySettingsFileIsNotRead)
{
  for (const int64_t size : {cDeveloperSettingsMaxBytes, cDeveloperSettingsMaxBytes + 1}) {
    QByteArray text = "UseSkia=true\n";
    // The padding makes the file exactly the limit in one pass and one byte over in the other.
    text += QByteArray(size - text.size(), ' ');
    WriteSettingsFile(text);
    // Reset before each load, so that a rejected file leaves dsUseSkia off rather than on from the
    // previous pass.
    ResetCanvasSwitches();
    fSettings.Load();
    const bool read = size <= cDeveloperSettingsMaxBytes;
    EXPECT_EQ(fSettings.GetSettingBool(dsUseSkia), read) << size;
    const QStringList reports = fReports.Take();
    EXPECT_EQ(reports.size(), read ? 0 : 1) << size;
    if (!read && !reports.isEmpty()) {
      EXPECT_TRUE(reports[0].contains("tDeveloperSettings.ReadFile: The file is too large"))
          << reports[0].toStdString();
    }
  }
}

TEST_F(tDeveloperSettingsTest, FileValuesAreReadByTheirRules)
{
  struct tCase
  {
    const char* fLine;
    tDeveloperSettingId fId;
    int fExpected;
  };
  // Values are case-sensitive ("True" is off), while names are not. A non-numeric integer keeps
  // the start-up 60, and a trailing carriage return is dropped. Blanks around '=' make a different
  // name, and unknown lines are skipped. Booleans read through GetSettingInteger give 0 or 1.
  const tCase cases[] = {
      {"UseDX=True", dsUseDX, 0},  // only "true" is on
      {"UseDX=false", dsUseDX, 0},
      {"usegpucanvas=true", dsUseGPUCanvas, 1},  // names without regard to case
      {"LatencyCompensateInputMidi=abc", dsLatencyCompensateInputMidi, 60},
      {"LatencyCompensateInputMidi=25", dsLatencyCompensateInputMidi, 25},
      {"LatencyCompensateInputAudio=-15\r", dsLatencyCompensateInputAudio, -15},
      {"UseMetal = true", dsUseMetal, 0},  // a name with blanks is another name
      {"Unknown=1\nShowNoteVelocity=true", dsShowNoteVelocity, 1},
      {"\xEF\xBB\xBFLatencyCompensateInputAudio=7", dsLatencyCompensateInputAudio, 7},  // a byte-order mark is skipped
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.fLine);
    ResetCanvasSwitches();
    WriteSettingsFile(QByteArray(c.fLine) + "\n");
    fSettings.Load();
    EXPECT_EQ(fSettings.GetSettingInteger(c.fId), c.fExpected);
  }
  WriteSettingsFile("LatencyCompensateInputMidi=25\n");
  fSettings.Load();
  // The MIDI latency line is what GetInputLatencyCompensation returns for aipMidi.
  EXPECT_EQ(fSettings.GetInputLatencyCompensation(aipMidi), 25);
}

TEST_F(tDeveloperSettingsTest, AudioSettingsReachTheAudioSwitches)
{
  WriteSettingsFile("UseSamplerate48000=true\nUseLowLatencyInput=true\n");
  fSettings.Load();
  EXPECT_TRUE(fAudio.f48k);
  EXPECT_TRUE(fAudio.fLowLatency);

  // Here saving pushes the cleared value into fAudio and drops its line from the file, since false
  // is its start-up value.
  fSettings.SetSettingBool(dsUseSamplerate48000, false);
  bool modified = false;
  fSettings.SaveIfModified(modified, true, true);
  EXPECT_TRUE(modified);
  EXPECT_FALSE(fAudio.f48k);
  EXPECT_EQ(ReadFileBytes(File()), QByteArray("UseLowLatencyInput=true\n"));
}

TEST_F(tDeveloperSettingsTest, SavingWritesTheDifferencesAndDeletesTheFileWithoutThem)
{
  fSettings.Load();
  fSettings.SetSettingBool(dsShowRhythmTiming, true);
  bool modified = false;
  fSettings.SaveIfModified(modified, true, false);
  EXPECT_TRUE(modified);
  EXPECT_EQ(ReadFileBytes(File()), QByteArray("ShowRhythmTiming=true\n"));

  // A second changed value that the file does not hold yet is a modification too.
  fSettings.SetSettingInteger(dsLatencyCompensateInputTouch, 80);
  fSettings.SetSettingBool(dsUseDX, false);
  EXPECT_TRUE(fSettings.IsModified());
  fSettings.SaveIfModified(modified, true, false);
  // The lines are not in the order the setters ran: UseDX was set last but is written first.
  EXPECT_EQ(ReadFileBytes(File()), QByteArray("UseDX=false\nShowRhythmTiming=true\nLatencyCompensateInputTouch=80\n"));
  EXPECT_FALSE(fSettings.IsModified());

  // The values survive a restart.
  tDeveloperSettings restarted;
  restarted.Load();
  EXPECT_TRUE(restarted.GetSettingBool(dsShowRhythmTiming));
  EXPECT_EQ(restarted.GetSettingInteger(dsLatencyCompensateInputTouch), 80);

  // With every value back at its start-up value, saving deletes the file instead of writing an
  // empty one.
  fSettings.SetSettingBool(dsShowRhythmTiming, false);
  fSettings.SetSettingInteger(dsLatencyCompensateInputTouch, 60);
  fSettings.SetSettingBool(dsUseDX, true);
  fSettings.SaveIfModified(modified, true, false);
  EXPECT_TRUE(modified);
  EXPECT_FALSE(QFileInfo::exists(File()));
  EXPECT_FALSE(fSettings.IsModified());
}

TEST_F(tDeveloperSettingsTest, ResetDeletesTheFileAndLeavesTheSwitches)
{
  WriteSettingsFile("UseSkia=true\nShowNoteVelocity=true\n");
  fSettings.Load();
  // Reset deletes the file and restores the start-up values but leaves switches already applied,
  // such as Skia, as they are. With no file left, a second Reset returns false.
  EXPECT_TRUE(fSettings.Reset());
  EXPECT_FALSE(QFileInfo::exists(File()));
  EXPECT_TRUE(fSettings.EqualsStartup());
  EXPECT_FALSE(fSettings.GetSettingBool(dsShowNoteVelocity));
  EXPECT_TRUE(CanvasSwitch(dsUseSkia));
  EXPECT_FALSE(fSettings.Reset());
}

TEST_F(tDeveloperSettingsTest, UnsupportedValuesAndIdsOnlyWarn)
{
  fSettings.Load();
  // A bool setting holding 2 still reads as true but warns. The external getters warn for dsNone
  // and for dsUseDX, giving exactly three reports in call order.
  fSettings.SetSettingInteger(dsShowRhythmTiming, 2);
  EXPECT_TRUE(fSettings.GetSettingBool(dsShowRhythmTiming));
  EXPECT_FALSE(fSettings.GetExternalSettingBool(dsNone));
  EXPECT_EQ(fSettings.GetExternalSettingInteger(dsUseDX), 0);
  const QStringList reports = fReports.Take();
  ASSERT_EQ(reports.size(), 3);
  EXPECT_TRUE(
      reports[0].contains("tDeveloperSettings.GetSettingBool: Unsupported value:2 for SettingID:Show Rhythm Timing"));
  EXPECT_TRUE(reports[1].contains("tDeveloperSettings.GetExternalSettingBool: Unsupported value of SettingID:None"));
  EXPECT_TRUE(
      reports[2].contains("tDeveloperSettings.GetExternalSettingInteger: Unsupported value of SettingID:UseDX"));
}

}  // namespace
