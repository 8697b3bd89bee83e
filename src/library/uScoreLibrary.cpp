/*
 * Holds the records of a score library and the list and filter types that work on them. Each
 * tLibScore keeps its score as encoded bytes in an in-memory stream and decodes them into a
 * tVoiceListEdit only when asked; edits are written back to the bytes and copied into the record
 * fields. A score's unique id joins a 32-bit hash of its bytes with the low 32 bits of its scaled
 * time stamp, and lookups, copying and removal all work by that id. tScoreList may or may not own
 * the scores it holds, and tScoreLibraryBase builds add, remove, filter and copy operations on one
 * owning list. A global set of live scores lets a possibly stale pointer be tested before it is
 * used.
 */
#include "library/uScoreLibrary.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uStoredSeeds.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"

#include <QCollator>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>

namespace {

// Live scores, so that a reference can test a pointer that may be stale.
std::mutex gLiveScoresLock;
// The set is a function-local static, so it exists before the first score is built; any access to
// it is made under gLiveScoresLock.
std::unordered_set<const tLibScore*>& LiveScores()
{
  static std::unordered_set<const tLibScore*> scores;
  return scores;
}

// The low 32 bits of a whole number held in a double (NaN gives 0, the rest wraps).
uint32_t Low32(double aValue)
{
  if (std::isnan(aValue))
    return 0;
  // fmod keeps the sign, so negative values wrap through the unsigned cast, for example -1.0 gives
  // 4294967295.
  const double wrapped = std::fmod(aValue, 4294967296.0);
  const int64_t whole = static_cast<int64_t>(wrapped);
  return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

int64_t JoinId(uint32_t aHash, uint32_t aTime)
{
  // The hash fills the high 32 bits and the time the low 32, so the hash can be read back with a
  // right shift by 32.
  return static_cast<int64_t>((static_cast<uint64_t>(aHash) << 32) | aTime);
}

// The real voice of a score, nullptr outside its voices (without the score's report).
tVoiceStaff* RealVoiceOrNull(const tVoiceListStaff& aList, int aIndex)
{
  // Any index outside the real voices gives nullptr rather than reaching into the list.
  return aIndex >= 0 && aIndex < aList.CountRealVoices(true) ? aList.RealVoices(aIndex) : nullptr;
}

bool IsChordQualityVoice(const tVoiceStaff* aVoice)
{
  return dynamic_cast<const tVoiceChordQuality*>(aVoice) != nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tLibScore

tLibScore::tLibScore(const QString& aCreator, const QString& aComposer, const QString& aTitle, const QString& aCategory,
                     int32_t aKey, tScaleMode aScaleMode, int32_t aTempo, tTimeSignatureIndex aTimeSignature,
                     bool aChords, int32_t aVoiceCount, int32_t aBarCount)
    : fTitle(aTitle), fComposer(aComposer), fCreator(aCreator), fCategory(aCategory), fKey(aKey),
      fScaleMode(aScaleMode), fTempo(aTempo), fTimeSignature(aTimeSignature), fBarCount(aBarCount),
      fVoiceCount(aVoiceCount), fChords(aChords), fTimeStamp(gClock().Now())
{
  // The stream is opened for both directions so the blob can be read and then replaced in place.
  fStream.open(QIODevice::ReadWrite);
  std::lock_guard lock(gLiveScoresLock);
  LiveScores().insert(this);
}

tLibScore::~tLibScore()
{
  {
    std::lock_guard lock(gLiveScoresLock);
    LiveScores().erase(this);
  }
  // Clearing the marker makes IsSane fail for any pointer that still refers to this object.
  fIsSaneObject = 0;
}

bool tLibScore::IsSaneScore(const tLibScore* aScore)
{
  if (aScore == nullptr)
    return false;
  std::lock_guard lock(gLiveScoresLock);
  // Membership is tested before the object is touched, so a freed pointer is never dereferenced.
  return LiveScores().count(aScore) > 0 && aScore->IsSane();
}

std::unique_ptr<tLibScore> tLibScore::CreateForCreator(const QString& aCreator)
{
  auto score = std::make_unique<tLibScore>(aCreator, QString(), QString(), QString(), 0, tScaleMode::roMajor, 120,
                                           tTimeSignatureIndex::ts4_4, false, 0, 0);
  // An empty decoded score has no time; a new score starts in the record's 4/4.
  tVoiceListEdit* list = score->VoiceList();
  // The record's time signature is pushed into the empty list so that the following update does
  // not lose it.
  list->TimeSignature().SetIndex(score->fTimeSignature);
  score->UpdateFromVoiceList(*list);
  return score;
}

std::unique_ptr<tLibScore> tLibScore::CreateCopy(const tLibScore& aSource)
{
  auto score = std::make_unique<tLibScore>(aSource.Creator(), QString(), QString(), QString(), 0, tScaleMode::roMajor,
                                           120, tTimeSignatureIndex::ts4_4, false, 0, 0);
  score->Assign(aSource);
  // The copy drops the source's row id, so a row-id lookup does not mistake it for the source.
  score->fRowId = -1;
  return score;
}

void tLibScore::Assign(const tLibScore& aSource)
{
  if (&aSource == this)
    return;
  fRowId = aSource.fRowId;
  fBlobHash = aSource.fBlobHash;
  fTimeStamp = aSource.fTimeStamp;
  fBarCount = aSource.fBarCount;
  fTitle = aSource.fTitle;
  fComposer = aSource.fComposer;
  fCategory = aSource.fCategory;
  fCreator = aSource.fCreator;
  fKey = aSource.fKey;
  fScaleMode = aSource.fScaleMode;
  fTempo = aSource.fTempo;
  fTimeSignature = aSource.fTimeSignature;
  fVoiceCount = aSource.fVoiceCount;
  fEditVoiceIndex = aSource.fEditVoiceIndex;
  fChords = aSource.fChords;
  fPlayInSwing = aSource.fPlayInSwing;
  SetBlobBytes(aSource.BlobBytes());
  // Dropping the cached list makes the next VoiceList call decode the bytes that were just copied.
  fVoiceList.reset();
}

void tLibScore::SetBlobBytes(const QByteArray& aBytes)
{
  fStream.buffer() = aBytes;
  fStream.seek(0);
}

tVoiceListEdit* tLibScore::VoiceList()
{
  // Decoding is lazy and happens at most once, until Assign, AssignVoiceList or an overwritten
  // cache drops the list.
  if (!fVoiceList) {
    fVoiceList = std::make_unique<tVoiceListEdit>(false);
    LoadVoiceListFromBlob(fVoiceList.get());
  }
  const int32_t loaded = fVoiceList->BarCount();
  if (loaded != fBarCount && fVoiceList->TimeSignature().Index() != tTimeSignatureIndex::tsNoTime)
    kvWarnInternal(
        OSFormat(QStringLiteral("tLibScore.GetVoiceList: Title:%s fBarCount:%d <> Blob.VoiceList.BarCount:%d"),
                 {fTitle, fBarCount, loaded}));
  // The decoded bar count wins over the stored field, with or without a warning; the warning is
  // skipped for scores without time, where the counts may legitimately differ.
  fBarCount = loaded;
  return fVoiceList.get();
}

bool tLibScore::LoadVoiceListFromBlob(tVoiceListStaff* aVoiceList)
{
  if (aVoiceList == nullptr)
    return false;
  fStream.seek(0);
  if (fStream.size() > 0) {
    bool hasUnknownData = false;
    // The result is true even when reading failed or threw, because the list then keeps whatever
    // was read before the problem.
    try {
      if (!aVoiceList->ReadStream(fStream, hasUnknownData))
        kvWarnInternal(
            QStringLiteral("tLibScore.LoadVoiceListFromBlob: the score stream could not be read to its end"));
    } catch (const std::runtime_error& e) {
      // A damaged blob gives what was read before the damage.
      kvWarnInternal(QStringLiteral("tLibScore.LoadVoiceListFromBlob: ") + QString::fromStdString(e.what()));
    }
    // Rewinding leaves the stream ready for the next reader.
    fStream.seek(0);
  }
  return true;
}

bool tLibScore::SaveVoiceListToBlob(tVoiceListStaff* aVoiceList, tVoiceListVersion aVersion)
{
  if (aVoiceList == nullptr)
    return false;
  QByteArray bytes;
  {
    // The inner scope closes the buffer before its bytes are handed to the stream.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aVoiceList->WriteStream(buffer, aVersion, {});
  }
  SetBlobBytes(bytes);
  return true;
}

void tLibScore::AssignVoiceList(tVoiceListEdit* aVoiceList)
{
  if (aVoiceList == nullptr)
    return;
  SaveVoiceListToBlob(aVoiceList, tVoiceListVersion::vlv80);
  // The caller's list is only encoded, never kept; the next VoiceList call decodes its own copy
  // from the new bytes.
  fVoiceList.reset();
  UpdateFromVoiceList(*aVoiceList);
}

void tLibScore::VoiceListChanged()
{
  if (!fVoiceList)
    return;
  SaveVoiceListToBlob(fVoiceList.get(), tVoiceListVersion::vlv80);
  UpdateFromVoiceList(*fVoiceList);
}

tVoiceListVersion tLibScore::VoiceListVersion()
{
  if (fStream.size() == 0)
    return tVoiceListVersion::vlvNotSet;
  // The version is read from the first byte of the blob; rewinding keeps later reads starting at
  // the beginning.
  const auto first = static_cast<uint8_t>(fStream.data().at(0));
  fStream.seek(0);
  return ByteToVoiceListVersion(first);
}

void tLibScore::UpdateFromVoiceList(tVoiceListStaff& aVoiceList)
{
  fEditVoiceIndex = aVoiceList.GetSelectedVoiceIndex();
  fKey = aVoiceList.Key().Signature();
  fScaleMode = aVoiceList.Key().Scale();
  // A list without a set time signature leaves the record's value unchanged.
  if (aVoiceList.TimeSignature().Index() != tTimeSignatureIndex::tsNotSet)
    fTimeSignature = aVoiceList.TimeSignature().Index();
  fBarCount = aVoiceList.BarCount();
  fPlayInSwing = {};
  fPlayInSwing.Set(tSwingPlayV5::spV5Swing8, aVoiceList.Swing8th());
  fPlayInSwing.Set(tSwingPlayV5::spV5Swing16, aVoiceList.Swing16th());
  // The swing bits are rebuilt from nothing, so a flag the list no longer has is cleared.
  fVoiceCount = aVoiceList.CountRealVoices(false);
}

bool tLibScore::ReadHeaderFromBlob(QIODevice& aStream)
{
  tVoiceListHeaderInfo info;
  if (!tVoiceListStaff::ReadHeaderOnly(aStream, info))
    return false;
  fVoiceCount = info.VoiceCount;
  fTimeSignature = info.TimeSignature;
  fKey = info.KeySignature;
  fScaleMode = info.ScaleMode;
  // Only the two low bits of the header's swing value are kept.
  fPlayInSwing = tSwingPlayV5file::FromBits(info.Swing & 3);
  // With chords on, the header count includes one voice that this record does not count.
  if (fChords)
    fVoiceCount -= 1;
  return true;
}

int64_t tLibScore::MakeUniqueId(uint32_t aBlobHash, double aTimeStamp)
{
  // Rounding is half up: a time stamp whose scaled value is 2.5 gives 3 in the low half of the id.
  return JoinId(aBlobHash, Low32(std::trunc(aTimeStamp * 864000.0 + 0.5)));
}

int64_t tLibScore::UniqueId() const
{
  return MakeUniqueId(fBlobHash, fTimeStamp);
}

bool tLibScore::CompareID(int64_t aId) const
{
  if (aId == UniqueId())
    return true;
  // The second form rounds with nearbyint, which in the default mode rounds half to even, so 2.5
  // gives 2. Either spelling of the id therefore matches, and the two can differ only when the
  // scaled value ends in exactly .5.
  return aId == JoinId(fBlobHash, Low32(std::nearbyint(fTimeStamp * 864000.0)));
}

uint32_t tLibScore::HashBlob(const QByteArray& aBytes)
{
  uint32_t hash = 0;
  // MurmurHash3 x86 32-bit over every byte of the blob, with the stored seed.
  return MurmurHash3_x86_32(aBytes.constData(), int32_t(aBytes.size()), hash, cScoreBlobHashSeed);
}

QString tLibScore::VoiceCountString(int32_t aVoiceCount, bool aChords)
{
  QString text = QString::number(aVoiceCount);
  if (aChords)
    text += QStringLiteral("+") + gProgStr.Lines(2202);
  return text;
}

QString tLibScore::VoiceIndexStr(int aRealVoiceIndex)
{
  tVoiceListEdit* list = VoiceList();
  // A chord-quality voice is labelled with the chord text instead of a number.
  if (IsChordQualityVoice(RealVoiceOrNull(*list, aRealVoiceIndex)))
    return gProgStr.Lines(2202);
  int count = 0;
  // Chord-quality voices are skipped in the numbering; with voices melody, chords and bass, index
  // 2 counts 2 and gives "2.".
  for (int i = 0; i <= aRealVoiceIndex; ++i) {
    const tVoiceStaff* voice = RealVoiceOrNull(*list, i);
    if (voice != nullptr && !IsChordQualityVoice(voice))
      ++count;
  }
  return QString::number(count) + QStringLiteral(".");
}

bool tLibScore::VoiceIndexHasPitch(int aRealVoiceIndex)
{
  const tVoiceStaff* voice = RealVoiceOrNull(*VoiceList(), aRealVoiceIndex);
  const tStave* stave = voice != nullptr ? voice->GetStave() : nullptr;
  if (stave == nullptr)
    return false;
  using enum tClefType;
  const tClefType clef = stave->ClefType();
  // Only G, F, C and G-octave-lower clefs count as pitched; any other clef or a missing stave
  // gives false.
  return clef == ctG || clef == ctF || clef == ctC || clef == ctG_8vb;
}

bool tLibScore::VoiceIndexIsPolyphonic(int aRealVoiceIndex)
{
  const tVoiceStaff* voice = RealVoiceOrNull(*VoiceList(), aRealVoiceIndex);
  return voice != nullptr && voice->GetIsPolyphonic();
}

int32_t tLibScore::BarLength() const
{
  return tTimeSignatureList::GetBarLength(fTimeSignature);
}

int32_t tLibScore::BeatLength() const
{
  return tTimeSignatureList::GetBeatLength(fTimeSignature);
}

// ---------------------------------------------------------------------------------------------
// tScoreList

tScoreList::~tScoreList()
{
  Clear();
}

int tScoreList::IndexOf(const tLibScore* aScore) const
{
  const auto it = std::find(fItems.begin(), fItems.end(), aScore);
  return it == fItems.end() ? -1 : int(it - fItems.begin());
}

int tScoreList::Add(tLibScore* aScore)
{
  fItems.push_back(aScore);
  return Count() - 1;
}

void tScoreList::Insert(int aIndex, tLibScore* aScore)
{
  // An index equal to Count is allowed and appends.
  if (aIndex < 0 || aIndex > Count())
    throw std::out_of_range("tScoreList.Insert: index out of range");
  fItems.insert(fItems.begin() + aIndex, aScore);
}

tLibScore* tScoreList::Extract(tLibScore* aScore)
{
  const int index = IndexOf(aScore);
  if (index < 0)
    return nullptr;
  // Extract never frees the score, whatever the list's ownership.
  fItems.erase(fItems.begin() + index);
  return aScore;
}

int tScoreList::Remove(tLibScore* aScore)
{
  const int index = IndexOf(aScore);
  if (index >= 0)
    Delete(index);
  return index;
}

void tScoreList::Delete(int aIndex)
{
  // at() throws std::out_of_range for a bad index before anything is erased.
  tLibScore* score = fItems.at(size_t(aIndex));
  fItems.erase(fItems.begin() + aIndex);
  if (fOwnsObjects)
    delete score;
}

void tScoreList::Clear()
{
  std::vector<tLibScore*> items;
  // The list is emptied before any score is deleted, so destructors never see freed entries.
  items.swap(fItems);
  if (fOwnsObjects)
    for (tLibScore* score : items)
      delete score;
}

tLibScore* tScoreList::GetByRowId(int64_t aRowId) const
{
  for (tLibScore* score : fItems)
    if (score->RowId() == aRowId)
      return score;
  return nullptr;
}

tLibScore* tScoreList::GetByUniqueId(int64_t aUniqueId) const
{
  for (tLibScore* score : fItems)
    if (score->CompareID(aUniqueId))
      return score;
  return nullptr;
}

tLibScore* tScoreList::GetByBlobHashId(int64_t aUniqueId) const
{
  // Only the hash half of the id is compared, and the search runs from the end, so the most
  // recently added match wins.
  const auto hash = static_cast<uint32_t>(static_cast<uint64_t>(aUniqueId) >> 32);
  for (auto it = fItems.rbegin(); it != fItems.rend(); ++it)
    if ((*it)->BlobHash() == hash)
      return *it;
  return nullptr;
}

void tScoreList::GetCategoryList(QStringList& aStringList) const
{
  // Duplicates are found without regard to case, so the first spelling met is the one kept.
  for (const tLibScore* score : fItems)
    if (!aStringList.contains(score->Category(), Qt::CaseInsensitive))
      aStringList.append(score->Category());
}

// Ids are appended to what the list already holds. Scores without bars are left out and counted in
// a single hint.
int tScoreList::GetUniqueIdList(std::vector<int64_t>& aScoreIdList) const
{
  int added = 0;
  int skipped = 0;
  for (const tLibScore* score : fItems) {
    if (score->BarCount() > 0) {
      aScoreIdList.push_back(score->UniqueId());
      ++added;
    } else {
      ++skipped;
    }
  }
  if (skipped > 0)
    OSShowMessageHint(tOSMessageType::omtGeneral, OSFormat(gProgStr.Lines(1997), {skipped}), QString());
  return added;
}

void tScoreList::Sort(bool aByID)
{
  if (aByID) {
    std::sort(fItems.begin(), fItems.end(), [](const tLibScore* a, const tLibScore* b) {
      // Comparing as unsigned puts ids whose hash has its top bit set after the others instead of
      // first.
      return static_cast<uint64_t>(a->UniqueId()) < static_cast<uint64_t>(b->UniqueId());
    });
    return;
  }
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(fItems.begin(), fItems.end(),
            [&](const tLibScore* a, const tLibScore* b) { return collator.compare(a->Title(), b->Title()) < 0; });
}

// The key is rebuilt only when the text is no longer the one the key was made from, so repeated
// filtering reuses the lowered text.
const QString& tLibScore::LowerKey(const QString& aText, QString& aKeyOf, QString& aKey)
{
  // aKeyOf is a shared copy of the text the key was made from: while it keeps that text's
  // characters alive, no other text can have them at the same place, so the same place and length
  // mean the same text.
  if (aText.constData() != aKeyOf.constData() || aText.size() != aKeyOf.size()) {
    aKey = aText.toLower();
    aKeyOf = aText;
  }
  return aKey;
}

// ---------------------------------------------------------------------------------------------
// tScoreLibFilter

void tScoreLibFilter::Reset()
{
  fCategory.clear();
  fTitle.clear();
  fComposer.clear();
  fTitleKey.clear();
  fComposerKey.clear();
  fVoiceCount = 0;
  fChords = tScoreFilterChordOption::sfcAll;
  fDetectErrors = false;
}

bool tScoreLibFilter::IsEmpty() const
{
  return fCategory.isEmpty() && fComposer.isEmpty() && fTitle.isEmpty() && fVoiceCount == 0 &&
         fChords == tScoreFilterChordOption::sfcAll && !fDetectErrors;
}

bool tScoreLibFilter::ScoreMatchFilter(const tLibScore& aScore) const
{
  // The "all" entry lifts the category and composer conditions but not the title one.
  const QString& all = gProgStr.Lines(1983);
  // Category comparison is exact and case-sensitive, while composer and title test for a lowered
  // substring.
  if (!fCategory.isEmpty() && fCategory != all && aScore.Category() != fCategory)
    return false;
  if (!fComposer.isEmpty() && fComposer != all && !aScore.ComposerKey().contains(fComposerKey))
    return false;
  if (fVoiceCount > 0 && aScore.VoiceCount() != fVoiceCount)
    return false;
  if (fChords == tScoreFilterChordOption::sfcYes && !aScore.Chords())
    return false;
  if (fChords == tScoreFilterChordOption::sfcNo && aScore.Chords())
    return false;
  if (!fTitle.isEmpty() && !aScore.TitleKey().contains(fTitleKey))
    return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// tScoreLibraryBase

tScoreLibraryBase::tScoreLibraryBase() : fScoreList(std::make_unique<tScoreList>(true)) {}

tScoreLibraryBase::~tScoreLibraryBase() = default;

int tScoreLibraryBase::GetTotalCount()
{
  return fScoreList->Count();
}

void tScoreLibraryBase::RemoveScores(tScoreList& aScores)
{
  // The entries are this library's scores: the given list must never free them as well.
  aScores.SetOwnsObjects(false);
  // Remove takes its argument by reference and nulls it, so a local copy is passed and the entries
  // of aScores stay as they were.
  for (int i = 0; i < aScores.Count(); ++i) {
    tLibScore* score = aScores[i];
    Remove(score);
  }
}

void tScoreLibraryBase::Refresh() {}

bool tScoreLibraryBase::LoadFromStream(QIODevice& /*aStream*/, int64_t /*aChunkSize*/)
{
  kvAssert(false, "_ERRINTERNAL_tScoreLibraryBase.LoadFromStream: Not implemented in descending class");
  return false;
}

int tScoreLibraryBase::SaveToStream(QIODevice& /*aStream*/, tVoiceListVersion /*aVoiceListVersion*/)
{
  kvAssert(false, "_ERRINTERNAL_tScoreLibraryBase.SaveToStream: Not implemented in descending class");
  return 0;
}

tLibScore* tScoreLibraryBase::AddCopyOfScore(tLibScore* aScore)
{
  if (aScore == nullptr)
    return nullptr;
  // A score whose id is already present is not copied again; the existing entry is returned
  // instead.
  if (tLibScore* existing = GetScoreByUniqueID(aScore->UniqueId(), false))
    return existing;
  tLibScore* copy = tLibScore::CreateCopy(*aScore).release();
  fScoreList->Add(copy);
  return copy;
}

bool tScoreLibraryBase::WriteScore(tLibScore* aScore, bool aUpdateID)
{
  if (aScore == nullptr)
    return false;
  // A new time stamp, and a new hash when there are bytes, change the unique id; an empty blob
  // keeps the old hash.
  if (aUpdateID) {
    aScore->SetTimeStamp(gClock().Now());
    if (!aScore->BlobBytes().isEmpty())
      aScore->SetBlobHash(tLibScore::HashBlob(aScore->BlobBytes()));
  }
  if (!fScoreList->Contains(aScore))
    fScoreList->Add(aScore);
  return true;
}

bool tScoreLibraryBase::Remove(tLibScore*& aScore)
{
  const bool found = fScoreList->Remove(aScore) >= 0;
  aScore = nullptr;
  return found;
}

int tScoreLibraryBase::RemoveIDlist(const std::vector<int64_t>& aIdList)
{
  int removed = 0;
  for (const int64_t id : aIdList) {
    tLibScore* score = fScoreList->GetByUniqueId(id);
    // A local pointer is passed because Remove nulls its argument.
    if (score != nullptr && Remove(score))
      ++removed;
  }
  return removed;
}

int tScoreLibraryBase::GetFilteredScorelist(tScoreList& aScoreList, const tScoreLibFilter& aFilter)
{
  int count = 0;
  // The matching scores are shared, not copied, so aScoreList must not own them.
  for (tLibScore* score : *fScoreList)
    if (aFilter.ScoreMatchFilter(*score)) {
      aScoreList.Add(score);
      ++count;
    }
  return count;
}

int tScoreLibraryBase::ReadCategories(QStringList* aCategoriesList)
{
  if (aCategoriesList == nullptr)
    throw ESongDatabaseError(ClassName() + QStringLiteral(".ReadCategories: aCategoriesList not assigned"));
  QStringList categories;
  fScoreList->GetCategoryList(categories);
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(categories.begin(), categories.end(),
            [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  aCategoriesList->clear();
  aCategoriesList->append(categories);
  return int(categories.size());
}

void tScoreLibraryBase::Assign(tScoreLibraryBase& aScoreLib, bool aSourceOwnsObjects)
{
  if (&aScoreLib == this)
    return;
  // Both lists now hold the same pointers, and only one of them may keep ownership.
  for (tLibScore* score : *aScoreLib.fScoreList)
    fScoreList->Add(score);
  if (aSourceOwnsObjects)
    fScoreList->SetOwnsObjects(false);
  else
    aScoreLib.fScoreList->SetOwnsObjects(false);
}

std::unique_ptr<tLibScore> tScoreLibraryBase::CreateNewScore() const
{
  return tLibScore::CreateForCreator(fDefaultAuthor);
}

tLibScore* tScoreLibraryBase::GetScoreByUniqueID(int64_t aUniqueID, bool aAllowBlobHashOnly) const
{
  tLibScore* score = fScoreList->GetByUniqueId(aUniqueID);
  // The hash-only fallback finds a score whose bytes match even after its time stamp has changed.
  if (score == nullptr && aAllowBlobHashOnly)
    score = fScoreList->GetByBlobHashId(aUniqueID);
  return score;
}

int tScoreLibraryBase::CopyScoresFromLibrary(const tScoreLibraryBase& aSrcLibrary,
                                             const std::vector<int64_t>* aScoreIdsToCopy)
{
  if (aScoreIdsToCopy == nullptr) {
    for (const tLibScore* score : aSrcLibrary.ScoreList())
      fScoreList->Add(tLibScore::CreateCopy(*score));
    // Every score of the source is copied, so the count is simply the size of the source list.
    return aSrcLibrary.ScoreList().Count();
  }
  int count = 0;
  for (const int64_t id : *aScoreIdsToCopy)
    if (const tLibScore* score = aSrcLibrary.GetScoreByUniqueID(id, false)) {
      fScoreList->Add(tLibScore::CreateCopy(*score));
      ++count;
    }
  return count;
}

void tScoreLibraryBase::RemoveUnusedScores(const std::vector<int64_t>& aScoreIdsInUse)
{
  // Walking backwards keeps every index not yet visited valid while scores are removed.
  for (int i = fScoreList->Count() - 1; i >= 0; --i) {
    tLibScore* score = fScoreList->Items(i);
    if (std::find(aScoreIdsInUse.begin(), aScoreIdsInUse.end(), score->UniqueId()) == aScoreIdsInUse.end())
      Remove(score);
  }
}

bool tScoreLibraryBase::CheckFixScoreIncompleteBars(tLibScore& aScore)
{
  tVoiceListEdit* list = aScore.VoiceList();
  if (!list->HasIncompleteBars())
    return false;
  // Syncing the voice lengths changes the decoded list, so the fixed list is written back to the
  // blob and the record fields right away.
  list->SyncVoiceLengths();
  aScore.VoiceListChanged();
  return true;
}
