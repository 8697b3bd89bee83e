#pragma once
// The small cache of the online account's own information (its title), gCloudCache. Nothing of
// it is stored on disk; the kernel creates it after the synchroniser and frees it before.

#include <QString>

#include <memory>

class tCloudAccountInfoCache
{
public:
  const QString& AccountTitle() const { return fAccountTitle; }
  void SetInfo(const QString& aAccountTitle) { fAccountTitle = aAccountTitle; }

private:
  QString fAccountTitle;
};

class tCloudCache
{
public:
  // Nothing is kept on disk: both do nothing.
  void LoadFromCache() {}
  void SaveToCache() {}
  // Empties the account title.
  void Clear() { fAccountInfo.SetInfo(QString()); }
  tCloudAccountInfoCache& AccountInfo() { return fAccountInfo; }
  const tCloudAccountInfoCache& AccountInfo() const { return fAccountInfo; }

private:
  tCloudAccountInfoCache fAccountInfo;
};

extern std::unique_ptr<tCloudCache> gCloudCache;
