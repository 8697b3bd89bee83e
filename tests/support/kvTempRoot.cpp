/*
 * Sets up the temporary home and its folder helpers. The constructor makes four subfolders in the
 * temporary folder and points one environment variable at each, recording the earlier value. The
 * destructor uses those records to put each variable back. If the temporary folder is not valid,
 * the constructor changes nothing, so the destructor has nothing to restore.
 */
#include "support/kvTempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Paired by index with the subfolder names in the constructor (data, config, cache, home), so both
// lists must keep the same order.
const char* const kVars[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"};
}

tTempRoot::tTempRoot()
{
  if (!fDir.isValid())
    return;
  const QString sub[] = {"data", "config", "cache", "home"};
  for (int i = 0; i < 4; ++i) {
    const QString path = fDir.filePath(sub[i]);
    QDir().mkpath(path);
    const char* name = kVars[i];
    // An empty optional records that the variable was unset, so the destructor unsets it again
    // rather than leaving it set to an empty value.
    std::optional<QByteArray> old;
    if (qEnvironmentVariableIsSet(name))
      old = qgetenv(name);
    fSaved.emplace_back(QByteArray(name), old);
    qputenv(name, path.toLocal8Bit());
  }
}

tTempRoot::~tTempRoot()
{
  for (const auto& [name, old] : fSaved) {
    if (old)
      qputenv(name.constData(), *old);
    else
      qunsetenv(name.constData());
  }
}

QByteArray ReadFileBytes(const QString& aPath)
{
  QFile f(aPath);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

bool WriteFileBytes(const QString& aPath, const QByteArray& aBytes)
{
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile f(aPath);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  // Counts as success only when every byte was written.
  return f.write(aBytes) == aBytes.size();
}

QByteArray Hex(const char* aText)
{
  QByteArray digits;
  for (const char* p = aText; *p; ++p)
    if (!QChar::isSpace(static_cast<uchar>(*p)))
      digits.append(*p);
  return QByteArray::fromHex(digits);
}
