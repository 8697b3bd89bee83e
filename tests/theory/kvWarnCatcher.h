/*
 * Routes Qt messages to a plain function for the catcher's lifetime, and that function keeps only
 * warnings. Because the handler is a free function with no object, it reaches the live catcher
 * through a function-local static pointer, which the constructor sets and the destructor clears.
 */
#pragma once
// Collects the log warnings issued while it lives (internal consistency reports go there), and
// passes nothing on to the console.

#include <QString>
#include <QStringList>
#include <QtGlobal>

class tWarnCatcher
{
public:
  tWarnCatcher()
  {
    Current() = this;
    fPrevious = qInstallMessageHandler(&Handler);
  }
  ~tWarnCatcher()
  {
    qInstallMessageHandler(fPrevious);
    Current() = nullptr;
  }
  tWarnCatcher(const tWarnCatcher&) = delete;
  tWarnCatcher& operator=(const tWarnCatcher&) = delete;

  const QStringList& Messages() const { return fMessages; }
  bool Contains(const QString& aPart) const
  {
    for (const QString& m : fMessages)
      if (m.contains(aPart))
        return true;
    return false;
  }
  void Clear() { fMessages.clear(); }

private:
  static tWarnCatcher*& Current()
  {
    static tWarnCatcher* current = nullptr;
    return current;
  }
  static void Handler(QtMsgType aType, const QMessageLogContext&, const QString& aMessage)
  {
    // Other message types, and any message that arrives while no catcher is alive, are dropped
    // without reaching the previous handler.
    if (aType == QtWarningMsg && Current() != nullptr)
      Current()->fMessages << aMessage;
  }

  QtMessageHandler fPrevious = nullptr;
  QStringList fMessages;
};
