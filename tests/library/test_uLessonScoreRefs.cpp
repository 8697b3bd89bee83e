/*
 * Tests the lesson score reference, which ties a lesson to a library score by its unique ID,
 * together with sets of evaluated and accompanying voices and a start and end passage. The tests
 * also cover the list that holds such references. The helpers below build scores with fixed
 * metadata, round-trip a reference through a byte stream at a chosen lesson version, and turn a
 * thrown exception into its message. A loaded reference holds only the ID and the stored bar and
 * step values; its positions in bar resolve only after SetScore or the list's PopulateScores, so
 * several tests compare before and after that call. Voice flags live in 16-slot bit sets, and the
 * configuration passed at construction decides whether voices may accompany and whether more than
 * one may be evaluated.
 */
#include "library/uLessonScoreRefs.h"

#include "foundation/uBaseUtils.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uVoiceLists.h"
#include "support/kvProgStrLines.h"
#include "support/kvReports.h"
#include "support/kvStreamBytes.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uExSetupDataV6.h"

#include <gtest/gtest.h>

namespace {

using enum tScoreRefConfig;
// Allows accompanying voices but at most one evaluated voice; tests use it wherever they need the
// single-evaluation path.
const tScoreRefConfigSet cSingle{tsrcAccompanying};
// Adds multi-voice evaluation, which lets a record or a setter keep several evaluated voices
// instead of refusing them or keeping only the latest.
const tScoreRefConfigSet cMulti{tsrcAccompanying, tsrcMultiVoiceEvaluation};

// A 4/4 score without music, of the given bars, voices and tempo.
std::unique_ptr<tLibScore> PlainScore(int aBars, int aVoices = 2, bool aChords = false, int aTempo = 100)
{
  // Metadata is fixed apart from tempo, chords and the voice and bar counts, so two plain scores
  // differ only where a test changes them afterwards.
  auto score = std::make_unique<tLibScore>("me", "", "plain", "", 0, tScaleMode::roMajor, aTempo,
                                           tTimeSignatureIndex::ts4_4, aChords, aVoices, aBars);
  // Every plain score starts with the same hash; EditingOperations changes it with SetBlobHash to
  // give scores different unique IDs.
  score->SetBlobHash(0xABCD0123u);
  return score;
}

// The representative score (melody, bass, answer, chords) as a library score.
std::unique_ptr<tLibScore> RepresentativeScore()
{
  // The representative voice list is copied into a fresh score through an edit list rather than
  // built by hand, so ApplyToVoicelist sees real notes in melody, bass, answer and chord voices.
  kvScoreTest::tRepresentativeScore rep;
  auto score = tLibScore::CreateForCreator("me");
  tVoiceListEdit edit(false);
  edit.AssignVoicelist(rep.Score.get(), true);
  score->AssignVoiceList(&edit);
  // Marks the score as holding a chord voice, which ApplyToVoicelist relies on when it excludes
  // voice 3 from evaluation.
  score->SetChords(true);
  return score;
}

// Returns exactly the bytes SaveToStream writes at the given version, so tests can compare whole
// records with Hex strings.
QByteArray Save(tLessonScoreReference& aRef, tLessonVersion aVersion)
{
  return Bytes([&](QIODevice& aStream) { return aRef.SaveToStream(aStream, aVersion); });
}

// Fails the current test unless LoadFromStream reports that it consumed the whole buffer, so a
// record with trailing or missing bytes shows up even when no exception is thrown.
std::unique_ptr<tLessonScoreReference> Load(const QByteArray& aBytes, tLessonVersion aVersion,
                                            tScoreRefConfigSet aConfig = cSingle)
{
  auto ref = std::make_unique<tLessonScoreReference>(aConfig);
  tReader reader(aBytes);
  EXPECT_EQ(ref->LoadFromStream(reader.Buffer, aVersion), aBytes.size());
  return ref;
}

// Returns the message of an exception of type E, or "no error" when loading succeeds; exceptions
// of any other type propagate and fail the test.
template <class E>
std::string ErrorOf(const QByteArray& aBytes, tLessonVersion aVersion, tScoreRefConfigSet aConfig = cSingle)
{
  try {
    Load(aBytes, aVersion, aConfig);
  } catch (const E& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

// A new reference starts at bar 0, position 0 and ends at the end of bar min(Bars - 1, 1). For
// example, 1 bar ends in bar 0 and 10 bars end in bar 1, always at position 6720, the length of a
// 4/4 bar.
TEST(tLessonScoreReference, CreateFromScore)
{
  struct tCase
  {
    int Bars;
    int EndBar;
  };
  for (const tCase& c : {tCase{1, 0}, tCase{2, 1}, tCase{10, 1}}) {
    auto score = PlainScore(c.Bars);
    auto ref = tLessonScoreReference::CreateFromScore(score.get(), cSingle);
    EXPECT_EQ(ref->ScoreID(), score->UniqueId());
    EXPECT_EQ(ref->GetPositionStart().BarNum, 0);
    EXPECT_EQ(ref->GetPositionStart().PositionInBar, 0);
    EXPECT_EQ(ref->GetPositionEnd().BarNum, c.EndBar) << c.Bars;
    EXPECT_EQ(ref->GetPositionEnd().PositionInBar, 6720);
    EXPECT_EQ(ref->Score(), score.get());
  }
  // With chords voice 0 is the chord voice: voice 1 is evaluated, 0 and 2 to 7 accompany.
  auto chords = PlainScore(4, 3, true);
  auto ref = tLessonScoreReference::CreateFromScore(chords.get(), cSingle);
  // 0x0002 is voice 1 alone, and 0x00FD sets bits 0 and 2 to 7.
  EXPECT_EQ(ref->GetVoicesEvaluatedSet(), 0x0002);
  EXPECT_EQ(ref->GetVoicesAccompanyingSet(), 0x00FD);
  // With an empty configuration no voice may accompany, so the same score gives an empty
  // accompanying set.
  auto alone = tLessonScoreReference::CreateFromScore(chords.get(), tScoreRefConfigSet{});
  EXPECT_EQ(alone->GetVoicesAccompanyingSet(), 0);
}

TEST(tLessonScoreReference, V6RecordHoldsWholeBars)
{
  // Start and end lie inside bars (1680 and 3360), so a V6 save, which keeps bar numbers only,
  // loses the in-bar part.
  auto score = PlainScore(8);
  tLessonScoreReference ref(cSingle);
  ref.SetScore(score.get());
  ref.SetScoreID(0x0102030405060708);
  ref.SetEvaluationVoiceIndex(1);
  ref.SetVoiceIsAccompanying(0, true);
  ref.SetVoiceIsAccompanying(3, true);
  ref.SetPositionStart(tNotePosition::Create(2, 1680));
  ref.SetPositionEnd(tNotePosition::Create(4, 3360));
  const QByteArray bytes = Save(ref, tLessonVersion::lv63);
  // The first eight bytes are the ID 0x0102030405060708 low byte first. 0B is evaluated voice 1
  // (0x02) joined with accompanying voices 0 and 3 (0x09), followed by the evaluation index 1 and
  // the 16-bit bars 2 and 4.
  EXPECT_EQ(bytes, Hex("08 07 06 05 04 03 02 01  0B  01  02 00  04 00"));

  auto back = Load(bytes, tLessonVersion::lv61);
  back->SetScore(score.get());
  EXPECT_EQ(back->ScoreID(), 0x0102030405060708);
  EXPECT_EQ(back->EvaluationVoiceIndex(), 1);
  EXPECT_EQ(back->GetVoicesAccompanyingSet(), 0x0009);
  EXPECT_EQ(back->GetPositionStart().BarNum, 2);
  EXPECT_EQ(back->GetPositionStart().PositionInBar, 0);
  EXPECT_EQ(back->GetPositionEnd().BarNum, 4);
  EXPECT_EQ(back->GetPositionEnd().PositionInBar, 6720);
  // Bars print 1-based, so bars 2 to 4 read "3-5". On the unsaved original, the stars mark that
  // neither end lies on a bar boundary.
  EXPECT_EQ(back->PositionStartEndStr(), "3-5");
  EXPECT_EQ(ref.PositionStartEndStr(), "3* -5* ");

  // No evaluation voice is written as 255 and read back (with a report) as none.
  tWarnCatcher warnings;
  auto none = Load(Hex("01 00 00 00 00 00 00 00  01  FF  00 00  00 00"), tLessonVersion::lv60);
  EXPECT_EQ(none->EvaluationVoiceIndex(), -1);
  EXPECT_EQ(none->GetVoicesAccompanyingSet(), 0x0001);
  // Count:16 is the number of voice slots; index 255 fails that range check, so the index becomes
  // -1 while the accompanying bit from the record is kept.
  EXPECT_TRUE(warnings.Contains("SetEvaluationVoiceIndex: out of range Index:255 Count:16"));
}

TEST(tLessonScoreReference, V7RecordKeepsSteps)
{
  auto score = PlainScore(8);
  tLessonScoreReference ref(cSingle);
  ref.SetScore(score.get());
  // -2 checks that the 64-bit ID is written and read as a signed value: it comes back as FE
  // followed by seven FF bytes and reads as -2 again.
  ref.SetScoreID(-2);
  ref.SetEvaluationVoiceIndex(2);
  ref.SetVoiceIsAccompanying(0, true);
  // The start is given as 3 steps of 210. A V7 record keeps such a step count, and it resolves to
  // the in-bar position 630 once a score is set.
  ref.SetPositionStart(tNotePosition::Create(1, 3 * 210));
  ref.SetPositionEnd(tNotePosition::Create(3, 6720));
  const QByteArray bytes = Save(ref, tLessonVersion::lv72);
  EXPECT_EQ(bytes, Hex("FE FF FF FF FF FF FF FF  05 00  04 00  01 00  03 00  03  00"));

  auto back = Load(bytes, tLessonVersion::lv70);
  // Without a score the end keeps the bar-end marker and no position in bar, so code reading
  // PositionInBar before SetScore gets -1.
  EXPECT_EQ(back->GetPositionEnd().BeatInBar, tNotePosition::cBeatBarEnd);
  EXPECT_EQ(back->GetPositionEnd().PositionInBar, -1);  // not resolved without a score
  back->SetScore(score.get());
  EXPECT_EQ(back->GetPositionStart().PositionInBar, 630);
  EXPECT_EQ(back->GetPositionEnd().PositionInBar, 6720);
  // After resolution the loaded reference matches the original in ID, voices and both positions,
  // even though it went through a lv72 save and a lv70 load.
  EXPECT_TRUE(back->IsEqual(ref));
  EXPECT_EQ(back->ScoreID(), -2);

  // A passage that ends at the start of a bar is stored as step 255 and comes back as position 0.
  ref.SetPositionEnd(tNotePosition::Create(5, 0));
  // Saved at lv71 and loaded at lv71, so this also checks that the bar-start case survives a
  // version other than the one used above.
  auto zero = Load(Save(ref, tLessonVersion::lv71), tLessonVersion::lv71);
  zero->SetScore(score.get());
  EXPECT_EQ(zero->GetPositionEnd().PositionInBar, 0);

  // Saved again before a score is known, the steps stay as they were read.
  auto unresolved = Load(bytes, tLessonVersion::lv72);
  // A save before SetScore writes back the stored steps unchanged, so the record round-trips byte
  // for byte.
  EXPECT_EQ(Save(*unresolved, tLessonVersion::lv72), bytes);
}

TEST(tLessonScoreReference, V7EvaluatedVoices)
{
  // No evaluated voice: single evaluation reads voice 0, multi-voice evaluation reads none.
  tLessonScoreReference ref(cSingle);
  ref.SetVoiceIsAccompanying(1, true);
  const QByteArray bytes = Save(ref, tLessonVersion::lv72);
  // Bytes 8 to 11 hold the two 16-bit sets after the ID: 0x0002 for voice 1 in use and 0x0000 for
  // no evaluated voice.
  EXPECT_EQ(bytes.mid(8, 4), Hex("02 00 00 00"));
  EXPECT_EQ(Load(bytes, tLessonVersion::lv72, cSingle)->EvaluationVoiceIndex(), 0);
  EXPECT_EQ(Load(bytes, tLessonVersion::lv72, cMulti)->GetVoicesEvaluatedCount(), 0);
  // Voice 0, taken as the evaluated voice of an empty set, does not also accompany.
  auto zero = Load(Hex("01 00 00 00 00 00 00 00  01 00  00 00  FF FF FF FF 00 00"), tLessonVersion::lv72);
  EXPECT_EQ(zero->EvaluationVoiceIndex(), 0);
  EXPECT_EQ(zero->GetVoicesAccompanyingSet(), 0);
  // The reference made from an empty evaluated set must survive a further save and load unchanged.
  EXPECT_TRUE(zero->IsEqual(*Load(Save(*zero, tLessonVersion::lv72), tLessonVersion::lv72)));

  tLessonScoreReference multi(cMulti);
  multi.SetVoiceIsEvaluated(1, true);
  multi.SetVoiceIsEvaluated(4, true);
  // With multi-voice evaluation both evaluated voices are written and read back: 0x0012 is voices
  // 1 and 4.
  auto back = Load(Save(multi, tLessonVersion::lv70), tLessonVersion::lv70, cMulti);
  EXPECT_EQ(back->GetVoicesEvaluatedSet(), 0x0012);
  EXPECT_TRUE(back->HasMultiVoiceEvaluation());
}

TEST(tLessonScoreReference, ReaderRefusals)
{
  const char* id = "01 00 00 00 00 00 00 00 ";
  // Prefixes every record with the same eight-byte ID, so each case spells out only the voice sets
  // and positions.
  auto record = [&](const char* aRest) { return Hex((std::string(id) + aRest).c_str()); };
  // A set bit above voice 8 in the included set is refused; the differing spaces in the expected
  // messages are part of the thrown text.
  EXPECT_EQ(ErrorOf<eUnsupportedFeature>(record("00 02 01 00  00 00 00 00 00 00"), tLessonVersion::lv72),
            "Score Ref: Unsupported feature: VoicesIncluded > 8");
  EXPECT_EQ(ErrorOf<eUnsupportedFeature>(record("01 00 00 01  00 00 00 00 00 00"), tLessonVersion::lv72),
            "Score Ref: Unsupported feature:VoicesEvaluated > 8 ");
  EXPECT_EQ(ErrorOf<eUnsupportedFeature>(record("03 00 03 00  00 00 00 00 00 00"), tLessonVersion::lv72),
            "Score Ref: Unsupported feature: More than one EvaluationVoice");
  // The same two-voice evaluated set that single evaluation refuses is accepted once the
  // configuration allows multi-voice evaluation.
  EXPECT_EQ(ErrorOf<eUnsupportedFeature>(record("03 00 03 00  00 00 00 00 00 00"), tLessonVersion::lv72, cMulti),
            "no error");
  // Records cut short are read errors, not records of zeros.
  EXPECT_NE(ErrorOf<eReadError>(record("01 00 01 00  00 00 00 00 00"), tLessonVersion::lv72), "no error");
  // Four bytes after the ID are too short for a V6 record and must throw rather than load zeros.
  EXPECT_NE(ErrorOf<eReadError>(record("01 00 00 00"), tLessonVersion::lv60), "no error");

  tWarnCatcher warnings;
  tLessonScoreReference ref(cSingle);
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  // With an unsupported version neither save nor load touches the stream: both return 0 bytes and
  // only a warning is logged.
  EXPECT_EQ(ref.SaveToStream(buffer, tLessonVersion::lvFuture), 0);
  EXPECT_EQ(ref.LoadFromStream(buffer, tLessonVersion::lvNotSet), 0);
  EXPECT_EQ(buffer.size(), 0);
  EXPECT_TRUE(warnings.Contains("tLessonScoreReference.SaveToStream: Unsupported lesson version"));
  EXPECT_TRUE(warnings.Contains("tLessonScoreReference.LoadFromStream: Unsupported lesson version"));
}

TEST(tLessonScoreReference, SingleEvaluationKeepsTheLatestVoice)
{
  tWarnCatcher warnings;
  tLessonScoreReference ref(cSingle);
  // Under single evaluation, setting a second evaluated voice clears the first, so only bit 2
  // (0x0004) remains and a warning names the count of 2.
  ref.SetVoiceIsEvaluated(1, true);
  ref.SetVoiceIsEvaluated(2, true);
  EXPECT_EQ(ref.GetVoicesEvaluatedSet(), 0x0004);
  EXPECT_EQ(ref.EvaluationVoiceIndex(), 2);
  EXPECT_TRUE(ref.GetVoiceIsEvaluated(2));
  EXPECT_FALSE(ref.GetVoiceIsEvaluated(1));
  EXPECT_TRUE(warnings.Contains("CheckNonMultiVoiceEvaluation: lCount:2 Index:2"));

  tLessonScoreReference multi(cMulti);
  multi.SetVoiceIsEvaluated(1, true);
  multi.SetVoiceIsEvaluated(2, true);
  EXPECT_EQ(multi.GetVoicesEvaluatedSet(), 0x0006);
  // SetEvaluationVoiceIndex replaces the whole evaluated set with the one voice, here bit 5
  // (0x0020), even when several voices are allowed.
  multi.SetEvaluationVoiceIndex(5);  // one voice again, also with multi-voice evaluation
  EXPECT_EQ(multi.GetVoicesEvaluatedSet(), 0x0020);

  // Indexes outside 0 to 15 never touch a flag; accompaniment needs the configuration.
  warnings.Clear();
  ref.SetVoiceIsAccompanying(16, true);
  EXPECT_FALSE(ref.GetVoiceIsEvaluated(-1));
  tLessonScoreReference solo(tScoreRefConfigSet{});
  solo.SetVoiceIsAccompanying(3, true);
  EXPECT_EQ(solo.GetVoicesAccompanyingSet(), 0);
  // The three warnings come in call order, and the last shows that an empty configuration refuses
  // accompaniment without an index error.
  EXPECT_EQ(warnings.Messages(),
            QStringList({"tLessonScoreReference.SetVoiceIsAccompanying: out of range Index:16 Count:16",
                         "tLessonScoreReference.GetVoiceIsEvaluated: out of range Index:-1 Count:16",
                         "tLessonScoreReference.SetVoiceIsAccompanying: Value:1 CanHaveAccompaniment:0"}));
}

TEST(tLessonScoreReference, ApplyToVoicelist)
{
  // Supplies the text of program string 2202, which the code under test reads while building the
  // voice list.
  tProgStrLines lines{{2202, "Chords"}};
  auto score = RepresentativeScore();
  tLessonScoreReference ref(cSingle);
  ref.SetScore(score.get());
  ref.SetEvaluationVoiceIndex(0);
  ref.SetVoiceIsAccompanying(1, true);
  ref.SetPositionsFullScore();
  // SetPositionsFullScore spans the whole score; the evaluated and accompanying strings name
  // voices 1-based, so voice 0 prints "1." and voice 1 prints "2.".
  EXPECT_EQ(ref.PositionStartEndStr(), "2");
  EXPECT_EQ(ref.VoicesEvaluatedStr(), "1.");
  EXPECT_EQ(ref.VoicesAccompanyingStr(), "2.");
  EXPECT_EQ(ref.GetVoicesCanBeEvaluatedCount(), 3);  // not the chord voice
  EXPECT_FALSE(ref.VoiceCanBeEvaluated(3));

  tVoiceListQuestion target(false);
  // The evaluated voice becomes a visible answer voice and the accompanying voice stays visible.
  // The two voices with no role are hidden and muted, while their role is still accompaniment.
  ref.ApplyToVoicelist(target);
  ASSERT_EQ(target.CountRealVoices(true), 4);
  struct tExpect
  {
    bool Visible;
    tVoiceRole Role;
  };
  const tExpect expected[] = {{true, tVoiceRole::vrAnswer},
                              {true, tVoiceRole::vrAccompany},
                              {false, tVoiceRole::vrAccompany},
                              {false, tVoiceRole::vrAccompany}};
  for (int i = 0; i < 4; ++i) {
    tVoiceStaff* voice = target.RealVoices(i);
    EXPECT_EQ(voice->Visible(), expected[i].Visible) << i;
    EXPECT_EQ(voice->Mute(), !expected[i].Visible) << i;
    EXPECT_EQ(voice->VoiceRole(), expected[i].Role) << i;
  }
  // The evaluated voice carries as many items as the score's first voice, so the passage covers
  // the whole score.
  EXPECT_EQ(target.RealVoices(0)->Count(), score->VoiceList()->RealVoices(0)->Count());
  EXPECT_TRUE(target.SheetParams().GetOption(tSheetParamsOption::soShowStaveMarkings));

  // A stored passage that runs far past the score copies what a passage to its end copies.
  ref.SetPositionStart(tNotePosition::Create(1, 0));
  ref.SetPositionEnd(tNotePosition::Create(1, score->BarLength()));
  tVoiceListQuestion toEnd(false);
  ref.ApplyToVoicelist(toEnd);
  // Bar 32000 lies far beyond the score, yet the copy must have the same voices and item counts as
  // the passage that ends at the last bar, because the end is limited to the score.
  ref.SetPositionEnd(tNotePosition::Create(32000, score->BarLength()));
  tVoiceListQuestion farEnd(false);
  ref.ApplyToVoicelist(farEnd);
  ASSERT_EQ(farEnd.Count(), toEnd.Count());
  for (int i = 0; i < toEnd.Count(); ++i)
    EXPECT_EQ(farEnd[i]->Count(), toEnd[i]->Count()) << i;
  EXPECT_GT(toEnd.RealVoices(3)->Count(), 0);  // the chord voice's bar 1
}

TEST(tLessonScoreRefList, StreamPopulateAndTempo)
{
  tReports reports;
  tProgStrLines lines{{1985, "%d references removed."}};
  tScoreLibraryBase lib;
  std::vector<tLibScore*> scores;
  for (int i = 0; i < 5; ++i) {
    // The first two scores get tempo 80 and the other three 90, which sets up the fixed-tempo
    // checks after scores are removed.
    auto score = PlainScore(4, 1, false, i < 2 ? 80 : 90);
    score->SetTimeStamp(46000 + i);
    scores.push_back(score.get());
    lib.ScoreList().Add(std::move(score));
  }
  tLessonScoreRefList list(cSingle);
  tScoreList view(false);
  for (tLibScore* s : scores)
    view.Add(s);
  list.AddScoresFromList(view);
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.CountScores(), 5);

  const QByteArray bytes = Bytes([&](QIODevice& s) { return list.SaveToStream(s, tLessonVersion::lv72); });
  // A 4-byte count followed by five V7 records of 18 bytes each: 8 for the ID, four 16-bit values
  // and two single-byte steps.
  EXPECT_EQ(bytes.size(), 4 + 5 * 18);
  EXPECT_EQ(bytes.left(4), Hex("05 00 00 00"));
  tLessonScoreRefList back(cSingle);
  {
    tReader reader(bytes);
    EXPECT_EQ(back.LoadFromStream(reader.Buffer, tLessonVersion::lv72), bytes.size());
  }
  // Loaded references carry only IDs and stored steps, so they differ from the originals until
  // PopulateScores finds their scores.
  EXPECT_FALSE(back.IsEqual(list));  // positions resolve only against the scores
  EXPECT_TRUE(back.PopulateScores(lib));
  EXPECT_TRUE(back.IsEqual(list));

  // Two of the five scores leave the library.
  tLibScore* gone = scores[1];
  lib.Remove(gone);
  gone = scores[3];
  lib.Remove(gone);
  // PopulateScores drops each reference whose score has left the library and returns false. The
  // one dialog reports the number dropped, using the text of program string 1985.
  EXPECT_FALSE(back.PopulateScores(lib));
  EXPECT_EQ(back.Count(), 3);
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  EXPECT_EQ(reports.fDialogs.Last().Text, "2 references removed.");

  // The remaining scores are 0, 2 and 4 with tempos 80, 90 and 90. A mixed list has no fixed
  // tempo, so -1; after deleting the first, both remaining give 90.
  EXPECT_EQ(back.GetFixedTempo(), -1);  // 80, 90, 90
  back.Delete(0);
  EXPECT_EQ(back.GetFixedTempo(), 90);
  back.Items(0)->SetScore(nullptr);  // a reference without a score counts as 90
  EXPECT_EQ(back.GetFixedTempo(), 90);
  // An empty list has no fixed tempo either.
  EXPECT_EQ(tLessonScoreRefList(cSingle).GetFixedTempo(), -1);

  // A count the stream cannot hold is a read error, before anything is made.
  tReader reader(Hex("FF FF FF FF 00"));
  // Count 0xFFFFFFFF cannot fit in a one-byte remainder, so loading throws before creating any
  // reference and leaves the list empty.
  EXPECT_THROW(back.LoadFromStream(reader.Buffer, tLessonVersion::lv72), eReadError);
  EXPECT_EQ(back.Count(), 0);
  tWarnCatcher warnings;
  tReader future(Hex("FF FF FF FF 00"));
  // At an unsupported version only the 4-byte count is consumed, one warning is logged and nothing
  // is created.
  EXPECT_EQ(back.LoadFromStream(future.Buffer, tLessonVersion::lvFuture), 4);
  EXPECT_EQ(back.Count(), 0);
  EXPECT_EQ(warnings.Count(), 1);
}

TEST(tLessonScoreRefList, EditingOperations)
{
  auto a = PlainScore(4);
  auto b = PlainScore(4);
  b->SetBlobHash(5);
  tLessonScoreRefList list(cSingle);
  list.Add(tLessonScoreReference::CreateFromScore(a.get(), cSingle));
  list.Add(tLessonScoreReference::CreateFromScore(b.get(), cSingle));
  // The clone is inserted right after its source at index 1, so list becomes a, clone, b and
  // CountScores still sees two scores.
  tLessonScoreReference* clone = list.CloneItem(0);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1], clone);
  EXPECT_TRUE(clone->IsEqual(*list[0]));
  EXPECT_EQ(list.CountScores(), 2);
  // Index 3 is past the end of the three-item list and gives null instead of a clone.
  EXPECT_EQ(list.CloneItem(3), nullptr);
  // Moving item 2 by -2 brings b to the front. Moving item 0 by -1 would leave the list, so
  // CheckMove refuses it.
  EXPECT_TRUE(list.CheckMove(2, -2));
  EXPECT_EQ(list[0]->Score(), b.get());
  EXPECT_FALSE(list.CheckMove(0, -1));
  // Two references now point to a; ItemsByUniqueID returns the first of them, at index 1.
  EXPECT_EQ(list.ItemsByUniqueID(a->UniqueId()), list[1]);

  // The score of a changes identity: its references follow; then it is deleted.
  const int64_t oldId = a->UniqueId();
  a->SetBlobHash(77);
  // UpdateScore finds references by the old ID and re-points both to the score's new identity,
  // returning 2. The second call with delete set removes both and leaves only b.
  EXPECT_EQ(list.UpdateScore(oldId, false, a.get()), 2);
  EXPECT_EQ(list.ItemsByUniqueID(a->UniqueId()), list[1]);
  EXPECT_EQ(list.UpdateScore(a->UniqueId(), true, nullptr), 2);
  EXPECT_EQ(list.Count(), 1);
  tWarnCatcher warnings;
  // An ID that no reference uses, with no new score, changes nothing and returns 0, but still logs
  // the warning.
  EXPECT_EQ(list.UpdateScore(1, false, nullptr), 0);
  EXPECT_TRUE(warnings.Contains("tLessonScoreRefList.UpdateScore: aNewScore not assigned"));

  tLessonScoreRefList copy(cSingle);
  // Assign copies each reference into new objects: the items compare equal yet are different
  // pointers.
  copy.Assign(list);
  EXPECT_TRUE(copy.IsEqual(list));
  EXPECT_NE(copy[0], list[0]);
}
