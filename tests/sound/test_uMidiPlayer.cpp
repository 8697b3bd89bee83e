/*
 * Checks tMidiPlayer and its buffer player against fake MIDI ports, first on the callback word and
 * the per-step event list, then on whole tracks stepped by hand, then in real time. The
 * tPlayerTest fixture opens a tMidiDevices whose pitch role is on "Synth" and percussion role on
 * "Drums", and records every player callback. Tests fill tracks either directly with PutData or
 * through the player's Add methods, then read them back as text with Track and CountOf. RunAll
 * pops the timer's events one by one and moves the atomic clock to each due time, so playback runs
 * without waiting. The last test drives a recording output from the running timer thread and
 * checks note order and spacing in wall time.
 */
#include "sound/uMidiPlayer.h"

#include "kvAtomicClock.h"
#include "kvFakeMidiSystem.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "sound/uMidiDevices.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uNote_RealTime.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <set>

namespace {

using enum tNoteValue;
using enum tDataTypes;

// ---------------------------------------------------------------------------------------------
// The callback word and the per-step collection

TEST(tCallbackWordTest, WordsAreBitExactAndUnpackWithTheirTicks)
{
  // Id, bar, beats per bar and beat, with the 32-bit word they must pack to; the rows show the
  // layout: id in the low bits, beat from bit 8, beats per bar from bit 12, bar from bit 16 on.
  struct tCase
  {
    int32_t Id, Bar, Beats, Beat;
    uint32_t Word;
  };
  // Worked row: {14, 2, 3, 3} packs to 0x4330E, that is id 0x0E, beat 3 at bit 8, 3 beats at bit
  // 12 and bar 2 shifted to bit 17 (0x40000), with sign bit 16 clear.
  const tCase cases[] = {
      {3, 0, 4, 1, 0x4103},     // first beat of bar 0 in 4/4
      {14, 2, 3, 3, 0x4330E},   // third beat of bar 2 in 3/4
      {1, -2, 4, 4, 0x54401},   // a lead-in bar: sign bit 16, magnitude from bit 17
      {5, -1, 0, -2, 0x30085},  // the end word: marker, beat 0
      {0, -1, 0, -3, 0x30F80},  // playback aborted: marker, beat 15
      {7, 0, 0, 0, 0x7},        // an unmetered pulse carries only the id
  };
  for (const auto& c : cases) {
    // The packed value is compared as uint32_t; streaming the id names the failing row.
    EXPECT_EQ(uint32_t(tMidiPlayer::PackCallbackData(c.Id, c.Bar, c.Beats, c.Beat)), c.Word) << c.Id;
    int32_t id = 0, bar = 0, beats = 0, beat = 0, ticks = 0;
    // The tick count rides in the upper 32 bits (6720 here), so one 64-bit value unpacks to all
    // five fields and the low word must round-trip unchanged.
    tMidiPlayer::UnpackCallbackData((uint64_t(6720) << 32) | c.Word, id, bar, beats, beat, ticks);
    EXPECT_EQ(std::vector<int32_t>({id, bar, beats, beat, ticks}),
              std::vector<int32_t>({c.Id, c.Bar, c.Beats, c.Beat, 6720}));
  }
}

TEST(tMidiEventListTest, DuplicateNoteOnsKeepTheLouder)
{
  // Input events and the list RemoveDoubleTones must leave.
  struct tCase
  {
    std::vector<uint32_t> In, Out;
  };
  // Note-ons with the same status byte and key merge to the louder one, even when the louder comes
  // second; note-offs are never merged, and a different channel (0x91) or key (0x40) keeps both.
  const tCase cases[] = {
      {{0x643C90, 0x503C90, 0x003C80}, {0x643C90, 0x003C80}},
      {{0x503C90, 0x643C90, 0x003C80, 0x003C80}, {0x643C90, 0x003C80, 0x003C80}},  // note-offs stay
      {{0x643C90, 0x643C90}, {0x643C90}},
      {{0x643C90, 0x643C91, 0x644090}, {0x643C90, 0x643C91, 0x644090}},  // other channel or key
  };
  for (const auto& c : cases) {
    // A fresh list per row, filled straight through fItems so only RemoveDoubleTones acts on it.
    tMidiEventList list;
    list.fItems = c.In;
    list.RemoveDoubleTones();
    EXPECT_EQ(list.fItems, c.Out);
  }
}

// ---------------------------------------------------------------------------------------------
// The player on fake ports, stepped by hand

class tPlayerTest : public tTempRootTest
{
protected:
  // The clock the timer reads; RunAll and the tempo test set it forward to each due time instead
  // of waiting.
  tAtomicClock fClock{10000};
  tFakeMidiSystem fSystem;
  std::unique_ptr<tMidiDevices> fDevices;
  std::unique_ptr<tProfiles> fProfiles;
  // Owns the buffer player that fBuffer points into, so fBuffer is valid only until this is reset.
  std::unique_ptr<tMidiPlayer> fPlayer;
  tBufferPlayer* fBuffer = nullptr;
  // One callback as the player delivered it: the raw 64-bit word and its timestamp on the fClock
  // scale, so differences between timestamps are milliseconds of playback.
  struct tCallback
  {
    uint64_t Value;
    int32_t TimeStamp;
  };
  std::vector<tCallback> fCallbacks;
  tTimeSignature fTime;
  tSystem fStaves;

  void SetUp() override
  {
    tTempRootTest::SetUp();
    // Three fake outputs; only the third gets no role, which the tests use to exceed the per-step
    // output limit and to unplug a played output.
    fSystem.fOutputs = {{"Synth", true}, {"Drums", false}, {"Third", false}};
    // Both device paths point into the per-test temporary root.
    fDevices = std::make_unique<tMidiDevices>(fRoot->Path() + "/", fRoot->Path() + "/", QString(), nullptr);
    fDevices->Output()->SetUserChosenPitchDevice("Synth");
    fDevices->Output()->SetUserChosenPercussionDevice("Drums");
    fProfiles = std::make_unique<tProfiles>();
    // fBuffer and the callback below are taken from this player, so it must exist before they are
    // wired.
    fPlayer = std::make_unique<tMidiPlayer>(false);
    fBuffer = fPlayer->BufferPlayer();
    fBuffer->fOnPlayerCallback = [this](tSender, uint64_t aValue, int32_t aTimeStamp) {
      fCallbacks.push_back({aValue, aTimeStamp});
    };
    fTime.SetIndex(tTimeSignatureIndex::ts4_4);
    SetScreenScale(1.0);
    fStaves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    // Starts each test with an empty send log, whatever setup sent while the roles opened their
    // outputs.
    fSystem.ClearSent();
  }
  void TearDown() override
  {
    // Releases the player first, then profiles, then devices, the reverse of SetUp, before the
    // temporary root goes.
    fPlayer.reset();
    fProfiles.reset();
    fDevices.reset();
    tTempRootTest::TearDown();
  }
  // Looks the output up by name in the current list; after an output is unplugged and the list
  // rebuilt this returns nullptr.
  tMidiOut* Out(const char* aName) { return fDevices->Output()->DeviceByName(aName); }

  // Runs the timer's events at their due times; the clock follows.
  void RunAll()
  {
    // PeekNext only reports the next due time; RunNext then runs that event, so each pass handles
    // exactly one event.
    uint32_t due = 0;
    // The guard stops a timer that keeps rescheduling itself from looping the test forever.
    for (int guard = 0; guard < 10000 && fBuffer->TimerThread().PeekNext(due); ++guard) {
      // The clock only moves forward: an event already due runs at the current time, never
      // rewinding the clock.
      if (TickDiff(due, fClock.TickCount()) > 0)
        fClock.Set(due);
      fBuffer->TimerThread().RunNext();
    }
    // Lets work the timer handed to the event loop run before the test inspects results.
    for (int i = 0; i < 20; ++i)
      QCoreApplication::processEvents();
  }
  // A track as text: "M:643C90", "G:1680", "C:4103".
  std::vector<std::string> Track(int aIndex)
  {
    std::vector<std::string> items;
    // A track that was never created reads as empty rather than failing.
    if (!fBuffer->GetTrackExists(aIndex))
      return items;
    const tPlayBufferTrack* track = fBuffer->Track(aIndex);
    for (int i = 0; i < track->Count(); ++i) {
      const tPlayBufferEvent& e = track->Event(i);
      const char* kind = e.DataType == dtMidi    ? "M:"
                         : e.DataType == dtTimer ? "G:"
                         : e.DataType == dtCall  ? "C:"
                                                 : "E:";
      // Gaps print as decimal tick counts, MIDI words and callback words as upper-case hex of
      // their low 32 bits, so 0x643C90 reads "M:643C90".
      items.push_back(kind + (e.DataType == dtTimer ? std::to_string(e.Data)
                                                    : QString::number(uint32_t(e.Data), 16).toUpper().toStdString()));
    }
    return items;
  }
  int CountOf(int aTrack, tDataTypes aType)
  {
    int n = 0;
    if (!fBuffer->GetTrackExists(aTrack))
      return 0;
    for (int i = 0; i < fBuffer->Track(aTrack)->Count(); ++i)
      n += fBuffer->Track(aTrack)->Event(i).DataType == aType;
    return n;
  }
  // Builds a monophonic voice on the fixture's stave and time signature; a negative tone makes a
  // rest of that value instead of a pitched note.
  std::unique_ptr<tVoiceStaff> Voice(std::initializer_list<int> aTones, tNoteValue aValue = nvQuarter)
  {
    auto voice = std::make_unique<tVoiceStaff>(true, tVoiceRole::vrQuestion, QStringLiteral("v"));
    voice->SetSystem(&fStaves);
    voice->SetTimeSignature(&fTime);
    voice->BeginUpdate();
    for (int tone : aTones) {
      auto note = std::make_unique<tNote>();
      note->SetRhythmProperties(aValue, tNoteType::ntNormal, tone < 0);
      if (tone >= 0)
        note->SetTone(tone);
      // The voice takes ownership of each note, hence the release.
      voice->AddMonophonicNote(note.release());
    }
    voice->EndUpdate();
    return voice;
  }
};

// A zero-length gap and a MIDI word without an output are both refused with a warning; a track
// first written after SetTracksFilledTicks(3360) starts with a 3360 gap so it lines up with the
// filled tracks.
TEST_F(tPlayerTest, TracksRefuseEmptyGapsAndStartNewTracksAtTheFilledLength)
{
  tWarnCatcher warnings;
  fBuffer->PutData(Out("Synth"), 1, 0, dtTimer);
  fBuffer->PutData(nullptr, 1, 0x643C90, dtMidi);
  EXPECT_TRUE(Track(1).empty());
  EXPECT_TRUE(warnings.Contains("tBufferPlayer.PutData: DataType:Timer Data:0"));
  EXPECT_TRUE(warnings.Contains("tBufferPlayer.PutData: DataType:Midi aMidiOut not assigned"));
  fBuffer->SetTracksFilledTicks(3360);
  fBuffer->PutData(Out("Synth"), 4, 0x643C90, dtMidi);
  EXPECT_EQ(Track(4), (std::vector<std::string>{"G:3360", "M:643C90"}));
  EXPECT_EQ(fBuffer->Track(4)->PlayedTicks(), 3360);
  EXPECT_EQ(fBuffer->Track(4)->Event(1).Position, 3360);
  // Index 9 is past the existing tracks: the sum is 0 and a range warning is logged.
  EXPECT_EQ(fBuffer->GetTrackTickSum(9), 0);
  EXPECT_TRUE(warnings.Contains("tBufferPlayer.GetTrackIsEmpty: Index out of range"));
  fBuffer->ClearAll();
  // Clearing leaves two tracks standing rather than none.
  EXPECT_EQ(fBuffer->TrackCount(), 2);
}

TEST_F(tPlayerTest, AStepSendsOneBurstPerOutputAndReportsBeats)
{
  // Id 3, bar 0, 4/4, beat 1: the word 0x4103.
  const int32_t beat = tMidiPlayer::PackCallbackData(3, 0, 4, 1);
  // Track 0 holds a beat word, a gap, an unmetered pulse whose word is just id 3, and a gap;
  // tracks 1 and 2 hold the same note on Synth at velocities 0x50 and 0x64, a 3360 gap and its
  // note-off.
  auto fill = [&] {
    fBuffer->ClearAll();
    fBuffer->PutData(Out("Drums"), 0, beat, dtCall);
    fBuffer->PutData(nullptr, 0, 1680, dtTimer);
    fBuffer->PutData(Out("Drums"), 0, 3, dtCall);  // an unmetered pulse
    fBuffer->PutData(nullptr, 0, 1680, dtTimer);
    for (auto [track, velocity] : {std::pair{1, 0x50}, std::pair{2, 0x64}}) {
      fBuffer->PutData(Out("Synth"), track, velocity << 16 | 0x3C90, dtMidi);
      fBuffer->PutData(nullptr, track, 3360, dtTimer);
      fBuffer->PutData(Out("Synth"), track, 0x003C80, dtMidi);
    }
  };
  fill();
  fBuffer->fMetronomePulses = true;
  fBuffer->PlayStart();
  RunAll();
  EXPECT_FALSE(fBuffer->IsPlaying());
  // The two note-ons fall in one step on one output, so only the louder 0x643C90 goes out, while
  // both note-offs do.
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x643C90, 0x003C80, 0x003C80}));
  // With pulses on there are three words: the beat, the pulse carrying 1680 ticks in its upper
  // half, and the end word; 1680 ticks at the starting tempo of 90 is 60000 / 90 = 667 ms.
  ASSERT_EQ(fCallbacks.size(), 3u);
  EXPECT_EQ(fCallbacks[0].Value, uint64_t(uint32_t(beat)));
  EXPECT_EQ(fCallbacks[1].Value, (uint64_t(1680) << 32) | 3);
  EXPECT_EQ(fCallbacks[2].Value, uint64_t(uint32_t(tMidiPlayer::PackCallbackData(0, -1, 0, -2))));
  // 1680 ticks at the starting tempo of 90: 667 ms.
  EXPECT_EQ(fCallbacks[1].TimeStamp - fCallbacks[0].TimeStamp, 667);

  // Without pulses: neither the pulse nor the end word; with a delay every word comes later.
  fCallbacks.clear();
  fill();
  // Pulses off drops both the pulse word and the end word; the 120 delay shifts each remaining
  // word later on the clock.
  fBuffer->fMetronomePulses = false;
  fBuffer->SetCallbackDelay(120);
  const int32_t start = int32_t(fClock.TickCount());
  fBuffer->PlayStart();
  // The beat word sits at tick 0 yet has not arrived, since the delay holds it back.
  EXPECT_TRUE(fCallbacks.empty());
  RunAll();
  ASSERT_EQ(fCallbacks.size(), 1u);
  EXPECT_EQ(fCallbacks[0].TimeStamp - start, 120);
}

// A step may carry messages for two outputs; the third output's word is dropped with a warning
// while the first two each still get theirs.
TEST_F(tPlayerTest, MessagesForAThirdOutputInOneStepAreDropped)
{
  tWarnCatcher warnings;
  for (const char* name : {"Synth", "Drums", "Third"})
    fBuffer->PutData(Out(name), 1, 0x643C90, dtMidi);
  fBuffer->PlayStart();
  RunAll();
  EXPECT_TRUE(fSystem.SentTo("Third").empty());
  EXPECT_EQ(fSystem.SentTo("Drums").size(), 1u);
  EXPECT_TRUE(warnings.Contains("tMidiDeviceEvents.AddEvent: length of fDeviceEventList must be increased"));
}

// Removing "Third" from the fake system and rebuilding the devices frees that output; the player
// must stop and empty the track that pointed at it.
TEST_F(tPlayerTest, UnpluggingAnOutputThatIsPlayedToStopsThePlayback)
{
  fBuffer->PutData(Out("Third"), 1, 0x643C90, dtMidi);
  fBuffer->PutData(nullptr, 1, 3360, dtTimer);
  fBuffer->PutData(Out("Third"), 1, 0x003C80, dtMidi);
  fBuffer->PlayStart();
  ASSERT_TRUE(fBuffer->IsPlaying());
  fSystem.fOutputs.pop_back();
  fDevices->DoDevicesChanged(nullptr);
  EXPECT_EQ(fDevices->Output()->DeviceByName("Third"), nullptr);
  EXPECT_FALSE(fBuffer->IsPlaying());
  EXPECT_TRUE(Track(1).empty());
  // Running the timer afterwards must not touch the freed output.
  RunAll();  // nothing left that refers to the freed output
}

// At tempo 60 a 1680-tick quarter lasts 1000 ms, so tick 6720 falls at 4000 ms; from there tempo
// 120 halves each step to 500 ms, giving 4500, 5000 and on, while the 4000 ms already played is
// not recomputed.
TEST_F(tPlayerTest, ATempoChangeAppliesFromItsTickWithoutAJump)
{
  fBuffer->SetTempoAt(60, 0);
  for (int i = 0; i < 8; ++i) {
    fBuffer->PutData(Out("Synth"), 1, 0x643C90 + (i << 8), dtMidi);
    fBuffer->PutData(nullptr, 1, 1680, dtTimer);
  }
  const uint32_t start = fClock.TickCount();
  fBuffer->PlayStart();
  fBuffer->SetTempoAt(120, 6720);
  std::vector<int32_t> steps;
  uint32_t due = 0;
  // Steps until the timer has nothing left, setting the clock exactly to each due time and
  // recording it relative to the start.
  while (fBuffer->TimerThread().PeekNext(due)) {
    steps.push_back(TickDiff(due, start));
    fClock.Set(due);
    fBuffer->TimerThread().RunNext();
  }
  EXPECT_EQ(steps, (std::vector<int32_t>{1000, 2000, 3000, 4000, 4500, 5000, 5500, 6000}));
  // Once past tick 6720 the reported tempo is the new one.
  EXPECT_EQ(fBuffer->Tempo(), 120);
}

TEST_F(tPlayerTest, ArticulationDecidesTheGapBeforeTheNextNote)
{
  struct tCase
  {
    tNoteArticulationFileV6 Articulation;
    int32_t Tempo;
    std::vector<std::string> Track;
  };
  using enum tNoteArticulationFileV6;
  // Each quarter of 1680 ticks splits into a sounding part and a trailing gap: staccato at 120
  // gives 1470 + 210, melodic at 200 gives 1540 + 140, legato plays the full 1680 with no gap,
  // staccato at 400 gives 840 + 840; the velocity 0x6B is 95 + 12 = 107.
  const tCase cases[] = {
      {naStaccato, 120, {"M:6B3C90", "G:1470", "M:6B3C80", "G:210"}},
      {naMelodic, 200, {"M:6B3C90", "G:1540", "M:6B3C80", "G:140"}},
      {naLegato, 60, {"M:6B3C90", "G:1680", "M:6B3C80"}},
      {naStaccato, 400, {"M:6B3C90", "G:840", "M:6B3C80", "G:840"}},
  };
  auto voice = Voice({60});  // the bar's first note carries an accent: attack 95 + 12
  for (const auto& c : cases) {
    // Empties the tracks so each case reads only its own events.
    fPlayer->ClearAll(false, true);
    fPlayer->SetTempo(c.Tempo, nvQuarter);
    tPlayType playType(tPlayMethodFileV6::pcAscending, tPlayCombinationFileV6::poForw, tPlayCombinationFileV6::poForw,
                       false, c.Articulation);
    // Track 1, whole voice: start note index 0 and end -1.
    fPlayer->AddVoice(voice.get(), &playType, 1, nullptr, 0, -1);
    EXPECT_EQ(Track(1), c.Track) << int(c.Articulation) << " " << c.Tempo;
  }
}

TEST_F(tPlayerTest, TiesMergeChordsSoundTogetherAndOrdersPauseBetweenPasses)
{
  using enum tNoteArticulationFileV6;
  using enum tPlayMethodFileV6;
  using enum tPlayCombinationFileV6;
  // Three tied quarters at tempo 200 are 5040 ticks; they must come out as one note-on, one
  // note-off, and 4830 + 210 = 5040 ticks of note and gap.
  fPlayer->SetTempo(200, nvQuarter);
  // Three tied quarters in a melodic line: one note of 5040 ticks less the pause (5040 div 12).
  auto tied = Voice({62, 62, 62});
  tNoteLinkList::CreateNoteLinkPairs(tied->Items(0), tied->Items(1), tNoteLinkType::tstTie,
                                     tNotationPlacement::npAbove);
  tNoteLinkList::CreateNoteLinkPairs(tied->Items(1), tied->Items(2), tNoteLinkType::tstTie,
                                     tNotationPlacement::npAbove);
  tPlayType melodic(pcHarmonic, poForw, poForw, false, naMelodic);
  fPlayer->AddVoice(tied.get(), &melodic, 1, nullptr, 0, -1);
  EXPECT_EQ(Track(1), (std::vector<std::string>{"M:6B3E90", "G:4830", "M:6B3E80", "G:210"}));

  // A block chord of three notes and a single note, harmonic: the chord's notes start together
  // and stop together after the closing note's length.
  fPlayer->ClearAll(false, true);
  // Items 0 to 2 form the block chord, closed by item 2; item 3 (72) is a single note, so the
  // track is 3 note-ons, one gap, 3 note-offs, then 72's on, gap and off: 10 events.
  auto chord = Voice({60, 64, 67, 72});
  chord->Items(2)->SetLastInBlockChord(true);
  tPlayType harmonic(pcHarmonic, poForw, poForw, false, naLegato);
  fPlayer->AddVoice(chord.get(), &harmonic, 1, nullptr, 0, -1);
  const auto track = Track(1);
  ASSERT_EQ(track.size(), 10u);
  EXPECT_EQ(track[3], "G:1680");
  for (int i : {0, 1, 2})
    EXPECT_EQ(track[size_t(i)].substr(track[size_t(i)].size() - 2), "90");
  for (int i : {4, 5, 6})
    EXPECT_EQ(track[size_t(i)].substr(track[size_t(i)].size() - 2), "80");

  // Ascending, forward then backward: the forward pass, a whole-note pause, the way back.
  fPlayer->ClearAll(false, true);
  auto line = Voice({60, 62, 64});
  // Forward then backward: 60, 62, 64, then 64, 62, 60.
  tPlayType both(pcAscending, poForwBackw, poForw, false, naLegato);
  fPlayer->AddVoice(line.get(), &both, 1, nullptr, 0, -1);
  std::vector<int> tones;
  std::vector<int32_t> gaps;
  for (int i = 0; i < fBuffer->Track(1)->Count(); ++i) {
    const tPlayBufferEvent& e = fBuffer->Track(1)->Event(i);
    // Keeps only note-ons: the low nibble (channel) is masked off and the key is the second byte.
    if (e.DataType == dtMidi && (e.Data & 0xF0) == 0x90)
      tones.push_back((e.Data >> 8) & 0x7F);
    if (e.DataType == dtTimer)
      gaps.push_back(e.Data);
  }
  EXPECT_EQ(tones, (std::vector<int>{60, 62, 64, 64, 62, 60}));
  // The pause between passes is 6720 ticks, one whole 4/4 bar, between two runs of three quarters.
  EXPECT_EQ(gaps, (std::vector<int32_t>{1680, 1680, 1680, 6720, 1680, 1680, 1680}));
}

TEST_F(tPlayerTest, MetronomeBarsAndPulses)
{
  // The metronome fills whole bars: 5000 ticks fits in one 6720 bar (4 beats), 7000 needs two (8
  // beats).
  fPlayer->AddMetro(5000, &fTime);
  EXPECT_EQ(CountOf(0, dtCall), 4);
  fPlayer->ClearAll(false, true);
  fPlayer->AddMetro(7000, &fTime);
  EXPECT_EQ(CountOf(0, dtCall), 8);
  fPlayer->ClearAll(false, true);
  // Unmetered pulses of 1680 each until 3500 is covered: three pulses, 5040 ticks, with word 0.
  fPlayer->AddUnmeteredMetro(3500);
  EXPECT_EQ(Track(0), (std::vector<std::string>{"C:0", "G:1680", "C:0", "G:1680", "C:0", "G:1680"}));

  // 3/4 clicking on the first beat only, with its own sound; every beat still reports.
  fPlayer->ClearAll(false, true);
  tTimeSignature waltz;
  waltz.SetIndex(tTimeSignatureIndex::ts3_4);
  fPlayer->SetMetronome(true);
  fPlayer->SetMetronomeClickType(tMetronomeClickTypeFileV6::mcFirstBeat);
  fPlayer->AddMetro(1, &waltz);
  // In 3/4 only beat 1 clicks (a channel 9 note-on and its note-off), yet beats 1, 2 and 3 each
  // get their word 0x3100, 0x3200, 0x3300.
  EXPECT_EQ(Track(0), (std::vector<std::string>{"C:3100", "M:7D3899", "G:1680", "M:7D3889", "C:3200", "G:1680",
                                                "C:3300", "G:1680"}));
}

TEST_F(tPlayerTest, TempoInOtherBeatValues)
{
  // Tempo 120 in eighths is 60 in quarters; GetTempo(true) gives it back in the beat value it was
  // set in.
  fPlayer->SetTempo(120, nvEighth);
  EXPECT_EQ(fPlayer->GetTempo(false), 60);
  EXPECT_EQ(fPlayer->GetTempo(true), 120);
  // At 120 quarters a minute a quarter lasts 500 ms, so 250 ms is half of 1680: 840 ticks.
  EXPECT_EQ(MsToTicks(250, 120), 840);
}

TEST_F(tPlayerTest, VoiceListsSkipMutedVoicesAndPadLeftoverTracks)
{
  tVoiceListStaff list(true, 0);
  list.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  auto first = Voice({60, 62});
  auto muted = Voice({64});
  auto third = Voice({67, 69, 71});
  muted->SetMute(true);
  // A stale note left on track 3 before the list is added.
  fBuffer->PutData(Out("Synth"), 3, 0x643C90, dtMidi);  // a track left from before
  list.Add(first.release());
  list.Add(muted.release());
  list.Add(third.release());
  // The muted voice takes no track: the first voice lands on track 1 (2 notes, 4 MIDI events) and
  // the third on track 2 (3 notes, 6 events).
  fPlayer->AddVoiceList(&list, 0, -1);
  EXPECT_EQ(CountOf(1, dtMidi), 4);
  EXPECT_EQ(CountOf(2, dtMidi), 6);
  // The longest voice is 5040 ticks, yet the leftover track and the metronome both end at 6720, a
  // whole bar with 4 beat words.
  EXPECT_EQ(fBuffer->GetTrackTickSum(3), 6720);
  EXPECT_EQ(fBuffer->GetTrackTickSum(0), 6720);
  EXPECT_EQ(CountOf(0, dtCall), 4);
}

TEST_F(tPlayerTest, BarRangesAndNoteRanges)
{
  tVoiceListStaff list(true, 0);
  list.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  list.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  list.Add(Voice({60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75}).release());
  // Sixteen quarters are four 4/4 bars; bars 2 and 3 hold notes 8 to 15, keys 68 to 75, with 8
  // beat words.
  fPlayer->AddVoiceList(&list, 2, 3);  // bars 2 and 3: the notes 68 .. 75
  std::vector<int> tones;
  for (int i = 0; i < fBuffer->Track(1)->Count(); ++i)
    if (fBuffer->Track(1)->Event(i).DataType == dtMidi && (fBuffer->Track(1)->Event(i).Data & 0xF0) == 0x90)
      tones.push_back((fBuffer->Track(1)->Event(i).Data >> 8) & 0x7F);
  EXPECT_EQ(tones, (std::vector<int>{68, 69, 70, 71, 72, 73, 74, 75}));
  EXPECT_EQ(CountOf(0, dtCall), 8);

  tWarnCatcher warnings;
  fPlayer->ClearAll(false, true);
  auto voice = Voice({60, 62, 64, 65, 67});
  // Start index 2 after end index 1 warns and adds nothing.
  fPlayer->AddVoice(voice.get(), nullptr, 1, nullptr, 2, 1);
  EXPECT_TRUE(Track(1).empty());
  EXPECT_TRUE(warnings.Contains("tMidiPlayer.AddVoice: StartNoteIndex:2 EndNoteIndex:1 out of range 0,5"));
  // A start of -1 also warns but still plays notes 0 to 3: 4 note-ons and 4 note-offs.
  fPlayer->AddVoice(voice.get(), nullptr, 1, nullptr, -1, 3);
  EXPECT_EQ(CountOf(1, dtMidi), 8);  // notes 0 .. 3
  EXPECT_TRUE(warnings.Contains("tMidiPlayer.AddVoice: StartNoteIndex:-1 EndNoteIndex:3 out of range 0,5"));
}

TEST_F(tPlayerTest, EventListLeadInEndsAtZeroWithNegativeBars)
{
  fPlayer->SetUseEventList(true);
  fPlayer->SetMetronome(true);
  fPlayer->SetMetronomeClickType(tMetronomeClickTypeFileV6::mcAll);
  // Two lead-in bars in event list mode: 2 × 6720 = 13440 ticks placed before position 0, hence
  // bars -2 and -1.
  const tLeadInBeatMap map = fPlayer->AddLeadIn(&fTime, 2, nullptr, 0);
  tMidiPlayerEventList& list = fPlayer->EventList();
  EXPECT_EQ(list.LeadInLength(), 13440);
  EXPECT_EQ(map.CountIn, 0);
  int32_t lowest = 0, highest = -99999;
  std::vector<int32_t> bars;
  for (int i = 0; i < list.Count(); ++i) {
    lowest = std::min(lowest, list.Items(i).Pos);
    highest = std::max(highest, list.Items(i).Pos);
    if (list.Items(i).EventType == tEventListEventType::eetCallback) {
      int32_t id = 0, bar = 0, beats = 0, beat = 0, ticks = 0;
      tMidiPlayer::UnpackCallbackData(list.Items(i).Event, id, bar, beats, beat, ticks);
      bars.push_back(bar);
    }
  }
  EXPECT_EQ(lowest, -13440);
  EXPECT_EQ(highest, 0);
  EXPECT_EQ(bars, (std::vector<int32_t>{-2, -2, -2, -2, -1, -1, -1, -1}));

  // Converted from the default start, track 0 begins at -13440 with a click at once; from a
  // cursor at 3360 the beats before it are left out.
  list.SetPlayedLength(6720);
  fBuffer->ClearAll();
  // From the default start track 0 begins at -13440 with the bar -2 beat word 0x54100 (sign bit 16
  // and magnitude 2 at bit 17), and runs 13440 + 6720 ticks to the end of the played length.
  list.ToBufferPlayer(*fBuffer, -1, Out("Synth"), Out("Drums"));
  EXPECT_EQ(Track(0).front(), "C:54100");
  EXPECT_EQ(fBuffer->GetTrackTickSum(0), 13440 + 6720);
  fBuffer->ClearAll();
  // From a cursor at 3360 all lead-in beats are left out; only one gap of 6720 - 3360 remains.
  list.ToBufferPlayer(*fBuffer, 3360, Out("Synth"), Out("Drums"));
  EXPECT_EQ(fBuffer->Track(0)->Count(), 1);  // only the closing gap
  EXPECT_EQ(fBuffer->GetTrackTickSum(0), 6720 - 3360);
  EXPECT_EQ(list.GetTrackDuration(0), -1);
}

TEST_F(tPlayerTest, SortingByTrackKeepsTheOrderOfEqualPositions)
{
  tMidiPlayerEventList list;
  // The second argument is the track: the single track 2 event sorts after all track 1 events.
  list.CreateAddEvent(1, 2, 100, tEventListEventType::eetEvent, 0x80);
  list.CreateAddEvent(1, 1, 100, tEventListEventType::eetEvent, 0x3C80);
  list.CreateAddEvent(1, 1, 100, tEventListEventType::eetEvent, 0x3C90);
  list.CreateAddEvent(1, 1, 50, tEventListEventType::eetEvent, 0x90);
  list.SortByTrackIndex();
  std::vector<uint32_t> events;
  for (int i = 0; i < list.Count(); ++i)
    events.push_back(list.Items(i).Event);
  // Within track 1, position 50 sorts first, and the two events at 100 keep the order they were
  // added in.
  EXPECT_EQ(events, (std::vector<uint32_t>{0x90, 0x3C80, 0x3C90, 0x80}));
}

TEST_F(tPlayerTest, AFirstToneReminderWithOneCountInBar)
{
  fPlayer->SetMetronome(true);
  fPlayer->SetMetronomeClickType(tMetronomeClickTypeFileV6::mcAll);
  // Tone 64 as a first-tone reminder with one count-in bar; the map gives each part's start in
  // 1680-tick beats, -1 where the part is absent, so CountIn 4 is one bar in.
  const tLeadInBeatMap map = fPlayer->AddLeadIn(&fTime, 1, nullptr, 64);
  EXPECT_EQ(std::vector<int32_t>({map.PlayTonicTones, map.ShowTonicTones, map.FirstToneReminder, map.CountIn}),
            std::vector<int32_t>({-1, -1, 0, 4}));
  // The reminder lasts one bar; the count-in clicks in the bar after it.
  EXPECT_EQ(Track(1), (std::vector<std::string>{"M:5F4090", "G:6720", "M:5F4080", "G:6720"}));
  EXPECT_EQ(fBuffer->GetTrackTickSum(0), 13440);
  // Only the count-in bar clicks: 4 clicks, on and off, is 8 MIDI events.
  EXPECT_EQ(CountOf(0, dtMidi), 8);  // the silent bar under the reminder has no clicks
  EXPECT_EQ(fBuffer->TracksFilledTicks(), 13440);
  EXPECT_EQ(Track(0).front(), "C:54100");  // bar -2 under the reminder
}

TEST_F(tPlayerTest, RootTonesAndTwoCountInBarsPrecedeTheQuestion)
{
  // Root 60 with root tones as the tonic type, so the lead-in sounds C4 and C5 before two count-in
  // bars.
  tKey key(0);
  key.SetScaleRootMidiTone(60);
  key.SetTonicType(tTonicType::tncRootTones);
  fPlayer->SetPlayTonicTones(true);
  fPlayer->SetMetronome(true);
  fPlayer->SetMetronomeClickType(tMetronomeClickTypeFileV6::mcAll);
  const tLeadInBeatMap map = fPlayer->AddLeadIn(&fTime, 2, &key, 0);
  const int32_t lead = fBuffer->GetTrackTickSum(0);
  ASSERT_GT(lead, 0);
  // Whatever the tonic tones take, the lead-in is whole bars, and every track is filled to the
  // same length.
  EXPECT_EQ(lead % 6720, 0);
  EXPECT_EQ(fBuffer->GetTrackTickSum(1), lead);  // the question starts after it on every track
  EXPECT_EQ(fBuffer->TracksFilledTicks(), lead);
  EXPECT_EQ(map.PlayTonicTones, 0);
  EXPECT_GT(map.ShowTonicTones, 0);
  EXPECT_EQ(map.FirstToneReminder, -1);
  // The count-in starts two bars (2 × 6720 ticks) before the lead-in ends, given in 1680-tick
  // beats.
  EXPECT_EQ(map.CountIn, (lead - 2 * 6720) / 1680);
  // The two root tones sound first: C4 and C5.
  const auto track = Track(1);
  ASSERT_GE(track.size(), 2u);
  // The velocity byte is cut out, so only type, key 0x3C and channel 0 are compared.
  EXPECT_EQ(track[0].substr(0, 2) + track[0].substr(4), "M:3C90");
  // The last two bars click: four clicks a bar, bars -2 and -1.
  int clicks = 0;
  for (int i = 0; i < fBuffer->Track(0)->Count(); ++i)
    clicks += fBuffer->Track(0)->Event(i).DataType == dtMidi && (fBuffer->Track(0)->Event(i).Data & 0xF0) == 0x90;
  EXPECT_EQ(clicks, 8);
  auto voice = Voice({64});
  fPlayer->AddSingleVoice(voice.get(), nullptr, nullptr, 0, -1);
  // The added quarter's first event, four from the end, sits exactly at the end of the lead-in.
  EXPECT_EQ(fBuffer->Track(1)->Event(fBuffer->Track(1)->Count() - 4).Position, lead);
}

TEST_F(tPlayerTest, EarlyClapsBorrowFromTrackOneOrDelayTheMetronome)
{
  tVoiceItemClapList claps;
  auto voice = Voice({60, 60, 60, 60});
  claps.SetRelatedVoice(voice.get());
  // 100 ticks early while track 1 ends with a long enough gap: that gap gives way.
  fBuffer->PutData(nullptr, 1, 3360, dtTimer);
  auto early = std::make_unique<tClap>(-60, -100, 0, int8_t(0), tAnswerInputMethod::aipNotSet);
  early->SetEndOffset(200, 120);  // ends 560 ticks after the beat
  claps.ListOfClaps().Add(std::move(early));
  tWarnCatcher warnings;
  fPlayer->AddClapList(&claps);
  // The clap lands 100 ticks before the beat, so the first gap shrinks to 3260 and the clap
  // follows it.
  EXPECT_EQ(Track(1).front(), "G:3260");
  // The middle characters (velocity and key) are cut out, leaving the status byte 0x99: a note-on
  // on channel 9.
  EXPECT_EQ(Track(1)[1].substr(0, 2) + Track(1)[1].substr(6), "M:99");  // the clap: channel 9
  // Without a gap to shorten, the metronome waits instead.
  fPlayer->ClearAll(false, true);
  fPlayer->AddClapList(&claps);
  // With no gap on track 1 to shorten, track 0 starts with a 100-tick wait instead.
  EXPECT_EQ(Track(0).front(), "G:100");
}

TEST_F(tPlayerTest, TheCursorOnlyMovesWhileNothingPlays)
{
  fPlayer->SetUseEventList(true);
  fPlayer->SetPlayCursorEnabled(true);
  tPlayCursorInfo cursor;
  cursor.AbsolutePosition = 3360;
  cursor.UpdateType = tPlayCursorEventType::petClick;
  // While stopped and with the cursor enabled, a click sets the cursor position.
  fPlayer->SetPlayCursor(cursor);
  EXPECT_EQ(fPlayer->GetPlayCursorAbsolutePosition(), 3360);
  EXPECT_FALSE(fPlayer->IsPlaying());
  tPlayLeadInInfo leadIn;
  leadIn.FirstTone = leadIn.CountIn = true;
  // A lead-in with first tone and count-in but no tonic tones starts no playback.
  fPlayer->SetPlayLeadIn(leadIn);  // without tonic tones: nothing
  EXPECT_FALSE(fPlayer->IsPlaying());
  cursor.UpdateType = tPlayCursorEventType::petReset;
  // A reset clears the cursor to -1.
  fPlayer->SetPlayCursor(cursor);
  EXPECT_EQ(fPlayer->GetPlayCursorAbsolutePosition(), -1);
  fPlayer->SetPlayCursorEnabled(false);
  cursor.UpdateType = tPlayCursorEventType::petClick;
  // With the cursor disabled, a click leaves the position at -1.
  fPlayer->SetPlayCursor(cursor);
  EXPECT_EQ(fPlayer->GetPlayCursorAbsolutePosition(), -1);
}

TEST_F(tPlayerTest, TheTestProgressionPlaysThreeChordsTogether)
{
  // The global tone library is set only for this call and reset right after, so no other test sees
  // it.
  gToneLibrary = std::make_unique<tToneLibrary>();  // the chord qualities' tones
  tWarnCatcher warnings;
  fPlayer->PlayTestChordProgression();
  gToneLibrary.reset();
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join("\n").toStdString();
  // Pitch classes of the note-ons, grouped into one chord per stretch between gaps.
  std::vector<std::set<int>> chords(1);
  for (int i = 0; i < fBuffer->Track(1)->Count(); ++i) {
    const tPlayBufferEvent& e = fBuffer->Track(1)->Event(i);
    if (e.DataType == dtMidi && (e.Data & 0xF0) == 0x90)
      chords.back().insert(((e.Data >> 8) & 0x7F) % 12);
    else if (e.DataType == dtTimer && !chords.back().empty())
      chords.emplace_back();
  }
  if (chords.back().empty())
    chords.pop_back();
  ASSERT_EQ(chords.size(), 3u);
  // Pitch-class sets of the three expected chords; each played chord must be a subset of its set.
  const std::set<int> halfDiminished{2, 5, 8, 0}, dominantFlatNine{7, 11, 2, 5, 8}, majorSeventh{0, 4, 7, 11};
  EXPECT_TRUE(std::includes(halfDiminished.begin(), halfDiminished.end(), chords[0].begin(), chords[0].end()));
  EXPECT_TRUE(std::includes(dominantFlatNine.begin(), dominantFlatNine.end(), chords[1].begin(), chords[1].end()));
  EXPECT_TRUE(std::includes(majorSeventh.begin(), majorSeventh.end(), chords[2].begin(), chords[2].end()));
  EXPECT_GE(chords[0].size(), 3u);
  // The progression is still playing when the test ends; CallingExerciseID reports no exercise.
  EXPECT_TRUE(fPlayer->IsPlaying());
  EXPECT_EQ(fPlayer->CallingExerciseID(), tExerciseID::excNone);
}

TEST_F(tPlayerTest, AClickMovesAPlayingScoreToTheCursor)
{
  tVoiceListStaff list(true, 0);
  list.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  list.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  auto melody = Voice({60, 62, 64, 65, 67, 69, 71, 72});
  list.Add(melody.release());
  fPlayer->SetUseEventList(true);
  fPlayer->SetPlayCursorEnabled(true);
  fPlayer->AddVoiceList(&list, 0, -1);
  // Playback starts at once: the first note goes out before any timer event runs.
  fPlayer->PlayBuffer(false);
  ASSERT_TRUE(fPlayer->IsPlaying());
  EXPECT_EQ(fSystem.SentTo("Synth").size(), 1u);  // the first note sounds at once
  fSystem.ClearSent();
  tPlayCursorInfo cursor;
  // 5040 ticks is three quarters in, the fourth note, key 65.
  cursor.AbsolutePosition = 5040;  // the fourth quarter
  cursor.UpdateType = tPlayCursorEventType::petClick;
  fPlayer->SetPlayCursor(cursor);
  ASSERT_TRUE(fPlayer->IsPlaying());
  // Notes off for what was sounding, then playback restarts with the note at the cursor.
  const auto sent = fSystem.SentTo("Synth");
  ASSERT_FALSE(sent.empty());
  // After the note-offs for what sounded, the last word sent is the note-on for key 65 at the
  // cursor.
  EXPECT_EQ((sent.back() >> 8) & 0x7F, 65u);
  EXPECT_EQ(sent.back() & 0xF0, 0x90u);
  RunAll();
  EXPECT_FALSE(fPlayer->IsPlaying());
  int ons = 0;
  for (uint32_t word : fSystem.SentTo("Synth"))
    ons += (word & 0xF0) == 0x90;
  // From the cursor on only 65, 67, 69, 71 and 72 sound: 5 note-ons.
  EXPECT_EQ(ons, 5);  // 65 .. 72
}

TEST_F(tPlayerTest, ATonePlayedOverACursorDrivenScoreStopsAfterItsLength)
{
  tVoiceListStaff list(true, 0);
  list.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  list.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  list.Add(Voice({60, 62}).release());
  fPlayer->SetUseEventList(true);
  fPlayer->SetPlayCursorEnabled(true);
  fPlayer->AddVoiceList(&list, 0, -1);
  fPlayer->PlayBuffer(false);
  fSystem.ClearSent();
  tNote note(72, 0, 0, tNoteEvaluation::neNotEvaluated);
  // A 32nd is 1680 / 8 = 210 ticks; at tempo 90 that is 667 / 8, about 83 ms.
  note.SetRhythmProperties(nv32nd, tNoteType::ntNormal, false);  // 210 ticks: 83 ms at 90
  fPlayer->PlaySingleTone(&note);
  EXPECT_TRUE(fPlayer->IsPlaying());  // the score goes on
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x5F4890}));
  QElapsedTimer timer;
  timer.start();
  // This note-off does not come from the hand-stepped timer, so the loop spins the event loop for
  // up to 3000 ms of real time waiting for it.
  while (fSystem.SentTo("Synth").size() < 2 && timer.elapsed() < 3000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x5F4890, 0x5F4880}));
}

TEST_F(tPlayerTest, SingleTonesPlayAtOnceAndRestsNotAtAll)
{
  tNote rest;
  rest.SetRhythmProperties(nvQuarter, tNoteType::ntNormal, true);
  // A rest sends nothing.
  fPlayer->PlaySingleTone(&rest);
  EXPECT_TRUE(fSystem.Sent().empty());
  tNote note(67, 0, 0, tNoteEvaluation::neNotEvaluated);
  note.SetRhythmProperties(nvHalf, tNoteType::ntNormal, false);
  fPlayer->PlaySingleTone(&note);
  // The note-on goes out at once; its note-off only after RunAll.
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x5F4390}));
  RunAll();
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x5F4390, 0x5F4380}));
  fSystem.ClearSent();
  // A program change on channel 9 first (0x00C9), then key 37 on channel 9 at velocity 0x6E.
  fPlayer->PlayTestTone(fProfiles->Metronome(), -1, nvQuarter);  // the profile's own tone
  // Its program first, then its own key (37) with its channel and attack.
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x00C9, 0x6E2599}));
}

TEST_F(tPlayerTest, DirectNotesGoOutAtOnceAndTheNoteOffHasVelocityZero)
{
  tNote note(64, 0, 0, tNoteEvaluation::neNotEvaluated);
  note.SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
  fPlayer->NoteOn(&note);
  fPlayer->NoteOff(&note);
  // The note-on carries the profile's attack, the note-off is the output's own (velocity 0).
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x5F4090, 0x004080}));
  fSystem.ClearSent();
  // Without a note the profile's own tone and channel.
  fPlayer->NoteOn(nullptr, fProfiles->Metronome());
  fPlayer->NoteOff(nullptr, fProfiles->Metronome());
  // With no note the profile's own key 0x25 (37) and channel 9 are used for both words.
  EXPECT_EQ(fSystem.SentTo("Synth"), (std::vector<uint32_t>{0x6E2599, 0x002589}));
}

// ---------------------------------------------------------------------------------------------
// Real time: a recording output on the running timer thread

class tRecordingOut : public tMidiOut
{
public:
  // An output that always reports opened, opens without effort, lists no banks, and records each
  // message with the time it was sent.
  tRecordingOut() : tMidiOut(1, 0, QStringLiteral("Recorder"), tMidiOutType::mtDeviceOutport) {}
  using tMidiOut::SendMidiEvent;
  bool GetOpened() const override { return true; }
  bool Open() override { return true; }
  void ListBanks(tStringObjectList*) override {}
  // Runs on the timer thread while the test thread reads, hence the lock; the word is packed
  // status, data1 << 8, data2 << 16, like the fake system's words.
  void SendMidiEvent(uint8_t aStatus, uint8_t aData1, uint8_t aData2) override
  {
    std::lock_guard lock(fLock);
    fSent.push_back(
        {uint32_t(aStatus) | uint32_t(aData1) << 8 | uint32_t(aData2) << 16, std::chrono::steady_clock::now()});
  }
  struct tSent
  {
    uint32_t Word;
    std::chrono::steady_clock::time_point At;
  };
  // Returns a copy taken under the lock, so the caller can read it freely while sending goes on.
  std::vector<tSent> Sent()
  {
    std::lock_guard lock(fLock);
    return fSent;
  }

private:
  std::mutex fLock;
  std::vector<tSent> fSent;
};

TEST(tMidiPlayerRealTimeTest, AVoicePlaysInOrderAtItsTempo)
{
  tTempRoot root;
  tFakeMidiSystem system;
  tMidiDevices devices(root.Path() + "/", root.Path() + "/", QString(), nullptr);
  // The list takes ownership and hands back a plain pointer, cast back to reach Sent.
  auto* recorder = static_cast<tRecordingOut*>(devices.Output()->Add(std::make_unique<tRecordingOut>()));
  // The recorder takes both roles, so every note the player sends reaches it.
  devices.Output()->SetPitchDevice(recorder);
  devices.Output()->SetPercussionDevice(recorder);
  tProfiles profiles;
  tMidiPlayer player;
  std::vector<int32_t> beats;
  bool ended = false;
  player.BufferPlayer()->fOnPlayerCallback = [&](tSender, uint64_t aValue, int32_t) {
    int32_t id = 0, bar = 0, inBar = 0, beat = 0, ticks = 0;
    tMidiPlayer::UnpackCallbackData(aValue, id, bar, inBar, beat, ticks);
    // Beat -2 is the end word; every other word adds its beat, so one 2/4 bar gives beats 1 and 2.
    if (beat == -2)
      ended = true;
    else
      beats.push_back(beat);
  };
  tTimeSignature time;
  time.SetIndex(tTimeSignatureIndex::ts2_4);
  tSystem staves;
  SetScreenScale(1.0);
  staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff voice(true, tVoiceRole::vrQuestion, QStringLiteral("v"));
  voice.SetSystem(&staves);
  voice.SetTimeSignature(&time);
  for (int tone : {60, 62, 64, 65}) {
    auto note = std::make_unique<tNote>();
    note->SetRhythmProperties(nvEighth, tNoteType::ntNormal, false);
    note->SetTone(tone);
    voice.AddMonophonicNote(note.release());
  }
  // At 240 quarters a minute a quarter lasts 250 ms and an eighth 125 ms.
  player.SetTempo(240, nvQuarter);  // an eighth lasts 125 ms
  tPlayType legato(tPlayMethodFileV6::pcAscending, tPlayCombinationFileV6::poForw, tPlayCombinationFileV6::poForw,
                   false, tNoteArticulationFileV6::naLegato);
  player.AddSingleVoice(&voice, &legato, nullptr, 0, -1);
  player.PlayBuffer(true);
  QElapsedTimer timer;
  timer.start();
  // Waits on real time, up to 5 s, for the end word to arrive through the event loop.
  while (!ended && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(ended);
  EXPECT_EQ(beats, (std::vector<int32_t>{1, 2}));
  std::vector<std::pair<uint32_t, double>> ons;
  const auto sent = recorder->Sent();
  // Note-on times are measured from the first message the recorder got.
  for (const auto& s : sent)
    if ((s.Word & 0xF0) == 0x90)
      ons.push_back({(s.Word >> 8) & 0x7F, std::chrono::duration<double, std::milli>(s.At - sent.front().At).count()});
  ASSERT_EQ(ons.size(), 4u);
  for (size_t i = 0; i < ons.size(); ++i) {
    EXPECT_EQ(ons[i].first, (std::vector<uint32_t>{60, 62, 64, 65})[i]);
    // Each note-on must fall within 40 ms of i × 125 ms.
    EXPECT_NEAR(ons[i].second, 125.0 * double(i), 40.0) << i;
  }
}

}  // namespace
