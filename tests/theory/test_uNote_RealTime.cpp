/*
 * Tests the real-time note types: pitch items built from MIDI values or detector samples, lists of
 * them, claps and the stable-pitch detector. Most record tests write an object with WriteStream
 * into bytes through the Bytes helper and compare them with a Hex literal. They then read the
 * bytes back with ReadStream through tReader and check the fields and the unknown-data flag. Read
 * tests also cut the record at each shorter length and expect every read to fail. Detector tests
 * push samples into a bounded buffer whose newest items decide stability and the immediate pitch.
 */
#include "theory/uNote_RealTime.h"

#include "foundation/uOSDialogs.h"
#include "support/kvTempRoot.h"
#include "support/kvStreamBytes.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using enum tPitchListStreamOptionV8;
using enum tClapListStreamOption;
using enum tQuestionRelation;
using enum tAnswerInputMethod;

namespace {

tPitchData Sample(int aTimestamp, float aFrequency, int aTone, bool aTriggerOpen = true)
{
  tPitchData data;
  data.Timestamp = aTimestamp;
  data.Frequency = aFrequency;
  data.Tone = aTone;
  data.Precision = 7;
  data.LogPower = -20.5f;
  data.Confidence = 0.9f;
  data.TriggerIsOpen = aTriggerOpen;
  data.Audio = {0.25f, -0.5f};
  return data;
}

// Blank item with all-zero arguments, used as the target of ReadStream, so every field checked
// after a read comes from the bytes or from what the reader sets itself.
std::unique_ptr<tPitchItem> NewPitchItem()
{
  return std::make_unique<tPitchItem>(0, 0, 0, 0);
}

}  // namespace

TEST(PitchItem, CreatedFromMidiAndFromDetectorSamples)
{
  // The MIDI form takes tone, velocity, begin and duration: the end is 1000 + 250 = 1250 and the
  // trigger counts as open.
  const tPitchItem midi(64, 90, 1000, 250);
  EXPECT_EQ(midi.MidiTone(), 64);
  EXPECT_EQ(midi.TimeEnd(), 1250);
  EXPECT_EQ(midi.Duration(), 250);
  EXPECT_TRUE(midi.GetOption(tPitchItemOption::pioAudioTriggerOpen));
  EXPECT_EQ(midi.Velocity(), 90);

  // Tone 0 gives a tone of -1 and a closed trigger.
  const tPitchItem silence(0, 3, 1000, 0);
  EXPECT_EQ(silence.MidiTone(), -1);
  EXPECT_EQ(silence.TimeEnd(), 0);  // end not known
  EXPECT_FALSE(silence.GetOption(tPitchItemOption::pioAudioTriggerOpen));
  EXPECT_EQ(silence.Velocity(), 100);  // accentuation below 7

  // From a detector sample the second argument is the duration, so the end is 500 + 40 = 540; the
  // sample's precision becomes the intonation and accentuation starts at 0.
  const tPitchItem sung(Sample(500, 441.0f, 69), 40);
  EXPECT_EQ(sung.TimeBegin(), 500);
  EXPECT_EQ(sung.TimeEnd(), 540);
  EXPECT_FLOAT_EQ(sung.Frequency(), 441.0f);
  EXPECT_FLOAT_EQ(sung.VolumeDB(), -20.5f);
  EXPECT_EQ(sung.Intonation(), 7);
  EXPECT_EQ(sung.Accentuation(), 0);
  EXPECT_EQ(sung.Audio.size(), 2u);
  EXPECT_TRUE(sung.IsVoiced());

  // A duration of -1 leaves the end at 0; with frequency 0, tone 0 and a closed trigger the item
  // is not voiced and has no intonation.
  const tPitchItem unvoiced(Sample(500, 0.0f, 0, false), -1);
  EXPECT_EQ(unvoiced.MidiTone(), -1);
  EXPECT_EQ(unvoiced.Intonation(), 0);
  EXPECT_EQ(unvoiced.TimeEnd(), 0);
  EXPECT_FALSE(unvoiced.IsVoiced());
}

// Copy keeps tone, times, frequency, confidence, intonation, options and audio, but the begin note
// index comes back as -1 and the relative begin time as 0 whatever the source held.
TEST(PitchItem, CopyLeavesIndexesAndRelativeTimesBehind)
{
  tPitchItem item(Sample(800, 220.0f, 57), 30);
  item.SetOption(tPitchItemOption::pioAudioCurveStart, true);
  item.SetBeginNoteIndex(4);
  item.SetTimeBeginRelative(123);
  const std::unique_ptr<tPitchItem> copy = item.Copy();
  EXPECT_EQ(copy->MidiTone(), 57);
  EXPECT_EQ(copy->TimeBegin(), 800);
  EXPECT_EQ(copy->TimeEnd(), 830);
  EXPECT_FLOAT_EQ(copy->Frequency(), 220.0f);
  EXPECT_FLOAT_EQ(copy->Confidence(), 0.9f);
  EXPECT_EQ(copy->Intonation(), 7);
  EXPECT_TRUE(copy->GetOption(tPitchItemOption::pioAudioCurveStart));
  EXPECT_EQ(copy->Audio, item.Audio);
  EXPECT_EQ(copy->BeginNoteIndex(), -1);
  EXPECT_EQ(copy->TimeBeginRelative(), 0);
}

// Options occupy bits 0 to 7: bit 7 is the last that sticks, while bit 8 and a negative bit are
// ignored rather than raising an error.
TEST(PitchItem, OptionsAboveBitSevenAreIgnored)
{
  tPitchItem item(60, 0, 0, 0);
  item.SetOption(7, true);
  EXPECT_TRUE(item.GetOption(7));
  item.SetOption(8, true);
  EXPECT_FALSE(item.GetOption(8));
  EXPECT_FALSE(item.GetOption(-1));
}

TEST(PitchItem, CalculateValuesFromFrequencyAndRelativeTimes)
{
  // The sample's tone 10 is deliberately wrong: CalculateValues derives the tone from the
  // frequency against the 440 reference, giving 69 with intonation 0, and takes begin and end from
  // the relative times.
  tPitchItem item(Sample(0, 440.0f, 10), 0);
  item.SetTimeBeginRelative(100);
  item.SetTimeEndRelative(180);
  item.CalculateValues(440.0f);
  EXPECT_EQ(item.MidiTone(), 69);
  EXPECT_EQ(item.Intonation(), 0);
  EXPECT_EQ(item.TimeBegin(), 100);
  EXPECT_EQ(item.TimeEnd(), 180);

  tPitchItem midi(72, 80, 0, 0);
  midi.SetOption(tPitchItemOption::pioIsMIDI, true);
  midi.CalculateValues(440.0f);
  EXPECT_EQ(midi.MidiTone(), 72);  // MIDI items keep their tone
}

// The compact form packs a frequency into an integer code and loses a little on the way back, so
// 440 returns near 439.97. Values whose logarithm is not positive, or whose code would overflow
// the field, map to 0, and code 0 maps back to 0.
TEST(PitchItem, CompactFrequency)
{
  EXPECT_EQ(FrequencyToCompact(440.0f), 35125);
  EXPECT_NEAR(CompactToFrequency(35125), 439.97, 0.01);
  EXPECT_EQ(FrequencyToCompact(0.0f), 0);
  EXPECT_EQ(FrequencyToCompact(0.5f), 0);       // negative logarithm
  EXPECT_EQ(FrequencyToCompact(-3.0f), 0);      // no logarithm at all
  EXPECT_EQ(FrequencyToCompact(200000.0f), 0);  // would not fit the field
  EXPECT_EQ(CompactToFrequency(0), 0.0f);
  // Frequency 1 has logarithm 0, which also falls into the zero code.
  EXPECT_EQ(FrequencyToCompact(1.0f), 0);
}

TEST(PitchItem, RecordWithCompactFrequencyConfidenceAndLevel)
{
  tPitchItem item(Sample(0, 440.0f, 69), 0);
  item.SetOption(tPitchItemOption::pioAudioCurveStart, true);
  item.SetTimeBeginRelative(40000);
  item.SetTimeEndRelative(-2);
  // Confidence and level are stored as whole numbers: 0.87 travels as 87 and comes back exactly,
  // while -12.4 comes back as -12.
  tPitchData data = Sample(0, 440.0f, 69);
  data.Confidence = 0.87f;
  data.LogPower = -12.4f;
  tPitchItem leveled(data, 0);
  leveled.SetOption(tPitchItemOption::pioAudioCurveStart, true);
  leveled.SetTimeBeginRelative(40000);
  leveled.SetTimeEndRelative(-2);

  // The option set fixes the layout: compact frequency replaces the float, and confidence, level
  // and end time each add a field, so reader and writer must use the same set.
  const tPitchListStreamOptionsV8 options{psoCompactFreq, psoHasConfidence, psoHasPowerDB, psoHasEndTime};
  const QByteArray bytes =
      Bytes([&](QIODevice& s) { return leveled.WriteStream(s, tVoiceListVersion::vlv80, options); });
  // flags, start 40000 and end -2 as 32-bit values, 35125, 87, -12
  EXPECT_EQ(bytes, Hex("03  40 9C 00 00  FE FF FF FF  35 89  57  F4"));

  // The read must consume exactly the record and report no unknown data; trigger-open and
  // curve-start come back from the flag byte while the MIDI option stays off.
  tReader reader(bytes);
  auto back = NewPitchItem();
  bool unknown = false;
  ASSERT_TRUE(back->ReadStream(reader.Buffer, tVoiceListVersion::vlv80, options, unknown));
  EXPECT_FALSE(unknown);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(back->TimeBeginRelative(), 40000);
  EXPECT_EQ(back->TimeEndRelative(), -2);
  EXPECT_NEAR(back->Frequency(), 439.97, 0.01);
  EXPECT_FLOAT_EQ(back->Confidence(), 0.87f);
  EXPECT_FLOAT_EQ(back->VolumeDB(), -12.0f);
  EXPECT_TRUE(back->GetOption(tPitchItemOption::pioAudioTriggerOpen));
  EXPECT_TRUE(back->GetOption(tPitchItemOption::pioAudioCurveStart));
  EXPECT_FALSE(back->GetOption(tPitchItemOption::pioIsMIDI));
}

TEST(PitchItem, RecordOfMidiItemsAnd16BitTimes)
{
  tPitchItem item(62, 101, 0, 0);
  item.SetTimeBeginRelative(-300);
  // With psoIsMidi the record holds tone and accentuation instead of a frequency, and
  // psoTimeIsInt16 stores the begin of -300 in two bytes instead of four.
  const tPitchListStreamOptionsV8 options{psoIsMidi, psoTimeIsInt16, psoHasAccentuation};
  const QByteArray bytes = Bytes([&](QIODevice& s) { return item.WriteStream(s, tVoiceListVersion::vlv80, options); });
  EXPECT_EQ(bytes, Hex("01  D4 FE  3E  65"));

  tReader reader(bytes);
  auto back = NewPitchItem();
  bool unknown = false;
  ASSERT_TRUE(back->ReadStream(reader.Buffer, tVoiceListVersion::vlv80, options, unknown));
  EXPECT_EQ(back->TimeBeginRelative(), -300);
  EXPECT_EQ(back->MidiTone(), 62);
  EXPECT_EQ(back->Accentuation(), 101);
  EXPECT_TRUE(back->GetOption(tPitchItemOption::pioIsMIDI));

  // A plain float frequency; a level far below the field's range is kept at its end.
  tPitchData silent = Sample(0, 98.0f, 43);
  silent.LogPower = -1000.0f;
  const tPitchItem quiet(silent, 0);
  const QByteArray floatBytes = Bytes([&](QIODevice& s) {
    return quiet.WriteStream(s, tVoiceListVersion::vlv80, {psoTimeIsInt16, psoHasPowerDB});
  });
  EXPECT_EQ(floatBytes, Hex("01  00 00  00 00 C4 42  80"));
}

TEST(PitchItem, ReservedFieldsAreSkippedAndShortReadsFail)
{
  // Flags with bits 4 and 6 announce one and two reserved bytes after the fields.
  const QByteArray bytes = Hex("51  10 00  00 00 DC 43  AA  BB CC  01");
  // The read succeeds but sets unknown, and the reader stops right after the reserved bytes,
  // leaving the trailing 01 that is not part of the record.
  const tPitchListStreamOptionsV8 options{psoTimeIsInt16};
  tReader reader(bytes);
  auto item = NewPitchItem();
  bool unknown = false;
  ASSERT_TRUE(item->ReadStream(reader.Buffer, tVoiceListVersion::vlv80, options, unknown));
  EXPECT_TRUE(unknown);
  EXPECT_FLOAT_EQ(item->Frequency(), 440.0f);
  EXPECT_EQ(item->TimeBeginRelative(), 16);
  char next = 0;
  ASSERT_TRUE(reader.Buffer.getChar(&next));
  EXPECT_EQ(next, 1);

  // The loop stops one byte short of the whole input, so the trailing byte is excluded and every
  // cut shorter than the record must fail instead of yielding a partial item.
  for (int cut = 0; cut < bytes.size() - 1; ++cut) {
    tReader shortReader(bytes.left(cut));
    auto partial = NewPitchItem();
    bool flag = false;
    EXPECT_FALSE(partial->ReadStream(shortReader.Buffer, tVoiceListVersion::vlv80, options, flag)) << cut;
  }
}

TEST(ListOfPitch, SpansAndStoredTimeForms)
{
  // An empty list counts as MIDI only, allows 16-bit times and spans 0.
  tListOfPitch list;
  EXPECT_TRUE(list.GetIsMidiOnly());
  EXPECT_TRUE(list.GetTimeSupportsInt16());
  EXPECT_EQ(list.GetTimeSpan(), 0);

  // Each added item gets its relative begin and end from the arguments; these relative times
  // decide whether the 16-bit form fits.
  auto add = [&list](int aBegin, int aEnd, bool aMidi) {
    auto item = std::make_unique<tPitchItem>(60, 0, aBegin, 0);
    item->SetTimeBeginRelative(aBegin);
    item->SetTimeEndRelative(aEnd);
    item->SetOption(tPitchItemOption::pioIsMIDI, aMidi);
    list.Add(std::move(item));
  };
  add(100, 0, true);
  add(32766, 32766, true);
  // The span here is 32766 - 100 = 32666.
  EXPECT_EQ(list.GetTimeSpan(), 32666);
  EXPECT_TRUE(list.GetIsMidiOnly());
  EXPECT_TRUE(list.GetTimeSupportsInt16());
  // 32766 is the largest relative time accepted: 32767 in either the begin or the end rules out
  // the 16-bit form.
  list[1].SetTimeBeginRelative(32767);
  EXPECT_FALSE(list.GetTimeSupportsInt16());
  list[1].SetTimeBeginRelative(32766);
  list[1].SetTimeEndRelative(32767);
  EXPECT_FALSE(list.GetTimeSupportsInt16());

  // An earlier item that does not fit the 16-bit form forbids it for the whole list.
  list[1].SetTimeEndRelative(32766);
  list[0].SetTimeEndRelative(40000);
  EXPECT_FALSE(list.GetTimeSupportsInt16());

  // One non-MIDI item makes the list no longer MIDI only; Clear empties the list and also resets
  // the calculated count.
  add(200, 0, false);
  EXPECT_FALSE(list.GetIsMidiOnly());
  list.SetCalculatedCount(2);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CalculatedCount(), 0);
}

TEST(ListOfPitch, AListOfReferencesLeavesItsItemsToTheirOwner)
{
  tListOfPitch owner;
  owner.Add(std::make_unique<tPitchItem>(60, 0, 10, 50));
  owner.Add(std::make_unique<tPitchItem>(62, 0, 60, 50));
  {
    // Constructed with false, the list holds references: its entries are the owner's objects, and
    // clearing it or leaving the scope only forgets them, so the owner still has both items
    // afterwards.
    tListOfPitch refs(false);
    EXPECT_FALSE(refs.OwnsItems());
    refs.AddReference(owner[0]);
    refs.AddReference(owner[1]);
    EXPECT_EQ(&refs[1], &owner[1]);
    EXPECT_EQ(refs.GetTimeSpan(), 50);
    refs.Clear();
    EXPECT_EQ(refs.Count(), 0);
    refs.AddReference(owner[0]);
    // Going out of scope forgets the reference: the sanitizer build sees a double free otherwise.
  }
  ASSERT_EQ(owner.Count(), 2);
  EXPECT_EQ(owner[0].MidiTone(), 60);

  // Each kind of list refuses the other kind of entry.
  tListOfPitch refs(false);
  EXPECT_THROW(refs.Add(std::make_unique<tPitchItem>(60, 0, 0, 0)), eAssertionFailed);
  EXPECT_THROW(owner.AddReference(owner[0]), eAssertionFailed);
  EXPECT_EQ(owner.Count(), 2);
  EXPECT_EQ(refs.Count(), 0);
}

TEST(Clap, CreationTicksAndEnd)
{
  const tClap plain;
  EXPECT_EQ(plain.NotationNoteIndex, -1);
  EXPECT_EQ(plain.InputType(), aipNotSet);
  EXPECT_EQ(plain.EndTimeOffset(), -1);
  EXPECT_EQ(plain.EvaluationNoteIndex(), -1);
  EXPECT_EQ(plain.StartPointEvaluation(), qrNotSelected);

  tClap clap(500, 0, 2, 9, aipKeyboard);
  EXPECT_EQ(clap.Velocity(), 9);
  // CalculateTics scales the time offset by tempo and 0.028: 500 × 120 × 0.028 = 1680, and the
  // unset end offset of -1 gives -3.
  clap.CalculateTics(120);
  EXPECT_EQ(clap.TicksOffset(), 1680);
  EXPECT_EQ(clap.EndTicksOffset(), -3);  // Round(-1 * 120 * 0.028)
  // The second argument of SetEndOffset is the tempo; with 0 only the time is stored and the ticks
  // keep their old value.
  clap.SetEndOffset(750, 0);
  EXPECT_EQ(clap.EndTimeOffset(), 750);
  EXPECT_EQ(clap.EndTicksOffset(), -3);  // no tempo: ticks untouched
  // With tempo 120 the end ticks follow the new end: 750 × 120 × 0.028 = 2520.
  clap.SetEndOffset(750, 120);
  EXPECT_EQ(clap.EndTicksOffset(), 2520);
  // SetEvaluation stores the evaluation note index and the start and end point results separately.
  clap.SetEvaluation(3, qrCorrect, qrWrong);
  EXPECT_EQ(clap.EvaluationNoteIndex(), 3);
  EXPECT_EQ(clap.StartPointEvaluation(), qrCorrect);
  EXPECT_EQ(clap.EndPointEvaluation(), qrWrong);
}

TEST(Clap, EvaluationByteAndRecord)
{
  tClap clap(1200, 0, -1, 64, aipMouse);
  clap.SetEndOffset(1300, 0);
  clap.SetEvaluation(-1, qrCorrect, qrWrong);
  const tClapListStreamOptions options{csoHasEndTime, csoHasInputTypeIndividual, csoHasAccentuation};
  const QByteArray bytes = Bytes([&](QIODevice& s) { return clap.WriteStream(s, tVoiceListVersion::vlv80, options); });
  EXPECT_EQ(bytes, Hex("B0 04 00 00  14 05 00 00  78  02  40"));

  // Reading with the same options restores both times, both evaluations, the input type and the
  // accentuation.
  tReader reader(bytes);
  tClap back;
  ASSERT_TRUE(back.ReadStream(reader.Buffer, tVoiceListVersion::vlv80, options));
  EXPECT_EQ(back.TimeOffset(), 1200);
  EXPECT_EQ(back.EndTimeOffset(), 1300);
  EXPECT_EQ(back.StartPointEvaluation(), qrCorrect);
  EXPECT_EQ(back.EndPointEvaluation(), qrWrong);
  EXPECT_EQ(back.InputType(), aipMouse);
  EXPECT_EQ(back.Accentuation(), 64);

  // Only correct, wrong and not selected survive the byte.
  tClap preselected(10, 0, -1, 0, aipStaff);
  preselected.SetEvaluation(-1, qrPreselected, qrNotSelected);
  const QByteArray small = Bytes([&](QIODevice& s) {
    return preselected.WriteStream(s, tVoiceListVersion::vlv80, {csoTimeIsInt16, csoHasInputTypeIndividual});
  });
  EXPECT_EQ(small, Hex("0A 00  00  00"));  // the staff is no clap input: stored as 0
  tReader smallReader(small);
  tClap smallBack;
  ASSERT_TRUE(
      smallBack.ReadStream(smallReader.Buffer, tVoiceListVersion::vlv80, {csoTimeIsInt16, csoHasInputTypeIndividual}));
  // Preselected has no code of its own in the byte and reads back as not selected.
  EXPECT_EQ(smallBack.StartPointEvaluation(), qrNotSelected);
  EXPECT_EQ(smallBack.InputType(), aipNotSet);
}

TEST(Clap, ReadingOnlyFieldsUnknownCodesAndShortReads)
{
  // 16-bit time, an evaluation byte with codes outside the table, input code 9 (unknown),
  // and the evaluation note index that only readers know.
  const QByteArray bytes = Hex("F4 01  9F  09  07 00");
  const tClapListStreamOptions options{csoTimeIsInt16, csoHasInputTypeIndividual, csoHasEvaluationNoteIndex};
  tReader reader(bytes);
  tClap clap;
  // Codes outside the tables do not fail the read: evaluations fall back to not selected and the
  // input type to not set, while the read still succeeds.
  ASSERT_TRUE(clap.ReadStream(reader.Buffer, tVoiceListVersion::vlv80, options));
  EXPECT_EQ(clap.TimeOffset(), 500);
  EXPECT_EQ(clap.StartPointEvaluation(), qrNotSelected);
  EXPECT_EQ(clap.EndPointEvaluation(), qrNotSelected);
  EXPECT_EQ(clap.InputType(), aipNotSet);
  EXPECT_EQ(clap.EvaluationNoteIndex(), 7);
  // Here the cut includes the empty input, and the buffer holds nothing beyond the record, so
  // every proper prefix must be refused.
  for (int cut = 0; cut < bytes.size(); ++cut) {
    tReader shortReader(bytes.left(cut));
    tClap partial;
    EXPECT_FALSE(partial.ReadStream(shortReader.Buffer, tVoiceListVersion::vlv80, options)) << cut;
  }
}

TEST(ListOfClaps, InputTypesEndsAndTimeForms)
{
  // An empty list has no common input type and no end time, and it allows 16-bit times.
  tListOfClaps list;
  EXPECT_EQ(list.GetInputType(), aipNotSet);
  EXPECT_FALSE(list.GetHasEndTime());
  EXPECT_TRUE(list.GetTimeSupportsInt16());
  list.Add(std::make_unique<tClap>(100, 0, 0, 0, aipKeyboard));
  EXPECT_EQ(list.GetInputType(), aipKeyboard);
  // Once the methods differ GetInputType gives aipNotSet, while GetInputTypes still lists each
  // method present.
  list.Add(std::make_unique<tClap>(32766, 0, 1, 0, aipMouse));
  EXPECT_EQ(list.GetInputType(), aipNotSet);
  EXPECT_EQ(list.GetInputTypes(), (tAnswerInputMethods{aipKeyboard, aipMouse}));
  EXPECT_TRUE(list.GetTimeSupportsInt16());
  // Setting a notation end index of 0 on a single clap is enough for the list to report end times.
  list[0].NotationEndNoteIndex = 0;
  EXPECT_TRUE(list.GetHasEndTime());
  // End offsets count toward the 16-bit limit as well: 32767 rules the form out, and 40000 on the
  // first clap keeps it ruled out even after the second clap is back within range.
  list[1].SetEndOffset(32767, 0);
  EXPECT_FALSE(list.GetTimeSupportsInt16());
  list[1].SetEndOffset(32000, 0);
  list[0].SetEndOffset(40000, 0);  // an earlier clap that does not fit
  EXPECT_FALSE(list.GetTimeSupportsInt16());

  // The five clap inputs survive the V8 code round trip; piano has no V8 code, so it maps to not
  // set, which reads back as aipNotSet.
  const tAnswerInputMethod methods[] = {aipKeyboard, aipMouse, aipTouch, aipMidi, aipAudio};
  for (tAnswerInputMethod method : methods)
    EXPECT_EQ(tListOfClaps::InputTypefromV8(tListOfClaps::InputTypeToV8(method)), method);
  EXPECT_EQ(tListOfClaps::InputTypeToV8(aipPiano), tUserClapInputTypeV8::uciV8NotSet);
  EXPECT_EQ(tListOfClaps::InputTypefromV8(tUserClapInputTypeV8::uciV8NotSet), aipNotSet);
}

TEST(StablePitchDetect, SettledPitch)
{
  // The buffer holds 12 items and the newest 8 decide stability: all 8 need a tone and an open
  // trigger, and the highest frequency must stay below 1.1 times the lowest.
  tStablePitchDetect detect(12, 8);
  tArrayOfPitchData samples;
  for (int i = 0; i < 7; ++i)
    samples.push_back(Sample(i * 10, 440.0f + 5 * i, 69));
  detect.AddPitchData(samples);
  EXPECT_FALSE(detect.IsStablePitch());  // seven items are not enough
  detect.AddPitchData(tArrayOfPitchData{Sample(70, 475.0f, 70)});
  EXPECT_TRUE(detect.IsStablePitch());  // 440 * 1.1 = 484 > 475
  // Items built from detector samples have no duration, so their end stays 0.
  EXPECT_EQ(detect.Items(7)->TimeEnd(), 0);

  // After 490 arrives the newest eight run from 445 to 490, because 440 has dropped out of the
  // window.
  detect.AddPitchData(tArrayOfPitchData{Sample(80, 490.0f, 71)});
  EXPECT_FALSE(detect.IsStablePitch());  // 445 * 1.1 < 490

  // A single item with tone 0, or with a closed trigger, among the eight blocks stability even at
  // a constant 440.
  tStablePitchDetect withGap(12, 8);
  for (int i = 0; i < 8; ++i)
    withGap.AddPitchData(tArrayOfPitchData{Sample(i, 440.0f, i == 3 ? 0 : 69, true)});
  EXPECT_FALSE(withGap.IsStablePitch());  // an item without a tone
  tStablePitchDetect closedTrigger(12, 8);
  for (int i = 0; i < 8; ++i)
    closedTrigger.AddPitchData(tArrayOfPitchData{Sample(i, 440.0f, 69, i != 5)});
  EXPECT_FALSE(closedTrigger.IsStablePitch());

  // A stable count of 0 means the whole buffer.
  const tStablePitchDetect wizard(50, 0);
  EXPECT_EQ(wizard.StableBufferCount(), 50);
}

// GetImmediatePitch waits for eight items; here seven equal 300s and one 310 average to 301.25.
TEST(StablePitchDetect, ImmediatePitch)
{
  tStablePitchDetect detect(12, 8);
  for (int i = 0; i < 7; ++i)
    detect.AddPitchData(tArrayOfPitchData{Sample(i, 300.0f, 62)});
  EXPECT_EQ(detect.GetImmediatePitch(), 0.0f);  // fewer than 8 items
  detect.AddPitchData(tArrayOfPitchData{Sample(7, 310.0f, 63)});
  EXPECT_NEAR(detect.GetImmediatePitch(), (7 * 300.0 + 310.0) / 8, 1e-3);

  tStablePitchDetect half(12, 8);
  for (int i = 0; i < 8; ++i)
    half.AddPitchData(tArrayOfPitchData{Sample(i, 300.0f, 62, i % 2 == 0)});
  EXPECT_EQ(half.GetImmediatePitch(), 0.0f);  // four voiced, four not

  // Five voiced items at 200 and three silent ones: the silent items are left out of the average,
  // so the result is 200 rather than 1000 / 8 = 125.
  tStablePitchDetect five(12, 8);
  for (int i = 0; i < 8; ++i)
    five.AddPitchData(tArrayOfPitchData{Sample(i, i < 5 ? 200.0f : 0.0f, i < 5 ? 55 : 0)});
  EXPECT_FLOAT_EQ(five.GetImmediatePitch(), 200.0f);
}

TEST(StablePitchDetect, OwnsItsItemsAndCopiesLists)
{
  // Thirteen MIDI items with tones 60 to 72 and no frequencies, one more than the detector's
  // buffer holds.
  tListOfPitch list;
  for (int i = 0; i < 13; ++i)
    list.Add(std::make_unique<tPitchItem>(60 + i, 0, i, 0));
  tStablePitchDetect detect(12, 8);
  EXPECT_FALSE(detect.AddIsStable(list));  // no frequencies: lowest 0 is not above highest 0
  EXPECT_EQ(detect.Count(), 12);
  EXPECT_EQ(detect.First()->MidiTone(), 61);  // the oldest item was dropped (and freed)
  EXPECT_EQ(detect.Last()->MidiTone(), 72);
  EXPECT_NE(detect.Last(), &list[12]);  // copies, not the list's items
  detect.Clear();
  EXPECT_EQ(detect.Count(), 0);
}
