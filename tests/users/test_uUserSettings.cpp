/*
 * Tests the fixed 3993-byte per-user settings record and the file that holds such records end to
 * end. The first tests check the record itself: its bytes at default values, that FromBytes and
 * ToBytes carry every byte in place, the split user ID, text capacity, window rectangles, MIDI
 * remote message decoding, per-exercise controlled settings and sound profiles. The fixture tests
 * then check how LoadFromFile, SaveToFile and DeleteSettings find, append, rewrite and free
 * records, set aside a short tail, and leave the file unchanged when a write fails. Tests that
 * change tFileSettingsV6::Default() or the work-area provider save them first and restore them
 * afterwards, so later tests see the built-in values.
 */
#include "users/uUserSettings.h"

#include "foundation/uClock.h"
#include "foundation/uOSCommon_Paths.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using enum tExerciseID;
using enum tControlledSetting;

// Reads one byte as unsigned, so bytes above 0x7F are not sign-extended from char.
uint8_t At(const QByteArray& aBytes, int aOffset)
{
  return uint8_t(aBytes[aOffset]);
}
// Assembles a little-endian value of aWidth bytes from aOffset by walking from the highest byte
// down; for example the bytes 10 00 24 00 give 0x00240010. A width above 4 would shift the first
// bytes out of the 32-bit result.
uint32_t LE(const QByteArray& aBytes, int aOffset, int aWidth)
{
  uint32_t v = 0;
  for (int i = aWidth - 1; i >= 0; --i)
    v = (v << 8) | At(aBytes, aOffset + i);
  return v;
}

TEST(tFileSettingsV6, DefaultRecordBytes)
{
  tUserSettings settings;
  // The window rectangles are overwritten with those of a freshly built tFileSettingsV6, so the
  // expected window values below are the built-in ones whatever tUserSettings put there.
  settings.D.WindowPositions = tFileSettingsV6().WindowPositions;  // the built-in rectangles
  const QByteArray b = settings.D.ToBytes();
  // All offsets below are from the record's start; the file tests rely on records of exactly this
  // size laid end to end.
  ASSERT_EQ(b.size(), 3993);
  struct tField
  {
    int Offset, Width;
    uint32_t Value;
    const char* Name;
  };
  // Each entry gives offset, width in bytes, expected little-endian value and a label for the
  // failure message. Window rectangles are 20 bytes each from offset 2, with right at +8 and
  // bottom at +12, so window 8 right is at 2+160+8=170 and window 9 bottom at 2+180+12=194. Answer
  // modes are 2-byte words from 959, one per exercise index, so the excIntvalSing word (index 11)
  // is at 981.
  const tField fields[] = {
      {0, 2, 1, "user id low"},
      {2, 4, 0, "window 0 left"},
      {2 + 8, 4, 640, "window 0 right"},
      {2 + 8 * 20 + 8, 4, 760, "window 8 right"},
      {2 + 9 * 20 + 12, 4, 600, "window 9 bottom"},
      {722, 1, 60, "splitter"},
      {725, 1, 2, "metronome click type"},
      {842, 2, 0xFFFE, "user filter selection"},
      {934, 4, 9, "font size"},
      {955, 4, 1, "filter days back"},
      {959, 2, 0x000B, "answer modes excChordId: multiple choice, piano, staff"},
      {959 + 2 * 11, 2, 0x0088, "answer modes excIntvalSing: staff, microphone"},
      {959 + 2 * 12, 2, 0x00A8, "answer modes excMelodyRead: staff, tone names, microphone"},
      {1006, 1, 1, "note articulation"},
      {1012, 1, 6, "tone naming of chord progressions"},
      {1017, 1, 6, "custom string count"},
      {1027, 1, 2, "guitar options: dots"},
      {1028, 4, 0x00240010, "remote message 0: note 36 any channel"},
      {1028 + 24, 4, 0x00401010, "remote message 6: controller 64"},
      {1028 + 46, 4, 0xFFFFFFFF, "syncro delay"},
      {1078, 2, 0, "piano channel"},
      {1080, 2, 0, "piano instrument"},
      {1082, 2, 100, "piano attack"},
      {1084, 2, 60, "piano tone"},
      {1086, 2, 0, "piano bank"},
      {1088 + 2, 2, 25, "guitar instrument"},
      {1028 + 90 + 6, 2, 39, "clap tone"},
      {1028 + 110 + 10, 2, 105, "string group 5"},
      {1028 + 123, 1, 1, "allow program change"},
      {1028 + 129, 2, 256, "fluid buffer size"},
      {1028 + 1163, 4, 0x64646464, "sound font volumes"},
      {2196, 1, 4, "tone naming singing"},
      {2197, 1, 5, "tone naming scales"},
      {2198, 1, 0, "user id high"},
      {2203, 2, 120, "metronome speed"},
      {2210 + 2, 2, 85, "volume out"},
      {2210 + 136, 1, 2, "rhythm sensitivity"},
      {2210 + 138, 2, 800, "auto insert delay"},
      {2350, 2, 4400, "concert pitch"},
      {2358, 1, 12, "auto replay delay"},
      {2363, 1, 1, "auto new disable if wrong"},
      {2367, 4, 0x00FFFFFF, "tooltips"},
      {2375, 1, 25, "tutor splitter"},
      {3913, 4, 0x1C, "flags"},
      {3925 + 4, 4, 0xBFF00000, "filter results to: -1.0"},
  };
  // The label is streamed so a failing comparison names its field.
  for (const tField& f : fields)
    EXPECT_EQ(LE(b, f.Offset, f.Width), f.Value) << f.Name;
  // Text fields are compared with their terminating zero, so a value that runs past its text would
  // show up.
  EXPECT_EQ(b.mid(2214, 12), QByteArray("Correct.wav\0", 12));
  EXPECT_EQ(b.mid(2210 + 68, 12), QByteArray("TapClap.wav\0", 12));
  EXPECT_EQ(b.mid(2210 + 100, 13), QByteArray("TapPiano.wav\0", 13));
  // The fifteen bytes at 988 are compared as one block against a hex literal.
  EXPECT_EQ(b.mid(988, 15), Hex("00 01 01 01 01 01 01 01 01 01 01 01 01 01 01"));
}

TEST(tFileSettingsV6, EveryByteIsCarriedInPlace)
{
  // Random bytes read and written again come back unchanged, except Boolean bytes above 1,
  // which are written as 1: any misplaced field would move bytes.
  QRandomGenerator random(7);
  for (int round = 0; round < 20; ++round) {
    QByteArray bytes(3993, '\0');
    for (auto& c : bytes)
      c = char(random.bounded(256));
    tFileSettingsV6 d;
    // FromBytes accepts any content as long as the size is right.
    ASSERT_TRUE(d.FromBytes(bytes));
    const QByteArray again = d.ToBytes();
    int boolFixes = 0;
    for (int i = 0; i < 3993; ++i)
      if (again[i] != bytes[i]) {
        // A byte may differ only if it was above 1 on input and came out as exactly 1, which is
        // the Boolean normalisation; anything else means a field was read or written at the wrong
        // place or width.
        ASSERT_GT(At(bytes, i), 1) << "offset " << i;
        ASSERT_EQ(At(again, i), 1) << "offset " << i;
        ++boolFixes;
      }
    // A misplaced field would change far more than 100 bytes per round, while Boolean fixes stay
    // well below this bound.
    EXPECT_LT(boolFixes, 100);
    tFileSettingsV6 e;
    ASSERT_TRUE(e.FromBytes(again));
    // After one pass the output is stable: reading and writing it again gives the same bytes.
    EXPECT_EQ(e.ToBytes(), again);
  }
  tFileSettingsV6 d;
  // One byte short is rejected, and the failed read leaves the default user ID of 1 in place.
  EXPECT_FALSE(d.FromBytes(QByteArray(3992, '\0')));
  EXPECT_EQ(d.GetUserID(), 1);
}

TEST(tFileSettingsV6, UserIdAndTexts)
{
  tWarnCatcher warnings;
  tFileSettingsV6 d;
  // 70000 is 1*65536 + 4464, so the low 16 bits go to _UserIDlow at offset 0 and the rest to
  // _UserIDhi, the single byte at 2198.
  d.SetUserID(70000);
  EXPECT_EQ(d._UserIDlow, 4464);
  EXPECT_EQ(d._UserIDhi, 1);
  const QByteArray b = d.ToBytes();
  EXPECT_EQ(LE(b, 0, 2), 4464u);
  EXPECT_EQ(At(b, 2198), 1);
  // StoredUserID rebuilds the same ID straight from raw record bytes, which the file tests use to
  // see which user owns a record.
  EXPECT_EQ(tFileSettingsV6::StoredUserID(b.constData()), 70000);
  // 16777216 is 2^24, one more than the 16-bit low part and 8-bit high byte can hold, and -1 is
  // negative; both calls only warn and keep 70000.
  d.SetUserID(16777216);
  d.SetUserID(-1);
  EXPECT_EQ(d.GetUserID(), 70000);
  EXPECT_EQ(warnings.Count(), 2);
  EXPECT_TRUE(warnings.Contains("tFileSettingsV6.SetUserID: out of range aValue:"));

  // A text field holds its capacity in UTF-8, cut at a character boundary, without a terminator
  // when full.
  d.Wave.SetCorrectSound(QString(15, QChar(0x00E9)) + "xy");  // 30 bytes + 2
  EXPECT_EQ(d.Wave.GetCorrectSound(), QString(15, QChar(0x00E9)) + "xy");
  // Seventeen é need 34 bytes; the 32-byte field keeps sixteen whole characters (32 bytes) rather
  // than splitting the last one.
  d.Wave.SetCorrectSound(QString(17, QChar(0x00E9)));
  EXPECT_EQ(d.Wave.GetCorrectSound(), QString(16, QChar(0x00E9)));
  // Recent files are 256-byte slots from offset 2889, so slot 3 starts at 3657; slot 4 would start
  // at 3913, where the flags field begins, so only four slots fit.
  d.SetRecentFile(3, "/home/a/b.tut");
  d.SetRecentFile(4, "ignored");
  EXPECT_EQ(d.GetRecentFile(3), "/home/a/b.tut");
  EXPECT_EQ(d.ToBytes().mid(2889 + 3 * 256, 13), QByteArray("/home/a/b.tut"));
}

TEST(tFileSettingsV6, DefaultWindowRectangles)
{
  struct tCase
  {
    QRect Area;
    QSize Window0, Window4, Window5;
  };
  // The cases show window 0 limited to the area, window 4 to the area width and 40 less than its
  // height, and window 5 as high as window 4 and at most 40 narrower than the area: 1024-40 gives
  // 984, while 1366-40 leaves the 1160 in place.
  const tCase cases[] = {
      {QRect(0, 0, 1920, 1080), {1200, 900}, {1400, 860}, {1160, 860}},
      {QRect(0, 0, 1024, 768), {1024, 768}, {1024, 728}, {984, 728}},
      {QRect(100, 50, 1366, 728), {1200, 728}, {1366, 688}, {1160, 688}},
  };
  // Default() hands out a shared, assignable instance that SetDefaultWindowRects changes, so it is
  // saved here and restored at the end.
  const tFileSettingsV6 saved = tFileSettingsV6::Default();
  for (const tCase& c : cases) {
    tFileSettingsV6::SetDefaultWindowRects(c.Area);
    const auto& w = tFileSettingsV6::Default().WindowPositions;
    auto size = [&](int i) {
      return QSize(w[size_t(i)].Right - w[size_t(i)].Left, w[size_t(i)].Bottom - w[size_t(i)].Top);
    };
    EXPECT_EQ(size(0), c.Window0) << c.Area.width();
    EXPECT_EQ(size(4), c.Window4) << c.Area.width();
    EXPECT_EQ(size(5), c.Window5) << c.Area.width();
    // Window 0 is centred in the area: for 1920x1080 its left edge is (1920-1200)/2=360, and for
    // the offset area its top is 50+(728-728)/2=50.
    EXPECT_EQ(w[0].Left, c.Area.left() + (c.Area.width() - c.Window0.width()) / 2);
    EXPECT_EQ(w[0].Top, c.Area.top() + (c.Area.height() - c.Window0.height()) / 2);
  }
  tFileSettingsV6::Default() = saved;
}

TEST(tFileSettingsV6, KeepWithin)
{
  struct tCase
  {
    tWindowPosition In;
    int Width, Height;
    std::array<int, 4> Out;
  };
  // KeepWithin moves a window inside the width and height and keeps its size when it fits: the
  // window at -20,-30 moves to 0,0 still 100x100, the one ending at 850,650 moves back by 50. A
  // window larger than the space is cut to it: 1000x800 at 0,100 becomes 800x600 at the origin.
  const tCase cases[] = {
      {{10, 10, 110, 110}, 800, 600, {10, 10, 110, 110}},
      {{-20, -30, 80, 70}, 800, 600, {0, 0, 100, 100}},
      {{750, 550, 850, 650}, 800, 600, {700, 500, 800, 600}},
      {{0, 100, 1000, 900}, 800, 600, {0, 0, 800, 600}},
  };
  for (const tCase& c : cases) {
    tWindowPosition p = c.In;
    p.KeepWithin(c.Width, c.Height);
    EXPECT_EQ((std::array<int, 4>{p.Left, p.Top, p.Right, p.Bottom}), c.Out);
  }
}

TEST(tFileSettingsV6, WindowPlacementOfAForm)
{
  QWidget form;
  // Right and bottom are stored as edges, so 100,80 to 740,560 becomes a 640x480 geometry at
  // 100,80.
  tWindowPosition p{100, 80, 740, 560, 0};
  p.SetToForm(form);
  EXPECT_EQ(form.geometry(), QRect(100, 80, 640, 480));
  form.setWindowState(Qt::WindowMaximized);
  tWindowPosition q{1, 2, 3, 4, 0};
  // Reading a maximised form records Window_State 2 and leaves the stored rectangle as it was.
  q.GetFromForm(form);
  EXPECT_EQ(q.Window_State, 2);
  EXPECT_EQ((std::array<int, 4>{q.Left, q.Top, q.Right, q.Bottom}), (std::array<int, 4>{1, 2, 3, 4}));  // kept
  p.Window_State = 2;
  p.SetToForm(form);
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
}

TEST(tMidiInRemoteMessage, FieldsAndTexts)
{
  tWarnCatcher warnings;
  tMidiInRemoteMessage m;
  // Type 3 is rejected with a warning that prints the value zero-padded to six digits, and the
  // type then reads as mitTone.
  m.SetType(3);
  EXPECT_EQ(m.GetType(), tMidiInMessageType::mitTone);
  EXPECT_TRUE(warnings.Contains("tMidiInRemoteMessage.SetType: out of range aValue:000003"));
  m.Data = 0x00401225;  // channel 5, enabled, on, controller 64
  EXPECT_EQ(m.GetChannel(), 5);
  EXPECT_FALSE(m.GetAllChannels());
  EXPECT_TRUE(m.GetEnabled());
  EXPECT_TRUE(m.GetIsOn());
  EXPECT_FALSE(m.GetIsOff());
  EXPECT_EQ(m.GetType(), tMidiInMessageType::mitController);
  EXPECT_EQ(m.GetValue(), 64);
  // The printed channel is one more than GetChannel, so channel 5 appears as 6 here and in
  // RemoteMessageStr.
  EXPECT_EQ(m.PrintRemoteMessageStr(), "00401225 Channel:6  Type:CtrlChg  Value:64 IsOff:0 IsOn:1 Enabled:1");
  EXPECT_TRUE(m.RemoteMessageStr().startsWith("CH 6 "));
  EXPECT_TRUE(m.RemoteMessageStr().endsWith(" 64 ON"));
  m.Data = 0x0007F010;  // any channel, type 15 reads as other
  EXPECT_EQ(m.GetType(), tMidiInMessageType::mitOther);
  // For a type read as other, the text shows "-" in place of the type and the value 7 from the
  // data.
  EXPECT_EQ(m.RemoteMessageStr(), "CH * - 7 ");
  m.Data = 0x00042010;
  EXPECT_TRUE(m.RemoteMessageStr().endsWith(" 5 "));  // program numbers are shown from 1
}

TEST(tUserSettings, ControlledSettings)
{
  // Getters return true when the setting applies to the exercise and then fill the out parameter.
  tUserSettings s;
  bool checked = false;
  EXPECT_TRUE(s.GetControlledSettingBool(lsPiano, excChordId, checked));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(s.GetControlledSettingBool(lsWave, excIntvalSing, checked));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(s.SetControlledSettingBool(lsGuitar, excScaleId, true));
  // _Answermodes holds one bit mask per exercise index; excScaleId is index 7, so this word is
  // stored at 959+14 in the record.
  EXPECT_EQ(s.D._Answermodes[7], 0x000F);  // multiple choice, piano, guitar, staff
  checked = true;
  EXPECT_FALSE(s.GetControlledSettingBool(lsPlayToneOnClick, excChordId, checked));
  EXPECT_FALSE(s.GetControlledSettingBool(lsClap, excChordId, checked));
  // When a setting does not apply, the getter returns false and leaves the out parameter as it
  // was.
  EXPECT_TRUE(checked);  // untouched

  // First tone: a bit of its own for sung intervals, the other bits kept.
  s.D._ShowFirstToneSpecific = 0x80;
  s.SetControlledSettingBool(lsShowFirstTone, excIntvalSing, true);
  // Setting it for sung intervals ORs bit 0 into the specific byte, 0x80 | 0x01 = 0x81, and also
  // sets the general _ShowFirstTone.
  EXPECT_EQ(s.D._ShowFirstToneSpecific, 0x81);
  EXPECT_TRUE(s.D._ShowFirstTone);
  s.SetControlledSettingBool(lsShowFirstTone, excChordId, false);
  EXPECT_FALSE(s.D._ShowFirstTone);
  // Clearing it for another exercise touches only the general flag; the specific byte keeps 0x81.
  EXPECT_EQ(s.D._ShowFirstToneSpecific, 0x81);
  s.SetControlledSettingBool(lsPlayFirstTone, excMelodyImit, true);
  s.SetControlledSettingBool(lsPlayFirstTone, excChordId, false);
  EXPECT_TRUE(s.D.Flags.Contains(tSettingsOption::settingPlayFirstToneImitation));
  // Melody imitation has its own flag, so clearing play-first-tone for excChordId leaves it set.
  EXPECT_FALSE(s.D.Flags.Contains(tSettingsOption::settingPlayFirstTone));

  // Automatic new question: 0 off whatever the second flag says; 1 on and only after correct.
  EXPECT_EQ(s.GetControlledSettingInt(lsAutoNewQuestion, excChordId), 0);
  s.SetControlledSettingInt(lsAutoNewQuestion, excChordId, 2);
  EXPECT_EQ(s.GetControlledSettingInt(lsAutoNewQuestion, excChordId), 2);
  s.SetControlledSettingInt(lsAutoNewQuestion, excChordId, 5);
  // Setting 5 leaves the value at 2.
  EXPECT_EQ(s.GetControlledSettingInt(lsAutoNewQuestion, excChordId), 2);
  s.SetControlledSettingInt(lsAutoNewQuestion, excChordId, 1);
  EXPECT_EQ(s.GetControlledSettingInt(lsAutoNewQuestion, excChordId), 1);
  s.SetControlledSettingInt(lsAutoNewQuestion, excChordId, 0);
  // Setting 0 switches AutoNewDisableIfWrong on as well.
  EXPECT_TRUE(s.D.AutoNewDisableIfWrong);
  EXPECT_EQ(s.GetControlledSettingInt(lsAutoNewQuestion, excChordId), 0);

  // Tone naming per exercise group.
  const std::pair<tExerciseID, int> namings[] = {
      {excChordId, 1}, {excScaleId, 5}, {excMelodyRead, 4}, {excChordProg, 6}};
  for (auto [id, value] : namings)
    EXPECT_EQ(s.GetControlledSettingInt(lsToneNaming, id), value) << Ord(id);
  s.SetControlledSettingInt(lsToneNaming, excIntvalSing, 0x102);
  // 0x102 is read back as 2, so only the low byte is kept, and excIntvalSing and excMelodyImit
  // share one value while excChordId keeps 1.
  EXPECT_EQ(s.GetControlledSettingInt(lsToneNaming, excMelodyImit), 2);
  EXPECT_EQ(s.GetControlledSettingInt(lsToneNaming, excChordId), 1);
  // A setting that is not an integer for the exercise gives -1.
  EXPECT_EQ(s.GetControlledSettingInt(lsTempo, excChordId), -1);
  s.SetControlledSettingInt(lsAnswerTimeLimit, excChordId, 300);
  // 300 comes back as 300-256=44, so the time limit is kept in a single byte.
  EXPECT_EQ(s.GetControlledSettingInt(lsAnswerTimeLimit, excChordId), 44);
}

TEST(tUserSettings, SoundProfiles)
{
  using enum tSoundProfileID;
  tWarnCatcher warnings;
  tUserSettings s;
  // The five fields follow the piano layout at 1078 to 1086: channel, instrument, attack, tone and
  // bank.
  EXPECT_EQ(s.GetSoundProfile(spPiano), (tInstrumentSoundV6{0, 0, 100, 60, 0}));
  EXPECT_EQ(s.GetSoundProfile(spBass), (tInstrumentSoundV6{1, 33, 100, 60, 0}));
  s.SetSoundProfile(spViolin, tInstrumentSoundV6{3, 41, 90, 62, 1});
  // Violin and cello share the guitar record for every field but the instrument, so setting violin
  // leaves Midi.Guitar's instrument at 25.
  EXPECT_EQ(s.D.Midi.Guitar, (tInstrumentSoundV6{3, 25, 90, 62, 1}));  // its own instrument stays
  EXPECT_EQ(s.GetSoundProfile(spViolin), (tInstrumentSoundV6{3, 41, 90, 62, 1}));
  EXPECT_EQ(s.GetSoundProfile(spCello), (tInstrumentSoundV6{3, 42, 90, 62, 1}));  // shares all but the instrument
  s.SetSoundProfile(spClapSustained, tInstrumentSoundV6{8, 1, 2, 3, 4});
  EXPECT_EQ(s.D.Midi.RhythmInstr[1], (tInstrumentSoundV6{8, 1, 2, 3, 4}));
  // spChords is unsupported by GetSoundProfile; it warns, and the result equals the piano record.
  EXPECT_EQ(s.GetSoundProfile(spChords), s.D.Midi.Piano);
  s.SetSoundProfile(spNone, tInstrumentSoundV6{8, 8, 8, 8, 8});
  EXPECT_TRUE(warnings.Contains("tFileSettingsV6.GetSoundProfile: Unsupported ProfileID:spChords"));
  EXPECT_TRUE(warnings.Contains("tFileSettingsV6.SetSoundProfile: Unsupported ProfileID:spNone"));
  // Setting spNone only warns; the piano profile is unchanged.
  EXPECT_EQ(s.GetSoundProfile(spPiano), (tInstrumentSoundV6{0, 0, 100, 60, 0}));

  s.D.Midi.SetDefaultMidiProfile(true);
  EXPECT_EQ(s.GetSoundProfile(spMetronomeBeat), (tInstrumentSoundV6{9, 0, 125, 76, 128}));
  // The Boolean given to SetDefaultMidiProfile changes the defaults it writes: banjo gets
  // instrument 1 with true and 105 with false.
  EXPECT_EQ(s.GetSoundProfile(spBanjo).Instrument, 1);
  s.D.Midi.SetDefaultMidiProfile(false);
  EXPECT_EQ(s.GetSoundProfile(spBanjo).Instrument, 105);
}

class tUserSettingsFile : public tTempRootTest
{
protected:
  // Each test gets its own temporary root and settings folder, and the work area is fixed at
  // 1920x1080 so defaults match the first DefaultWindowRectangles case.
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    QDir().mkpath(QFileInfo(gPath.SettingFile()).path());
    fSavedProvider = tUserSettings::fWorkAreaProvider;
    fSavedDefault = tFileSettingsV6::Default();
    tUserSettings::fWorkAreaProvider = [] { return QRect(0, 0, 1920, 1080); };
  }
  void TearDown() override
  {
    // The provider and the shared default are restored before the temporary root is torn down.
    tUserSettings::fWorkAreaProvider = fSavedProvider;
    tFileSettingsV6::Default() = fSavedDefault;
    tTempRootTest::TearDown();
  }
  // A record of aUserID whose metronome speed tells it apart.
  static QByteArray Record(int aUserID, int16_t aSpeed)
  {
    tFileSettingsV6 d;
    d.SetUserID(aUserID);
    d.MetronomeSpeed = aSpeed;
    return d.ToBytes();
  }
  // Copies taken in SetUp so TearDown can put the process-wide state back.
  std::function<QRect()> fSavedProvider;
  tFileSettingsV6 fSavedDefault;
};

TEST_F(tUserSettingsFile, NewUserTakesUserOnesCopyAndIsAppended)
{
  ASSERT_TRUE(WriteFileBytes(gPath.SettingFile(), Record(1, 101) + Record(3, 103)));
  tUserSettings s;
  // User 7 has no record, so loading falls back to user 1's record, ID and metronome speed 101
  // included, and still returns true.
  EXPECT_TRUE(s.LoadFromFile(7));
  EXPECT_EQ(s.D.GetUserID(), 1);
  EXPECT_EQ(s.D.MetronomeSpeed, 101);
  EXPECT_TRUE(s.LoadFromFile(3));
  EXPECT_EQ(s.D.MetronomeSpeed, 103);
  s.LoadFromFile(7);
  // Saving as 7 appends a third record at 2*3993 with ID 7 and the copied speed 101.
  ASSERT_TRUE(s.SaveToFile(7));
  QByteArray file = ReadFileBytes(gPath.SettingFile());
  ASSERT_EQ(file.size(), 3 * 3993);
  EXPECT_EQ(tFileSettingsV6::StoredUserID(file.constData() + 2 * 3993), 7);
  EXPECT_EQ(LE(file, 2 * 3993 + 2203, 2), 101u);

  // Saved again in place; deleting frees the record, a new user is appended after it.
  s.D.MetronomeSpeed = 77;
  ASSERT_TRUE(s.SaveToFile(7));
  // A second save of user 7 rewrites its own record, so the size stays three records.
  EXPECT_EQ(ReadFileBytes(gPath.SettingFile()).size(), 3 * 3993);
  EXPECT_TRUE(s.DeleteSettings(3));
  // User 12 has no record, yet deleting it still returns true.
  EXPECT_TRUE(s.DeleteSettings(12));
  ASSERT_TRUE(s.SaveToFile(8));
  file = ReadFileBytes(gPath.SettingFile());
  ASSERT_EQ(file.size(), 4 * 3993);
  // The freed record at 3993 now carries user ID 0.
  EXPECT_EQ(tFileSettingsV6::StoredUserID(file.constData() + 3993), 0);
  EXPECT_EQ(LE(file, 3993 + 2203, 2), 103u);  // the freed record stays as it was
  EXPECT_EQ(tFileSettingsV6::StoredUserID(file.constData() + 3 * 3993), 8);
  tUserSettings t;
  // A new object reads user 7's rewritten record, speed 77.
  EXPECT_TRUE(t.LoadFromFile(7));
  EXPECT_EQ(t.D.MetronomeSpeed, 77);
  EXPECT_EQ(t.D.GetUserID(), 7);
}

TEST_F(tUserSettingsFile, EmptyFileGivesDefaultsFromTheScreen)
{
  tUserSettings s;
  // With no file, loading returns false, creates the file and fills defaults from the fixed
  // 1920x1080 work area.
  EXPECT_FALSE(s.LoadFromFile(1));
  EXPECT_TRUE(QFileInfo::exists(gPath.SettingFile()));
  EXPECT_EQ(s.D.WindowPositions[0].Right - s.D.WindowPositions[0].Left, 1200);
  EXPECT_EQ(s.D.WindowPositions[4].Bottom - s.D.WindowPositions[4].Top, 860);
  EXPECT_EQ(s.D.Wave.GetClapSound(1), "TapPiano.wav");
  ASSERT_TRUE(s.SaveToFile(1));
  // The first save writes exactly one record.
  EXPECT_EQ(ReadFileBytes(gPath.SettingFile()).size(), 3993);
}

TEST_F(tUserSettingsFile, ShortTailIsKeptAsideAndNewRecordsStayAligned)
{
  const QByteArray tail = Record(5, 555).left(1000);
  // One full record followed by 1000 bytes of a second.
  ASSERT_TRUE(WriteFileBytes(gPath.SettingFile(), Record(2, 102) + tail));
  tUserSettings s;
  EXPECT_TRUE(s.LoadFromFile(2));
  EXPECT_FALSE(s.LoadFromFile(1));  // the tail is no record
  s.D.MetronomeSpeed = 66;
  // User 9 is written at 3993, where the tail was, so the file is two whole records and later
  // records stay on 3993-byte boundaries.
  ASSERT_TRUE(s.SaveToFile(9));
  const QByteArray file = ReadFileBytes(gPath.SettingFile());
  ASSERT_EQ(file.size(), 2 * 3993);
  EXPECT_EQ(tFileSettingsV6::StoredUserID(file.constData() + 3993), 9);
  // The tail is kept byte for byte in a file named after the settings file plus ".damaged".
  EXPECT_EQ(ReadFileBytes(gPath.SettingFile() + ".damaged"), tail);
  tUserSettings t;
  ASSERT_TRUE(t.LoadFromFile(9));
  EXPECT_EQ(t.D.MetronomeSpeed, 66);
  EXPECT_EQ(t.D.GetUserID(), 9);
}

TEST_F(tUserSettingsFile, AFailedWriteIsReported)
{
  // Files of this process may not grow past 5000 bytes: appending a second record fails.
  ASSERT_TRUE(WriteFileBytes(gPath.SettingFile(), Record(1, 101)));
  tUserSettings s;
  ASSERT_TRUE(s.LoadFromFile(1));
  // The limit makes the append past 5000 bytes fail. SIGXFSZ is ignored so the write reports an
  // error and the process is not killed; limit and handler are restored before any expectation
  // runs.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 5000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const bool saved2 = s.SaveToFile(2);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(saved2);
  // The failed save leaves the file byte for byte as before.
  EXPECT_EQ(ReadFileBytes(gPath.SettingFile()), Record(1, 101));  // the file as it was
}

TEST_F(tUserSettingsFile, TodaysTrainingTime)
{
  tFileSettingsV6 d;
  const double today = std::floor(gClock().Now());
  // The stored value is a day number plus a fraction: today's day plus 0.25 gives 0.25 for today,
  // yesterday's value and 0 both give 0.
  const std::pair<double, double> cases[] = {{today + 0.25, 0.25}, {today - 1 + 0.25, 0}, {0, 0}};
  for (auto [stored, expected] : cases) {
    d.DateAndDurationSum = stored;
    ASSERT_TRUE(WriteFileBytes(gPath.SettingFile(), d.ToBytes()));
    // Set to -1 before each load so the check shows the load actually wrote it.
    gTodaysDurationSum = -1;
    tUserSettings s;
    ASSERT_TRUE(s.LoadFromFile(1));
    EXPECT_DOUBLE_EQ(gTodaysDurationSum, expected);
  }
}

}  // namespace
