#pragma once
// The score library's records: one library score (tLibScore) with the metadata the browser,
// the filters and the exercise setups read without decoding its music, the owning list of
// scores (tScoreList), the browser's filter (tScoreLibFilter) and the abstract library
// (tScoreLibraryBase) that the score database and the score lists inside streams implement.
//
// The music of a score is its blob, a score stream (score/uVoiceLists.h); the decoded score is
// made from it on first use. A score's unique id joins the blob's hash and its time stamp in
// tenths of a second; every reference to a library score uses it.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"
#include "theory/uNote.h"
#include "theory/uTimeSignature.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QIODevice;
class tVoiceListEdit;
class tVoiceListStaff;

// Errors of the score library.
class ESongDatabaseError : public std::runtime_error
{
public:
  explicit ESongDatabaseError(const std::string& aMessage) : std::runtime_error(aMessage) {}
  explicit ESongDatabaseError(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
};

// A modifying statement while the library is read-only.
class ESongDatabaseIOError : public ESongDatabaseError
{
public:
  using ESongDatabaseError::ESongDatabaseError;
};

// Swing playback of eighths (bit 0) and sixteenths (bit 1), stored as one byte.
enum class tSwingPlayV5 : uint8_t { spV5Swing8, spV5Swing16 };
KV_ENUM_LAST(tSwingPlayV5, spV5Swing16)
using tSwingPlayV5file = tSet<tSwingPlayV5>;

// ---------------------------------------------------------------------------------------------

class tLibScore
{
public:
  // Live-object marker values.
  static constexpr uint64_t cSaneMarker = 0x4B564C4942534352ull;

  // All fields given; RowId -1, BlobHash 0, EditVoiceIndex -1, no swing, no decoded score, an
  // empty blob, TimeStamp now (the program's clock).
  tLibScore(const QString& aCreator, const QString& aComposer, const QString& aTitle, const QString& aCategory,
            int32_t aKey, tScaleMode aScaleMode, int32_t aTempo, tTimeSignatureIndex aTimeSignature, bool aChords,
            int32_t aVoiceCount, int32_t aBarCount);
  virtual ~tLibScore();
  tLibScore(const tLibScore&) = delete;
  tLibScore& operator=(const tLibScore&) = delete;

  // A new score of that creator: 4/4, tempo 120, C major, metadata from an empty decoded
  // score; the blob stays empty.
  static std::unique_ptr<tLibScore> CreateForCreator(const QString& aCreator);
  // A copy of the source (Assign) that is not stored anywhere (RowId -1).
  static std::unique_ptr<tLibScore> CreateCopy(const tLibScore& aSource);

  // Copies the metadata, the row id, the hash and the time stamp; the blob becomes an exact copy
  // of the source's; the own decoded score is dropped (decoded again on next use).
  virtual void Assign(const tLibScore& aSource);

  bool IsSane() const { return fIsSaneObject == cSaneMarker; }
  // Defined behaviour for any address, also one of a freed score.
  static bool IsSaneScore(const tLibScore* aScore);

  // ---- the decoded score ----
  bool IsVoiceListAssigned() const { return fVoiceList != nullptr; }
  // Decodes the blob on first use; never nullptr (an empty or unreadable blob gives an empty or
  // partly read score). BarCount follows the decoded score.
  tVoiceListEdit* VoiceList();
  tVoiceListEdit* GetVoiceList() { return VoiceList(); }
  // Reads the blob into aVoiceList; False only when aVoiceList is nullptr.
  bool LoadVoiceListFromBlob(tVoiceListStaff* aVoiceList);
  // Replaces the blob by aVoiceList written in aVersion; False only when aVoiceList is nullptr.
  bool SaveVoiceListToBlob(tVoiceListStaff* aVoiceList, tVoiceListVersion aVersion);
  // Stores aVoiceList (the caller keeps it) as the blob and takes its metadata; the own decoded
  // score is dropped.
  void AssignVoiceList(tVoiceListEdit* aVoiceList);
  // After an edit of the decoded score: stores it again and takes its metadata.
  void VoiceListChanged();
  // The layout of the blob by its first byte; vlvNotSet for an empty blob.
  tVoiceListVersion VoiceListVersion();
  void UpdateFromVoiceList(tVoiceListStaff& aVoiceList);
  // Fills voice count, time signature, key, mode and swing from the header of a score stream at
  // the stream's position, without decoding the score. False for a short header or a version
  // without one.
  bool ReadHeaderFromBlob(QIODevice& aStream);

  // ---- the score record of a score list inside a stream ----
  // Writes title, composer, category, time stamp, tempo, bar count, chords, blob hash, blob size
  // and blob; a blob in another version is first re-encoded in aVoiceListVersion (the score
  // keeps the re-encoded blob and its hash). The bytes written.
  int WriteToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion);
  // Reads one record into this score; the blob size is checked against the bytes left before
  // anything is allocated. Key, mode, time signature, voice count and swing come from the
  // blob's header. False for a short record, a blob size of 0 or less, or an unreadable header.
  bool ReadFromStream(QIODevice& aStream);

  // ---- identity ----
  // (BlobHash << 32) | low 32 bits of trunc(TimeStamp * 864000 + 0.5).
  int64_t UniqueId() const;
  int64_t GetUniqueId() const { return UniqueId(); }
  // The unique id, or the same id built with the time rounded half to even.
  bool CompareID(int64_t aId) const;
  // The id that a hash and a time stamp give.
  static int64_t MakeUniqueId(uint32_t aBlobHash, double aTimeStamp);
  // The hash of a blob's bytes with the library's fixed seed.
  static uint32_t HashBlob(const QByteArray& aBytes);

  // ---- texts ----
  // The count, then "+" and the chord voice's label (UI string 2202) when aChords.
  static QString VoiceCountString(int32_t aVoiceCount, bool aChords);
  QString VoiceCountString() const { return VoiceCountString(fVoiceCount, fChords); }
  // The chord voice's label for a chord-quality voice, otherwise "n." counting only the voices
  // that are not chord-quality voices.
  QString VoiceIndexStr(int aRealVoiceIndex);
  // The voice's stave has a pitched clef.
  bool VoiceIndexHasPitch(int aRealVoiceIndex);
  bool VoiceIndexIsPolyphonic(int aRealVoiceIndex);

  // ---- properties ----
  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue) { fTitle = aValue; }
  const QString& Composer() const { return fComposer; }
  void SetComposer(const QString& aValue) { fComposer = aValue; }
  // The title and the composer lower-cased, for the filters: made once per text, again only after
  // the text changed.
  const QString& TitleKey() const { return LowerKey(fTitle, fTitleKeyOf, fTitleKey); }
  const QString& ComposerKey() const { return LowerKey(fComposer, fComposerKeyOf, fComposerKey); }
  const QString& Creator() const { return fCreator; }
  void SetCreator(const QString& aValue) { fCreator = aValue; }
  const QString& Category() const { return fCategory; }
  void SetCategory(const QString& aValue) { fCategory = aValue; }
  int32_t Key() const { return fKey; }
  tScaleMode ScaleMode() const { return fScaleMode; }
  int32_t Tempo() const { return fTempo; }
  void SetTempo(int32_t aValue) { fTempo = aValue; }
  tTimeSignatureIndex TimeSignature() const { return fTimeSignature; }
  int32_t BarCount() const { return fBarCount; }
  int32_t VoiceCount() const { return fVoiceCount; }
  int32_t EditVoiceIndex() const { return fEditVoiceIndex; }
  bool Chords() const { return fChords; }
  void SetChords(bool aValue) { fChords = aValue; }
  double TimeStamp() const { return fTimeStamp; }
  void SetTimeStamp(double aValue) { fTimeStamp = aValue; }
  tSwingPlayV5file PlayInSwing() const { return fPlayInSwing; }
  // The score stream, open for reading and writing.
  QBuffer& Blob() { return fStream; }
  const QByteArray& BlobBytes() const { return fStream.data(); }
  // Replaces the blob's bytes (position 0).
  void SetBlobBytes(const QByteArray& aBytes);
  int64_t RowId() const { return fRowId; }
  void SetRowId(int64_t aValue) { fRowId = aValue; }
  uint32_t BlobHash() const { return fBlobHash; }
  void SetBlobHash(uint32_t aValue) { fBlobHash = aValue; }
  // Ticks of one bar and one beat of the time signature.
  int32_t BarLength() const;
  int32_t BeatLength() const;

private:
  // aKey, made again from aText when aText is no longer the text aKeyOf holds.
  static const QString& LowerKey(const QString& aText, QString& aKeyOf, QString& aKey);

  uint64_t fIsSaneObject = cSaneMarker;
  QString fTitle;
  QString fComposer;
  QString fCreator;
  QString fCategory;
  int32_t fKey = 0;
  tScaleMode fScaleMode = tScaleMode::roMajor;
  int32_t fTempo = 120;
  tTimeSignatureIndex fTimeSignature = tTimeSignatureIndex::ts4_4;
  int32_t fBarCount = 0;
  int32_t fVoiceCount = 0;
  int32_t fEditVoiceIndex = -1;
  bool fChords = false;
  double fTimeStamp = 0;
  tSwingPlayV5file fPlayInSwing;
  QBuffer fStream;
  std::unique_ptr<tVoiceListEdit> fVoiceList;
  int64_t fRowId = -1;
  uint32_t fBlobHash = 0;
  mutable QString fTitleKeyOf;
  mutable QString fTitleKey;
  mutable QString fComposerKeyOf;
  mutable QString fComposerKey;
};

// ---------------------------------------------------------------------------------------------

// A list of scores, owning them unless told otherwise; in order of insertion until sorted.
class tScoreList
{
public:
  explicit tScoreList(bool aOwnsObjects = true) : fOwnsObjects(aOwnsObjects) {}
  virtual ~tScoreList();
  tScoreList(const tScoreList&) = delete;
  tScoreList& operator=(const tScoreList&) = delete;

  int Count() const { return int(fItems.size()); }
  // std::out_of_range for an index outside the list.
  tLibScore* Items(int aIndex) const { return fItems.at(size_t(aIndex)); }
  tLibScore* operator[](int aIndex) const { return Items(aIndex); }
  int IndexOf(const tLibScore* aScore) const;
  bool Contains(const tLibScore* aScore) const { return IndexOf(aScore) >= 0; }
  bool OwnsObjects() const { return fOwnsObjects; }
  void SetOwnsObjects(bool aValue) { fOwnsObjects = aValue; }

  // Takes ownership when owning; the index.
  int Add(tLibScore* aScore);
  int Add(std::unique_ptr<tLibScore> aScore) { return Add(aScore.release()); }
  void Insert(int aIndex, tLibScore* aScore);
  // Takes the score out without freeing it; nullptr when absent.
  tLibScore* Extract(tLibScore* aScore);
  // Removes the score (freed when owning); its former index, -1 when absent.
  int Remove(tLibScore* aScore);
  void Delete(int aIndex);
  // Removes every score (freed when owning).
  void Clear();

  tLibScore* GetByRowId(int64_t aRowId) const;
  // The first score whose CompareID accepts the id.
  tLibScore* GetByUniqueId(int64_t aUniqueId) const;
  // The last score whose hash equals the id's high 32 bits.
  tLibScore* GetByBlobHashId(int64_t aUniqueId) const;
  // Each category once, compared without regard to case (the first spelling met is kept).
  void GetCategoryList(QStringList& aStringList) const;
  // Appends the ids of the scores that have bars; scores without bars are counted in a message.
  int GetUniqueIdList(std::vector<int64_t>& aScoreIdList) const;
  // By unique id as unsigned numbers, or by title in the user's locale without regard to case.
  void Sort(bool aByID);

  // A signed 32-bit count, then the score records; the bytes written.
  int SaveToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion);
  // Appends the scores of a stored list; at the first bad record that record is discarded and
  // False answered (the scores read before it stay).
  bool LoadFromStream(QIODevice& aStream);

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

private:
  std::vector<tLibScore*> fItems;
  bool fOwnsObjects;
};

// ---------------------------------------------------------------------------------------------

enum class tScoreFilterChordOption : uint8_t { sfcAll, sfcYes, sfcNo };
KV_ENUM_LAST(tScoreFilterChordOption, sfcNo)

class tScoreLibFilter
{
public:
  tScoreLibFilter() { Reset(); }
  virtual ~tScoreLibFilter() = default;

  virtual void Reset();
  bool IsEmpty() const;
  bool ScoreMatchFilter(const tLibScore& aScore) const;

  const QString& Category() const { return fCategory; }
  void SetCategory(const QString& aValue) { fCategory = aValue; }
  const QString& Title() const { return fTitle; }
  void SetTitle(const QString& aValue)
  {
    fTitle = aValue;
    fTitleKey = aValue.toLower();
  }
  const QString& Composer() const { return fComposer; }
  void SetComposer(const QString& aValue)
  {
    fComposer = aValue;
    fComposerKey = aValue.toLower();
  }
  int32_t VoiceCount() const { return fVoiceCount; }
  void SetVoiceCount(int32_t aValue) { fVoiceCount = aValue; }
  tScoreFilterChordOption Chords() const { return fChords; }
  void SetChords(tScoreFilterChordOption aValue) { fChords = aValue; }
  bool DetectErrors() const { return fDetectErrors; }
  void SetDetectErrors(bool aValue) { fDetectErrors = aValue; }

private:
  QString fCategory;
  QString fTitle;
  QString fComposer;
  // Title and composer lower-cased.
  QString fTitleKey;
  QString fComposerKey;
  int32_t fVoiceCount = 0;
  tScoreFilterChordOption fChords = tScoreFilterChordOption::sfcAll;
  bool fDetectErrors = false;
};

// ---------------------------------------------------------------------------------------------

class tScoreLibraryBase
{
public:
  tScoreLibraryBase();
  virtual ~tScoreLibraryBase();
  tScoreLibraryBase(const tScoreLibraryBase&) = delete;
  tScoreLibraryBase& operator=(const tScoreLibraryBase&) = delete;

  // ---- virtual operations, in this order ----
  virtual int GetTotalCount();
  // Remove for each score of aScores; aScores is left holding the removed entries (destroyed
  // when this library owned them) and stops owning: the caller only discards it.
  virtual void RemoveScores(tScoreList& aScores);
  virtual void Refresh();
  virtual bool LoadFromStream(QIODevice& aStream, int64_t aChunkSize);
  virtual int SaveToStream(QIODevice& aStream, tVoiceListVersion aVoiceListVersion);
  // The library's score with the same unique id, else a copy appended to the list.
  virtual tLibScore* AddCopyOfScore(tLibScore* aScore);
  // With aUpdateID a new time stamp and hash (a new unique id); appended unless in the list.
  virtual bool WriteScore(tLibScore* aScore, bool aUpdateID);
  // Removes the score (freed when the list owns it) and sets aScore to nullptr; whether it was
  // in the list.
  virtual bool Remove(tLibScore*& aScore);
  virtual int RemoveIDlist(const std::vector<int64_t>& aIdList);
  // Appends the matching scores (the same objects: aScoreList must not own them).
  virtual int GetFilteredScorelist(tScoreList& aScoreList, const tScoreLibFilter& aFilter);
  // Sorted categories; ESongDatabaseError for nullptr.
  virtual int ReadCategories(QStringList* aCategoriesList);

  // ---- non-virtual ----
  int TotalCount() { return GetTotalCount(); }
  // Appends the other library's scores (the same objects); exactly one of the two lists keeps
  // owning them: this one unless aSourceOwnsObjects.
  void Assign(tScoreLibraryBase& aScoreLib, bool aSourceOwnsObjects);
  // A new score of DefaultAuthor, not added to the list.
  std::unique_ptr<tLibScore> CreateNewScore() const;
  tLibScore* GetScoreByUniqueID(int64_t aUniqueID, bool aAllowBlobHashOnly) const;
  // Appends copies (not written) of the scores of those ids, or of every score for nullptr.
  int CopyScoresFromLibrary(const tScoreLibraryBase& aSrcLibrary, const std::vector<int64_t>* aScoreIdsToCopy);
  // Removes every score whose unique id is not in the list.
  void RemoveUnusedScores(const std::vector<int64_t>& aScoreIdsInUse);
  // Completes incomplete bars of the score's decoded music and stores it; whether it did.
  static bool CheckFixScoreIncompleteBars(tLibScore& aScore);
  // The ids of a removed-scores file (UTF-8, one id a line as hexadecimal digits, of which the
  // first 16 count; blank lines skipped), in file order. A line that is no hexadecimal number
  // raises std::invalid_argument; a file that cannot be read gives no ids.
  static std::vector<int64_t> ReadIdListFromCSV(const QString& aFilename);

  tScoreList& ScoreList() { return *fScoreList; }
  const tScoreList& ScoreList() const { return *fScoreList; }
  const QString& DefaultAuthor() const { return fDefaultAuthor; }
  void SetDefaultAuthor(const QString& aValue) { fDefaultAuthor = aValue; }

  // The class name in messages.
  virtual QString ClassName() const { return QStringLiteral("tScoreLibraryBase"); }

protected:
  std::unique_ptr<tScoreList> fScoreList;
  QString fDefaultAuthor;
};
