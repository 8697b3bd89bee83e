/*
 * Tests the soundfont synthesiser wrapper and the MIDI device list built on it. A global test
 * environment keeps the bank's sample loading on one thread, a bank built byte by byte gives
 * presets in known banks and programs, and the synthesiser is opened with an undefined ALSA device
 * so the tests render samples themselves. The tests check the pitch of a rendered note, loading,
 * unloading and listing banks, settings read back, General MIDI name fallback, and the order in
 * which the default bank is found, including what happens after the ports change.
 */
#include "sound/uFluidsynth.h"
#include "foundation/uGMInstrumentNames.h"

#include "kvFakeMidiSystem.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "support/kvTempRoot.h"
#include "support/kvMedianPitch.h"
#include "support/kvWarnCatcher.h"

#include <fluidsynth.h>

#include <QDataStream>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <dlfcn.h>

namespace {

// The synthesiser loads a bank's samples on OpenMP threads (whatever its synth.cpu-cores says),
// whose hand-offs the thread sanitizer cannot see. The sound tests load them on the loading thread
// alone: the OpenMP runtime's thread count for this thread is one (the runtime comes with the
// synthesiser; nothing changes where it is absent).
class tOneLoadingThread : public ::testing::Environment
{
public:
  // The OpenMP call is looked up at run time with dlsym, so the test needs no link to the runtime;
  // where the symbol is absent the lookup yields null and nothing is set.
  void SetUp() override
  {
    using tSetThreads = void (*)(int);
    if (auto setThreads = reinterpret_cast<tSetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
      setThreads(1);
  }
};

// Registering during static initialisation makes the environment's SetUp run before any test;
// gtest takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const gOneLoadingThread =
    ::testing::AddGlobalTestEnvironment(new tOneLoadingThread);

const QString cSmallBank = QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");

// A sound bank built by hand: one short sample, one instrument, and presets in the banks and
// programs given, in that order.
QByteArray TinyBank(const std::vector<std::pair<int, int>>& aBankPrograms)
{
  // A RIFF chunk is its 4-byte id, the data size as a little-endian 32-bit count (without
  // padding), the data, then one zero byte when the size is odd: 5 bytes of data give 4+4+5+1 = 14
  // bytes.
  auto chunk = [](const char* aId, const QByteArray& aData) {
    QByteArray out(aId, 4);
    QDataStream s(&out, QIODevice::Append);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint32(aData.size());
    out += aData;
    if (aData.size() % 2)
      out += '\0';
    return out;
  };
  auto list = [&](const char* aType, const QByteArray& aData) { return chunk("LIST", QByteArray(aType, 4) + aData); };
  // Each value is written in the given number of bytes, lowest byte first: {258, 2} gives 0x02,
  // 0x01.
  auto le = [](std::initializer_list<std::pair<quint32, int>> aFields) {
    QByteArray out;
    for (auto [value, size] : aFields)
      for (int i = 0; i < size; ++i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
  };
  // Name fields are fixed at 20 bytes: shorter names are padded with zeros, longer ones cut.
  auto name20 = [](const char* aName) {
    QByteArray n(aName);
    n.resize(20, '\0');
    return n;
  };
  QByteArray samples;
  // 200 sixteen-bit samples of a sine with a period of 50 samples and amplitude 8000, followed by
  // 46 samples of silence.
  for (int i = 0; i < 200; ++i)
    samples += le({{quint32(uint16_t(int16_t(8000 * std::sin(i * 2 * M_PI / 50)))), 2}});
  samples += QByteArray(46 * 2, '\0');
  QByteArray phdr, pbag, pgen;
  int index = 0;
  // Preset i points at bag i and bag i at generator i, so every preset shares the one instrument;
  // the three trailing 4-byte fields are zero.
  for (auto [bank, program] : aBankPrograms) {
    phdr +=
        name20("Preset") + le({{quint32(program), 2}, {quint32(bank), 2}, {quint32(index), 2}, {0, 4}, {0, 4}, {0, 4}});
    pbag += le({{quint32(index), 2}, {0, 2}});
    pgen += le({{41, 2}, {0, 2}});  // instrument 0
    ++index;
  }
  // The closing EOP record and the closing bag carry the count as their index, which ends the last
  // real preset's range; with three presets both point at 3.
  phdr += name20("EOP") + le({{0, 2}, {0, 2}, {quint32(index), 2}, {0, 4}, {0, 4}, {0, 4}});
  pbag += le({{quint32(index), 2}, {0, 2}});
  pgen += le({{0, 2}, {0, 2}});
  // The EOI record's bag index 1 closes instrument 0's range, and the second ibag entry's
  // generator index 1 closes that bag's generator range.
  const QByteArray inst = name20("Sine") + le({{0, 2}}) + name20("EOI") + le({{1, 2}});
  const QByteArray ibag = le({{0, 2}, {0, 2}, {1, 2}, {0, 2}});
  const QByteArray igen = le({{53, 2}, {0, 2}, {0, 2}, {0, 2}});  // sample 0
  // The sample header gives start 0, end 200 and loop 50 to 150 in samples at 44100 Hz; the EOS
  // record is its 20-byte name plus 26 zero bytes.
  const QByteArray shdr = name20("Sine") +
                          le({{0, 4}, {200, 4}, {50, 4}, {150, 4}, {44100, 4}, {69, 1}, {0, 1}, {0, 2}, {1, 2}}) +
                          name20("EOS") + QByteArray(26, '\0');
  const QByteArray info = chunk("ifil", le({{2, 2}, {1, 2}})) + chunk("isng", QByteArray("EMU8000\0", 8)) +
                          chunk("INAM", QByteArray("Tiny\0\0", 6));
  const QByteArray pdta = chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", QByteArray(10, '\0')) +
                          chunk("pgen", pgen) + chunk("inst", inst) + chunk("ibag", ibag) +
                          chunk("imod", QByteArray(10, '\0')) + chunk("igen", igen) + chunk("shdr", shdr);
  // The file holds an sfbk form with the INFO, sdta and pdta lists in that order.
  return chunk("RIFF",
               QByteArray("sfbk") + list("INFO", info) + list("sdta", chunk("smpl", samples)) + list("pdta", pdta));
}

// Opens the synthesiser with an ALSA device that no configuration defines, so that no driver plays
// it whatever the machine's default (a sound card, or the PulseAudio plugin): the test's own
// rendering is then the synthesiser's only reader.
void OpenWithoutDriver(tSoundFonts& aFonts)
{
  // The device name must be set before Open, since opening is when the driver reads the settings.
  fluid_settings_setstr(aFonts.Settings(), "audio.alsa.device", "kvNoSuchPcm");
  aFonts.Open();
}

TEST(tSoundFontsTest, AFluteA4RendersAt440HzWithoutADriver)
{
  tSoundFonts fonts(QStringLiteral("libfluidsynth-2.dll"));
  OpenWithoutDriver(fonts);
  ASSERT_NE(fonts.FluidSynth(), nullptr);
  tSF2MidiOutWindows out(&fonts, cSmallBank, tMidiOutType::mtSoundFontDefault);
  EXPECT_EQ(out.DeviceID(), 1001);
  EXPECT_EQ(out.DeviceName(), "TimGM6mb");
  ASSERT_TRUE(out.Open());
  fluid_synth_set_gain(fonts.FluidSynth(), 3.0f);
  out.ProgramChange(0, 73);  // flute
  out.NoteOn(0, 69, 110);
  // One second of samples at the synthesiser's rate is rendered into the left and right buffers.
  const int rate = int(fonts.SampleRate());
  std::vector<float> left(static_cast<size_t>(rate)), right(static_cast<size_t>(rate));
  ASSERT_EQ(fluid_synth_write_float(fonts.FluidSynth(), rate, left.data(), 0, 1, right.data(), 0, 1), FLUID_OK);
  double sum = 0;
  for (float v : left)
    sum += double(v) * v;
  // The root mean square above 0.001 shows that the note sounded at all before its pitch is
  // measured.
  EXPECT_GT(std::sqrt(sum / left.size()), 0.001);
  const double hz = kvMedianPitch(left, rate);
  // The pitch error is measured in cents: 444 Hz gives 1200 × log2(444/440) ≈ 15.7 and fails,
  // while 442 Hz gives about 7.9 and passes.
  EXPECT_LT(std::abs(1200 * std::log2(hz / 440.0)), 15.0) << hz;
  out.AllNotesOff();
  EXPECT_FALSE(out.IsNoteHeld(0, 69));
}

TEST(tSoundFontsTest, BanksLoadOnceAndListTheirPresets)
{
  tTempRoot root;
  const QString tiny = root.FilePath("tiny.sf2");
  // Presets go in bank order 128, 0, 8; the listing below expects them sorted as 0, 8, 128.
  ASSERT_TRUE(WriteFileBytes(tiny, TinyBank({{128, 0}, {0, 0}, {8, 5}})));
  tSoundFonts fonts(QString{});
  OpenWithoutDriver(fonts);
  // A missing file and a second load of an already loaded file both return 0, which leaves exactly
  // two banks loaded.
  EXPECT_EQ(fonts.LoadSoundFont(root.FilePath("missing.sf2"), 0), 0);
  const int small = fonts.LoadSoundFont(cSmallBank, 1001);
  EXPECT_GT(small, 0);
  EXPECT_EQ(fonts.LoadSoundFont(cSmallBank, 1001), 0);
  const int tinyId = fonts.LoadSoundFont(tiny, 1002);
  ASSERT_GT(tinyId, 0);
  EXPECT_EQ(fonts.LoadedSoundFonts().size(), 2u);

  tStringObjectList list;
  tSoundFonts::ListBanks(fonts.GetSoundFont(uint32_t(tinyId)), &list);
  std::vector<QString> texts;
  for (const auto& item : list)
    texts.push_back(item.Text);
  EXPECT_EQ(texts, (std::vector<QString>{"0", "8", "128"}));
  tSoundFonts::ListInstruments(fonts.GetSoundFont(uint32_t(tinyId)), 8, &list);
  ASSERT_EQ(list.size(), 1u);
  // The preset in bank 8 has program 5 and is listed one-based as "6 - Preset".
  EXPECT_EQ(list[0].Text, "6 - Preset");
  tSoundFonts::ListInstruments(fonts.GetSoundFont(uint32_t(small)), 0, &list);
  ASSERT_EQ(list.size(), 128u);
  EXPECT_TRUE(list[73].Text.startsWith("74 - "));
  tSoundFonts::ListInstruments(fonts.GetSoundFont(uint32_t(small)), 77, &list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(tSoundFonts::InstrumentNameByProgram(fonts.GetSoundFont(uint32_t(tinyId)), 8, 4), "");

  // Unloading a path that was never loaded returns -1; a loaded one returns the id it was loaded
  // under.
  EXPECT_EQ(fonts.UnloadSoundFont(root.FilePath("never.sf2")), -1);
  EXPECT_EQ(fonts.UnloadSoundFont(tiny), tinyId);
  EXPECT_EQ(fonts.GetSoundFontCount(), 1);
}

TEST(tSoundFontsTest, SettingsAreWrittenAndReadBack)
{
  tSoundFonts fonts(QString{});
  EXPECT_EQ(fonts.AudioPeriods(), 8);
  EXPECT_EQ(fonts.AudioPeriodSize(), -1);
  EXPECT_DOUBLE_EQ(fonts.SampleRate(), 44100);
  EXPECT_DOUBLE_EQ(fonts.SynthGain(), 0.9);
  // Writing 64 reads back 256, both through the accessor and straight from the synthesiser's
  // settings.
  fonts.SetAudioPeriodSize(64);
  EXPECT_EQ(fonts.AudioPeriodSize(), 256);
  int value = 0;
  fluid_settings_getint(fonts.Settings(), "audio.period-size", &value);
  EXPECT_EQ(value, 256);
  double reverb = 0;
  fluid_settings_getnum(fonts.Settings(), "synth.reverb.width", &reverb);
  EXPECT_DOUBLE_EQ(reverb, 40.0);
}

TEST(tSoundFontsTest, SoundfontOutputFallsBackToGeneralMidiNames)
{
  tSoundFonts fonts(QString{});
  OpenWithoutDriver(fonts);
  tSF2MidiOutWindows out(&fonts, cSmallBank, tMidiOutType::mtSoundFontDefault);
  // Before Open there is no bank object, so the name comes from the General MIDI list.
  EXPECT_EQ(out.InstrumentNameByProgram(0), "1 - Piano 1");  // closed: no bank object
  ASSERT_TRUE(out.Open());
  EXPECT_EQ(out.InstrumentNameByProgram(0).left(4), "1 - ");
  out.ProgramSelect(3, 0, 40);
  uint32_t sfont = 0, bank = 0, preset = 0;
  fonts.GetProgram(3, sfont, bank, preset);
  EXPECT_EQ(sfont, out.Handle());
  EXPECT_EQ(preset, 40u);
  EXPECT_TRUE(out.Close());
  // Closing the output unloads its bank, so no banks remain.
  EXPECT_EQ(fonts.GetSoundFontCount(), 0);
  tWarnCatcher warnings;
  tSF2MidiOutWindows odd(&fonts, cSmallBank, tMidiOutType::mtDeviceOutport);
  EXPECT_TRUE(warnings.Contains("tSF2MidiOutWindows.Create: Unsupported aDeviceType:DeviceOutport"));
}

// The program's own sound bank shows its General MIDI sounds under the program's names, in the
// instrument lists and in the summaries alike; a bank the user adds keeps its authors' names.
TEST(tSoundFontsTest, TheDefaultBankShowsTheProgramsOwnInstrumentNames)
{
  tSoundFonts fonts(QString{});
  OpenWithoutDriver(fonts);
  tSF2MidiOutWindows out(&fonts, cSmallBank, tMidiOutType::mtSoundFontDefault);
  ASSERT_TRUE(out.Open());
  tStringObjectList list;
  out.ListInstruments(0, &list);
  ASSERT_FALSE(list.empty());
  for (const auto& entry : list) {
    // Entries read "N - name" with N one-based: "25 - …" gives program 24.
    const int program = entry.Text.section(QStringLiteral(" - "), 0, 0).toInt() - 1;
    EXPECT_EQ(entry.Text, GMInstrumentName(program));
  }
  for (int program : {0, 24, 127})
    EXPECT_EQ(out.InstrumentNameByProgram(program), GMInstrumentName(program)) << program;
  EXPECT_TRUE(out.Close());

  tSF2MidiOutWindows own(&fonts, cSmallBank, tMidiOutType::mtSoundFont);
  ASSERT_TRUE(own.Open());
  tStringObjectList ownList;
  own.ListInstruments(0, &ownList);
  tStringObjectList bankList;
  tSoundFonts::ListInstruments(own.PFluidSFont(), 0, &bankList);
  ASSERT_EQ(ownList.size(), bankList.size());
  for (size_t i = 0; i < ownList.size(); ++i)
    EXPECT_EQ(ownList[i].Text, bankList[i].Text);
  EXPECT_TRUE(own.Close());
}

class tMidiDevicesTest : public tTempRootTest
{
protected:
  tFakeMidiSystem fSystem;
  // The temporary root, with a trailing slash, serves as both program directories below.
  QString Program() { return fRoot->Path() + "/"; }
  void Stage(const QString& aName)
  {
    // Staging links the small bank under the given name in the Soundfonts directory, where the
    // device list looks for its default bank.
    QDir().mkpath(fRoot->FilePath("Soundfonts"));
    ASSERT_TRUE(QFile::link(cSmallBank, fRoot->FilePath("Soundfonts/" + aName)));
  }
};

TEST_F(tMidiDevicesTest, TheDefaultBankIsFoundInItsOrder)
{
  // Without a staged bank, only the fake port is listed, a warning names the missing bank and no
  // synthesiser is created; once a bank is staged, its output comes first and opened, and gMidi
  // points at the list while it lives.
  fSystem.fOutputs = {{"Port", false}};
  {
    tWarnCatcher warnings;
    tMidiDevices devices(Program(), Program(), QString(), nullptr);
    EXPECT_TRUE(warnings.Contains("tMidiDevices.Create: Soundfont FluidR3 Korvane not found"));
    ASSERT_EQ(devices.Output()->Count(), 1);
    EXPECT_EQ(devices.Output()->Items(0)->DeviceName(), "Port");
    EXPECT_EQ(gSoundFonts, nullptr);
  }
  Stage("FluidR3 Korvane.sf2");
  {
    tMidiDevices devices(Program(), Program(), QString(), nullptr);
    ASSERT_EQ(devices.Output()->Count(), 2);
    EXPECT_EQ(devices.DefaultSynthName(), "FluidR3 Korvane");
    EXPECT_TRUE(devices.Output()->Items(0)->Opened());
    EXPECT_TRUE(devices.Output()->Items(0)->IsReducedDefaultSoundFont());
    EXPECT_EQ(gMidi, &devices);
  }
  // Destroying the device list clears both globals.
  EXPECT_EQ(gMidi, nullptr);
  EXPECT_EQ(gSoundFonts, nullptr);
  // A downloaded bank wins over the factory banks.
  Stage("FluidR3 GM Korvane.sf2");
  QDir().mkpath(fRoot->FilePath("download"));
  ASSERT_TRUE(QFile::link(cSmallBank, fRoot->FilePath("download/play_FluidR3 GM Korvane.sf2")));
  // The finder callback points at the download directory; its bank is chosen over the staged
  // factory bank, as the name shows.
  tMidiDevices devices(Program(), Program(), QString(), [this](QString& aPath, QString& aName) {
    return FindDownloadedSoundFont(fRoot->FilePath("download"), aPath, aName);
  });
  EXPECT_EQ(devices.DefaultSynthName(), "play_FluidR3 GM Korvane");
  EXPECT_TRUE(devices.Output()->Items(0)->Opened());
  // After the ports vanish and the change is handled, only the soundfont output remains in the
  // list.
  fSystem.fOutputs.clear();  // the port goes: the soundfont output stays
  devices.DoDevicesChanged(nullptr);
  EXPECT_EQ(devices.Output()->Count(), 1);
  EXPECT_EQ(devices.Output()->Items(0)->DeviceType(), tMidiOutType::mtSoundFontDefault);
}

}  // namespace
