#pragma once
// A picture test run again at 200 %: the test's own process started once more with
// QT_SCALE_FACTOR=2 and only the named test, which must pass there too. Called from a run at 100 %
// (the run at 200 % skips it, so it starts no further process).

#include "support/kvChildProcess.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>

namespace kvAtDoubleScale {

// aRatio: the device pixel ratio the calling run draws at; aTest: "Suite.Name".
inline void ExpectPassesAtDoubleScale(double aRatio, const QString& aTest,
                                      std::chrono::minutes aTimeout = std::chrono::minutes(3))
{
  if (aRatio != 1.0 || !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
    return;
  tChildProcess scaled({QStringLiteral("env"), QStringLiteral("QT_SCALE_FACTOR=2"),
                        QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + aTest},
                       tChildProcessOptions{.fCaptureOutput = true});
  ASSERT_TRUE(scaled.Started());
  const QString output = QString::fromLocal8Bit(scaled.ReadOutput());
  ASSERT_TRUE(scaled.WaitFor(aTimeout));
  EXPECT_EQ(scaled.ExitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace kvAtDoubleScale
