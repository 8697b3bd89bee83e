/*
 * Tests the exercise statistics: star ratings, extra questions added when the running score is
 * low, counting only the first answer of a question, growth of the answer table in free practice,
 * and summing of practice time. tFakeClock controls the time the statistics read.
 */
#include "engine/uExcBaseStats.h"

#include "foundation/uOSDialogs.h"
#include "support/kvFakeClock.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;

TEST(tExerciseStatistics, StarsAtTheBorders)
{
  tExerciseStatistics stats(excChordId, false);
  const struct
  {
    float Score;
    int Stars;
  } cases[] = {{29.4f, 1}, {29.5f, 2}, {49.4f, 2}, {50, 3},     {69.5f, 4}, {89.4f, 4},
               {98.5f, 5}, {99.5f, 6}, {100, 6},   {100.6f, 1}, {-1, 1}};
  for (const auto& c : cases) {
    stats.LastResult.Score = c.Score;
    EXPECT_EQ(stats.LastResultStars(), c.Stars) << c.Score;
  }
}

TEST(tExerciseStatistics, SupplementalQuestionsOnlyWhileTheTotalIsLow)
{
  const struct
  {
    float Score;
    int Answers;
  } cases[] = {{80, 10}, {70, 15}};
  for (const auto& c : cases) {
    // A fresh object per case. The loop cap of 20 stops the loop if the last question is never
    // reached.
    tExerciseStatistics stats(excChordId, false);
    stats.SetLessonValues(10, 5, 75, 50, {});
    EXPECT_FLOAT_EQ(stats.TotalScore(), 100);
    EXPECT_EQ(stats.CorrectAnswers(), 0);
    int answers = 0;
    while (!stats.IsLastQuestionAnswered() && answers < 20) {
      stats.QuestionIsNowAsked(false);
      stats.QuestionIsNowAnswered(c.Score, 1, 1);
      ++answers;
    }
    // An 80 score finishes after the 10 lesson questions. A 70 score takes 5 more, 15 in all.
    EXPECT_EQ(answers, c.Answers) << c.Score;
    EXPECT_FLOAT_EQ(stats.TotalScore(), c.Score);
    EXPECT_EQ(stats.CorrectAnswers(), int(c.Score));
    EXPECT_FLOAT_EQ(stats.GetAnswerDetails(answers - 1).Score, c.Score);
  }
}

TEST(tExerciseStatistics, OnlyTheFirstAnswerOfAQuestionCounts)
{
  tFakeClock clock;
  tExerciseStatistics stats(excIntvalId, false);
  stats.SetLessonValues(3, 0, 75, 50, {});
  stats.QuestionIsNowAsked(false);
  // 4000 ms on the fake clock gives an answer duration of 4.
  clock.AdvanceMs(4000);
  stats.QuestionIsNowAnswered(100, 7, 7);
  EXPECT_TRUE(stats.AnswerIsStored);
  EXPECT_NEAR(stats.LastResult.AnswerDuration, 4, 0.01);
  stats.QuestionIsNowRepeated();
  EXPECT_EQ(stats.QuestionRepeatedAsked, 2);
  // After a repeat, the second answer is not stored. LastResult shows its score, but the answered
  // count and the result sum keep the first answer.
  stats.QuestionIsNowAnswered(0, 7, 3);
  EXPECT_FALSE(stats.AnswerIsStored);
  EXPECT_FLOAT_EQ(stats.LastResult.Score, 0);
  EXPECT_EQ(stats.QuestionsAnswered, 1);
  EXPECT_FLOAT_EQ(stats.TotalResultSum, 100);
  EXPECT_EQ(stats.GetAnswerDetails(0).AnswerID, 7);
  // Asking for an entry past the stored answers throws eAssertionFailed.
  EXPECT_THROW(stats.GetAnswerDetails(3), eAssertionFailed);
}

TEST(tExerciseStatistics, FreePracticeBeyondTheLessonGrowsTheTable)
{
  tWarnCatcher warnings;
  tExerciseStatistics stats(excChordId, false);
  stats.SetLessonValues(2, 1, 75, 50, {});
  // Free practice answers beyond the lesson's two questions grow the table to six entries without
  // warnings.
  for (int i = 0; i < 6; ++i) {
    stats.QuestionIsNowAsked(true);
    stats.QuestionIsNowAnswered(float(10 * i), i, i);
  }
  EXPECT_EQ(stats.QuestionsAnswered, 6);
  EXPECT_EQ(stats.AnswerDetailsCount(), 6);
  EXPECT_FLOAT_EQ(stats.GetAnswerDetails(5).Score, 50);
  EXPECT_EQ(warnings.Count(), 0);
  // An unanswered question in free practice is replaced without being counted.
  stats.QuestionIsNowAsked(true);
  stats.QuestionIsNowAsked(true);
  EXPECT_EQ(stats.QuestionsAsked, 7);
}

TEST(tExerciseStatistics, TimingAddsOnlyIntervalsShorterThanADay)
{
  tFakeClock clock(45000.0);
  tExerciseStatistics stats(excChordId, false);
  stats.TimeStart();
  // The clock counts in days, so 90 / 86400 of a day adds 90 seconds. The later two-day interval
  // adds nothing.
  clock.SetNow(45000.0 + 90.0 / 86400);
  stats.TimeStop();
  EXPECT_NEAR(stats.DurationSum, 90, 0.01);
  stats.TimeStart();
  clock.SetNow(45002.0);
  stats.TimeStop();
  EXPECT_NEAR(stats.DurationSum, 90, 0.01);
  stats.Clear();
  // Clear keeps today's sum, which is in days, so it is scaled back to seconds.
  EXPECT_NEAR(stats.GetTodaysDurationSum() * 86400, 90, 0.01);
}

}  // namespace
