/*
 * Tests the in-memory score library with no database file: tLibScore identity and metadata,
 * tScoreList lookups and sorting, tScoreLibFilter matching, and tScoreLibraryBase writing, copying
 * and removal. A unique id joins a 32-bit blob hash in the high half with the time stamp in tenths
 * of a second in the low half. Lookups by id can also fall back on rounding tolerance or on the
 * hash alone. Time stamps are fractional day numbers; tFakeClock pins the time that new or written
 * scores receive. ScoreWith builds scores with fixed creator, mode, tempo and time signature, and
 * RepresentativeBlob encodes the shared representative score in a chosen voice list version.
 */
#include "library/uScoreLibrary.h"

#include "score/kvVoiceListBuilders.h"
#include "score/uVoiceLists.h"
#include "support/kvFakeClock.h"
#include "support/kvProgStrLines.h"
#include "support/kvReports.h"
#include "support/kvStreamBytes.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Seconds into a day as a date-time.
double At(double aDay, double aSeconds)
{
  // A day has 86400 seconds, so At(46000, 43200) is 46000.5.
  return aDay + aSeconds / 86400.0;
}

std::unique_ptr<tLibScore> ScoreWith(const QString& aTitle, const QString& aComposer, const QString& aCategory,
                                     int aVoices = 1, bool aChords = false)
{
  // Title and composer arrive in the opposite order from the constructor's parameters, so
  // ScoreWith reorders them.
  return std::make_unique<tLibScore>(QStringLiteral("me"), aComposer, aTitle, aCategory, 0, tScaleMode::roMajor, 100,
                                     tTimeSignatureIndex::ts3_4, aChords, aVoices, 4);
}

QByteArray RepresentativeBlob(tVoiceListVersion aVersion)
{
  kvScoreTest::tRepresentativeScore rep;
  return kvScoreTest::Write(*rep.Score, aVersion);
}

}  // namespace

TEST(tLibScore, UniqueIdJoinsHashAndTenthsOfASecond)
{
  tFakeClock clock;
  auto a = ScoreWith("A", "", "");
  auto b = ScoreWith("B", "", "");
  a->SetBlobHash(0xCAFEBABEu);
  b->SetBlobHash(0xCAFEBABEu);
  // 12.31 s and 12.34 s round to the same tenth; 12.34 s and 12.36 s do not.
  a->SetTimeStamp(At(46000, 12 * 60 + 12.31));
  b->SetTimeStamp(At(46000, 12 * 60 + 12.34));
  EXPECT_EQ(a->UniqueId(), b->UniqueId());
  // In tenths of a second, 732.31 s is 7323.1 and 732.34 s is 7323.4, and both round to 7323;
  // 732.36 s is 7323.6 and rounds to 7324.
  a->SetTimeStamp(At(46000, 12 * 60 + 12.36));
  EXPECT_NE(a->UniqueId(), b->UniqueId());

  // High half the hash; low half trunc(t * 864000 + 0.5) modulo 2^32 (today's dates exceed it).
  const double t = b->TimeStamp();
  // A day has 864000 tenths. Day 46000 alone is 39,744,000,000 tenths, well above 2^32
  // (4,294,967,296), so only the low 32 bits of the count survive.
  const auto low = static_cast<uint32_t>(static_cast<uint64_t>(std::trunc(t * 864000.0 + 0.5)) & 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<uint64_t>(b->UniqueId()), (uint64_t(0xCAFEBABEu) << 32) | low);
  // The hash 0xCAFEBABE has its top bit set, so once it is shifted into the high half the int64 id
  // is negative.
  EXPECT_LT(b->UniqueId(), 0);  // read as signed
}

TEST(tLibScore, TiesToEvenIdStillFindsTheScore)
{
  // A time whose tenths end in exactly .5 of an even number: the two roundings differ.
  double t = 0;
  for (int n = 1; n < 100000; ++n) {
    // The loop looks for a time whose product with 864000 is exactly 2n + 0.5 in floating point.
    // Then trunc(x + 0.5) gives 2n + 1, but nearbyint with the default round-half-to-even gives
    // 2n.
    const double candidate = (2.0 * n + 0.5) / 864000.0;
    if (candidate * 864000.0 == 2.0 * n + 0.5) {
      t = candidate;
      break;
    }
  }
  ASSERT_NE(t, 0);
  tScoreList list;
  tLibScore* score = list.Items(list.Add(ScoreWith("x", "", "")));
  score->SetBlobHash(7);
  score->SetTimeStamp(t);
  // MakeUniqueId with time 0 leaves the low half empty, so OR-ing in the even-rounded tenths
  // builds the id that the other rounding would give. It fits because n stays below 100000.
  const int64_t evenId = tLibScore::MakeUniqueId(7, 0) | int64_t(std::nearbyint(t * 864000.0));
  ASSERT_NE(evenId, score->UniqueId());
  // The lookup finds the score even though this id's low half is one tenth below the score's own
  // id.
  EXPECT_EQ(list.GetByUniqueId(evenId), score);
  EXPECT_EQ(list.GetByUniqueId(score->UniqueId()), score);
  // An id four tenths away from the score's own id is not matched.
  EXPECT_EQ(list.GetByUniqueId(evenId + 5), nullptr);
}

TEST(tLibScore, NewScoreDefaults)
{
  tFakeClock clock(46001.25);
  tScoreLibraryBase lib;
  lib.SetDefaultAuthor(QStringLiteral("Teacher"));
  // CreateNewScore takes the library's default author and the clock's time but does not add the
  // score to the library's list.
  auto score = lib.CreateNewScore();
  EXPECT_EQ(score->Creator(), "Teacher");
  EXPECT_EQ(score->Tempo(), 120);
  EXPECT_EQ(score->TimeSignature(), tTimeSignatureIndex::ts4_4);
  // A row id of -1 marks a score that has no database row yet.
  EXPECT_EQ(score->RowId(), -1);
  EXPECT_EQ(score->BlobHash(), 0u);
  EXPECT_TRUE(score->BlobBytes().isEmpty());
  EXPECT_EQ(score->VoiceCount(), 0);
  EXPECT_EQ(score->BarCount(), 0);
  EXPECT_EQ(score->TimeStamp(), 46001.25);
  EXPECT_EQ(lib.ScoreList().Count(), 0);
  EXPECT_EQ(score->VoiceListVersion(), tVoiceListVersion::vlvNotSet);
  // 6720 is four beats of 1680, one bar of 4/4.
  EXPECT_EQ(score->BarLength(), 6720);
  EXPECT_EQ(score->BeatLength(), 1680);
}

TEST(tLibScore, AssignCopiesEverythingAndExactlyTheSourceBlob)
{
  auto source = ScoreWith("Air", "Anon", "Folk", 2, true);
  source->SetBlobBytes(QByteArray("\x03\x01\x02", 3));
  source->SetRowId(12);
  source->SetBlobHash(99);
  auto target = ScoreWith("Old", "Old", "Old");
  target->SetBlobBytes(QByteArray(100, 'z'));
  // Asking for the voice list makes the target hold a decoded list, so the check below shows that
  // Assign drops it.
  target->VoiceList();
  target->Assign(*source);
  // The target's own 100-byte blob is replaced, not merged: the bytes equal the source's exactly.
  EXPECT_EQ(target->BlobBytes(), source->BlobBytes());
  EXPECT_FALSE(target->IsVoiceListAssigned());
  EXPECT_EQ(target->UniqueId(), source->UniqueId());
  EXPECT_EQ(target->RowId(), 12);
  EXPECT_EQ(target->Title(), "Air");
  EXPECT_TRUE(target->Chords());

  auto copy = tLibScore::CreateCopy(*source);
  // CreateCopy keeps the identity but not the row, so the copy would be written as a new row.
  EXPECT_EQ(copy->RowId(), -1);
  EXPECT_EQ(copy->UniqueId(), source->UniqueId());
}

TEST(tLibScore, BlobRoundTripAndMetadata)
{
  kvScoreTest::tRepresentativeScore rep;
  auto score = ScoreWith("Etude", "", "");
  tVoiceListEdit edit(false);
  edit.AssignVoicelist(rep.Score.get(), true);
  // AssignVoiceList encodes the edit into the blob and takes key, mode, time signature, voice and
  // bar counts from it.
  score->AssignVoiceList(&edit);
  EXPECT_EQ(score->VoiceListVersion(), tVoiceListVersion::vlv80);
  EXPECT_EQ(score->Key(), -3);
  EXPECT_EQ(score->ScaleMode(), tScaleMode::roMinor);
  EXPECT_EQ(score->TimeSignature(), tTimeSignatureIndex::ts6_8);
  EXPECT_EQ(score->VoiceCount(), 3);  // the chord voice is not counted
  EXPECT_EQ(score->BarCount(), 2);

  tVoiceListEdit* decoded = score->VoiceList();
  // Passing true counts the chord voice as well, so the result is four where VoiceCount says
  // three.
  EXPECT_EQ(decoded->CountRealVoices(true), 4);
  // Encoding the decoded list again gives identical bytes.
  EXPECT_EQ(kvScoreTest::Write(*decoded, tVoiceListVersion::vlv80), score->BlobBytes());

  // The numbered text supplies the label that VoiceIndexStr and VoiceCountString use for the chord
  // voice.
  tProgStrLines lines{{2202, "Chords"}};
  // Voice indices start at zero but are shown from 1 with a dot.
  EXPECT_EQ(score->VoiceIndexStr(0), "1.");
  EXPECT_EQ(score->VoiceIndexStr(2), "3.");
  EXPECT_EQ(score->VoiceIndexStr(3), "Chords");
  EXPECT_TRUE(score->VoiceIndexHasPitch(1));
  EXPECT_EQ(tLibScore::VoiceCountString(3, true), "3+Chords");
  EXPECT_EQ(tLibScore::VoiceCountString(2, false), "2");
}

TEST(tLibScore, ReadHeaderFromBlob)
{
  struct tCase
  {
    tVoiceListVersion Version;
    bool Chords;
    int VoiceCount;
  };
  // The representative score has four real voices, one of them the chord voice.
  for (const tCase& c : {tCase{tVoiceListVersion::vlv80, true, 3}, tCase{tVoiceListVersion::vlv60, false, 4},
                         tCase{tVoiceListVersion::vlv80in60, true, 3}}) {
    SCOPED_TRACE(int(c.Version));
    QByteArray blob = RepresentativeBlob(c.Version);
    // The score starts with zero voices, so the count checked below can only come from the blob
    // header.
    auto score = ScoreWith("x", "", "", 0, c.Chords);
    tReader reader(blob);
    ASSERT_TRUE(score->ReadHeaderFromBlob(reader.Buffer));
    EXPECT_EQ(score->VoiceCount(), c.VoiceCount);
    EXPECT_EQ(score->TimeSignature(), tTimeSignatureIndex::ts6_8);
    EXPECT_EQ(score->Key(), -3);
    EXPECT_EQ(score->ScaleMode(), tScaleMode::roMinor);
  }
  auto score = ScoreWith("x", "", "");
  // Each of these, including the empty array, must make ReadHeaderFromBlob return false rather
  // than throw.
  for (const QByteArray& bad :
       {QByteArray("\x04", 1), QByteArray(), QByteArray("\x03\x00\x01", 3), QByteArray("\x3C\x01\x01", 3)}) {
    tReader reader(bad);
    EXPECT_FALSE(score->ReadHeaderFromBlob(reader.Buffer)) << bad.toHex().toStdString();
  }
}

TEST(tLibScore, DamagedBlobDecodesToAScoreAndWarns)
{
  tWarnCatcher warnings;
  auto score = ScoreWith("x", "", "");
  QByteArray blob = RepresentativeBlob(tVoiceListVersion::vlv80);
  // Only the first half of the encoded bytes is kept, so decoding cannot read the whole score.
  score->SetBlobBytes(blob.left(blob.size() / 2));
  ASSERT_NE(score->VoiceList(), nullptr);
  // The stored bar count (4) disagrees with what could be read.
  EXPECT_TRUE(warnings.Contains("tLibScore.GetVoiceList: Title:x fBarCount:4 <> Blob.VoiceList.BarCount:"));
  // Once decoding has finished, the stored bar count is replaced by the decoded list's.
  EXPECT_EQ(score->BarCount(), score->VoiceList()->BarCount());
}

TEST(tScoreList, LookupsCategoriesAndSorting)
{
  tScoreList list;
  tLibScore* folk = list.Items(list.Add(ScoreWith("beta", "", "Folk")));
  tLibScore* folk2 = list.Items(list.Add(ScoreWith("Alpha", "", "folk")));
  tLibScore* jazz = list.Items(list.Add(ScoreWith("gamma", "", "Jazz")));
  folk->SetRowId(5);
  folk->SetBlobHash(1);
  folk2->SetBlobHash(1);
  jazz->SetBlobHash(0xFFFFFFFFu);

  QStringList categories;
  list.GetCategoryList(categories);
  // Categories that differ only in letter case are merged, keeping the first spelling, "Folk".
  EXPECT_EQ(categories, QStringList({"Folk", "Jazz"}));

  EXPECT_EQ(list.GetByRowId(5), folk);
  EXPECT_EQ(list.GetByRowId(6), nullptr);
  // Through the hash alone the last of several scores with that blob is found.
  EXPECT_EQ(list.GetByBlobHashId(int64_t(1) << 32 | 12345), folk2);

  list.Sort(false);
  EXPECT_EQ(list[0], folk2);
  EXPECT_EQ(list[1], folk);
  list.Sort(true);  // unsigned: the hash 0xFFFFFFFF comes last
  EXPECT_EQ(list[2], jazz);
}

TEST(tScoreList, IdListSkipsScoresWithoutBars)
{
  tReports reports;
  // The numbered format receives the number of skipped scores for %d, here 1.
  tProgStrLines lines{{1997, "%d scores have no bars."}};
  tScoreList list;
  list.Add(ScoreWith("a", "", ""));
  tLibScore* empty = list.Items(list.Add(ScoreWith("b", "", "")));
  // Taking its header from a freshly created score's voice list leaves this score with no bars, so
  // the id list skips it.
  empty->UpdateFromVoiceList(*tLibScore::CreateForCreator("x")->VoiceList());
  std::vector<int64_t> ids;
  // The return value counts ids put in the list, not scores in the list.
  EXPECT_EQ(list.GetUniqueIdList(ids), 1);
  EXPECT_EQ(ids, std::vector<int64_t>{list[0]->UniqueId()});
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  EXPECT_TRUE(reports.fDialogs.Last().Text.contains("1 scores have no bars."));
}

TEST(tScoreLibFilter, Matching)
{
  // A field that equals the "(All)" text matches anything, like an empty field.
  tProgStrLines lines{{1983, "(All)"}};
  auto score = ScoreWith("Moon River", "Henry Mancini", "Film", 2, true);
  struct tCase
  {
    const char* Category;
    const char* Composer;
    const char* Title;
    int Voices;
    tScoreFilterChordOption Chords;
    bool Match;
  };
  using enum tScoreFilterChordOption;
  // As the cases show, the category must match exactly, composer and title match case-insensitive
  // parts of the text, a voice count of 0 accepts any count, and sfcNo rejects a score with
  // chords.
  const tCase cases[] = {
      {"", "", "", 0, sfcAll, true},        {"(All)", "(All)", "", 0, sfcAll, true}, {"Film", "", "", 0, sfcAll, true},
      {"film", "", "", 0, sfcAll, false},  // the category is compared exactly
      {"", "MANCINI", "", 0, sfcAll, true}, {"", "Bach", "", 0, sfcAll, false},      {"", "", "river", 0, sfcAll, true},
      {"", "", "sea", 0, sfcAll, false},    {"", "", "", 2, sfcYes, true},           {"", "", "", 3, sfcAll, false},
      {"", "", "", 0, sfcNo, false},
  };
  for (const tCase& c : cases) {
    tScoreLibFilter filter;
    filter.SetCategory(c.Category);
    filter.SetComposer(c.Composer);
    filter.SetTitle(c.Title);
    filter.SetVoiceCount(c.Voices);
    filter.SetChords(c.Chords);
    EXPECT_EQ(filter.ScoreMatchFilter(*score), c.Match) << c.Category << "|" << c.Composer << "|" << c.Title;
  }
  tScoreLibFilter filter;
  EXPECT_TRUE(filter.IsEmpty());
  filter.SetDetectErrors(true);
  // The error-detection flag alone makes the filter non-empty, yet this score still matches.
  EXPECT_FALSE(filter.IsEmpty());
  EXPECT_TRUE(filter.ScoreMatchFilter(*score));
}

// The filters compare lower-cased keys that each score keeps: a title or composer set anew after
// a pass is matched by the new text, a filter set anew by its new text.
TEST(tScoreLibFilter, KeysFollowChangedTexts)
{
  auto score = ScoreWith("Moon River", "Henry Mancini", "Film", 2, true);
  tScoreLibFilter filter;
  filter.SetTitle(QStringLiteral("RIVER"));
  EXPECT_TRUE(filter.ScoreMatchFilter(*score));
  score->SetTitle(QStringLiteral("Blue Moon"));
  EXPECT_FALSE(filter.ScoreMatchFilter(*score));
  score->SetTitle(QStringLiteral("Old River"));
  EXPECT_TRUE(filter.ScoreMatchFilter(*score));
  // A title built in place, then the same characters again from another string.
  QString title = score->Title();
  // The title is changed in a copy and set again, so the score's key must be rebuilt from the new
  // text.
  title.replace(QStringLiteral("River"), QStringLiteral("Road"));
  score->SetTitle(title);
  EXPECT_FALSE(filter.ScoreMatchFilter(*score));
  filter.SetTitle(QStringLiteral("road"));
  EXPECT_TRUE(filter.ScoreMatchFilter(*score));

  // Reset clears the title filter, so only the composer decides from here on.
  filter.Reset();
  filter.SetComposer(QStringLiteral("mancini"));
  EXPECT_TRUE(filter.ScoreMatchFilter(*score));
  score->SetComposer(QStringLiteral("Hoagy Carmichael"));
  EXPECT_FALSE(filter.ScoreMatchFilter(*score));
  filter.SetComposer(QStringLiteral("CARMICHAEL"));
  EXPECT_TRUE(filter.ScoreMatchFilter(*score));
  filter.Reset();
  EXPECT_TRUE(filter.ScoreMatchFilter(*score));
}

TEST(tScoreLibraryBase, WriteRemoveCopyAndCategories)
{
  tFakeClock clock(46000.0);
  tScoreLibraryBase lib;
  auto owned = ScoreWith("a", "", "Jazz");
  owned->SetBlobBytes(QByteArray("\x03\x00", 2));
  tLibScore* a = owned.release();
  // Writing without a new id leaves the hash at 0, but the clock's time still becomes the time
  // stamp.
  ASSERT_TRUE(lib.WriteScore(a, false));
  EXPECT_EQ(a->BlobHash(), 0u);
  EXPECT_EQ(a->TimeStamp(), 46000.0);
  clock.SetNow(46000.5);
  ASSERT_TRUE(lib.WriteScore(a, true));
  // Writing a score that is already listed updates it in place.
  EXPECT_EQ(lib.ScoreList().Count(), 1);  // not appended twice
  EXPECT_EQ(a->BlobHash(), tLibScore::HashBlob(QByteArray("\x03\x00", 2)));
  EXPECT_EQ(a->TimeStamp(), 46000.5);

  // A copy of a score the library already has is that score.
  EXPECT_EQ(lib.AddCopyOfScore(a), a);
  auto other = ScoreWith("b", "", "folk");
  // The library stores its own object for a score it does not have, with the same id.
  tLibScore* b = lib.AddCopyOfScore(other.get());
  EXPECT_NE(b, other.get());
  EXPECT_EQ(b->UniqueId(), other->UniqueId());

  // An id from before the time stamp changed finds the score through its blob alone.
  const int64_t staleId = tLibScore::MakeUniqueId(a->BlobHash(), 45000.0);
  // Passing false needs the exact id, and the time half differs; true accepts a match on the blob
  // hash alone.
  EXPECT_EQ(lib.GetScoreByUniqueID(staleId, false), nullptr);
  EXPECT_EQ(lib.GetScoreByUniqueID(staleId, true), a);

  QStringList categories{"stale"};
  // The list is replaced, not added to. "folk" comes before "Jazz", so the order ignores letter
  // case (byte order would put 'J' first).
  EXPECT_EQ(lib.ReadCategories(&categories), 2);
  EXPECT_EQ(categories, QStringList({"folk", "Jazz"}));
  EXPECT_THROW(lib.ReadCategories(nullptr), ESongDatabaseError);

  tScoreLibraryBase target;
  const std::vector<int64_t> ids{b->UniqueId(), 42};
  // Only b's id exists in lib, so one score is copied and 42 is skipped.
  EXPECT_EQ(target.CopyScoresFromLibrary(lib, &ids), 1);
  // Copying everything adds both scores again without checking ids, so target holds 3 entries, two
  // of them with b's id.
  EXPECT_EQ(target.CopyScoresFromLibrary(lib, nullptr), 2);
  EXPECT_EQ(target.ScoreList().Count(), 3);
  EXPECT_NE(target.ScoreList()[0], b);  // copies, not the same objects
  // Only scores whose id is in the list are kept.
  target.RemoveUnusedScores({a->UniqueId()});
  ASSERT_EQ(target.ScoreList().Count(), 1);
  EXPECT_EQ(target.ScoreList()[0]->UniqueId(), a->UniqueId());

  // b is removed once; the repeated id and the unknown 42 add nothing to the count.
  EXPECT_EQ(lib.RemoveIDlist({b->UniqueId(), b->UniqueId(), 42}), 1);
  tLibScore* ref = a;
  EXPECT_TRUE(lib.Remove(ref));
  // Remove clears the caller's pointer, so it cannot be used after the score is freed.
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(lib.TotalCount(), 0);
}

TEST(tScoreLibraryBase, AssignLeavesExactlyOneOwner)
{
  for (const bool sourceOwns : {true, false}) {
    auto source = std::make_unique<tScoreLibraryBase>();
    tLibScore* score = source->ScoreList().Items(source->ScoreList().Add(ScoreWith("a", "", "")));
    auto target = std::make_unique<tScoreLibraryBase>();
    // The flag decides which library frees the shared score; the other one only lists it.
    target->Assign(*source, sourceOwns);
    EXPECT_EQ(target->ScoreList()[0], score);
    // Freeing both libraries in either order frees the score once (the sanitizer build checks).
    if (sourceOwns) {
      target.reset();
      // IsSaneScore tells whether the pointer still refers to a live score, so this shows that the
      // first reset did not free it.
      EXPECT_TRUE(tLibScore::IsSaneScore(score));
      source.reset();
    } else {
      source.reset();
      EXPECT_TRUE(tLibScore::IsSaneScore(score));
      target.reset();
    }
    EXPECT_FALSE(tLibScore::IsSaneScore(score));
  }
}
