/*
 * Checks the request message and the queue that carries it. A message pairs a type with an
 * optional completion event, which Complete signals; the queue hands requests out in posting
 * order, and a request can be withdrawn by its event before it is taken.
 */
#include "plugin/metadata_message_queue.h"

#include "gtest/gtest.h"
#include "plugin/metadata_message.h"
#include "sysutils/apr_cond.h"

namespace {

TEST(MetadataMessageTest, NewMessageHasTypeNoneAndNoEvent) {
  CMetadataMessage message;
  EXPECT_EQ(message.GetType(), kMessageNone);
  EXPECT_EQ(message.GetCompletion(), nullptr);
}

TEST(MetadataMessageTest, CompleteClearsTheTypeAndSignalsOnce) {
  SysUtils::AprCond done;
  ASSERT_TRUE(done.IsValid());
  CMetadataMessage message;
  message.Init(kMessageStart, &done);
  message.Complete();
  EXPECT_EQ(message.GetType(), kMessageNone);
  EXPECT_EQ(message.GetCompletion(), nullptr);
  // A zero timeout tests the event without blocking. This wait also uses up the signal, so the
  // later false proves that the second Complete sent none.
  EXPECT_TRUE(done.TimedWait(0));
  message.Complete();  // the event is forgotten: no second signal
  EXPECT_FALSE(done.TimedWait(0));
}

TEST(MetadataMessageQueueTest, TakesInPostingOrder) {
  CMetadataMessageQueue queue;
  SysUtils::AprCond done;
  queue.Post(kMessageStart, nullptr);
  queue.Post(kMessageStop, &done);
  queue.Post(7, nullptr);
  // One message is reused for all takes, so each Take must overwrite both the type and the event.
  CMetadataMessage taken;
  ASSERT_TRUE(queue.Take(&taken));
  EXPECT_EQ(taken.GetType(), kMessageStart);
  EXPECT_EQ(taken.GetCompletion(), nullptr);
  ASSERT_TRUE(queue.Take(&taken));
  EXPECT_EQ(taken.GetType(), kMessageStop);
  EXPECT_EQ(taken.GetCompletion(), &done);
  ASSERT_TRUE(queue.Take(&taken));
  EXPECT_EQ(taken.GetType(), 7);
  EXPECT_FALSE(queue.Take(&taken));
}

TEST(MetadataMessageQueueTest, WithdrawRemovesOnlyTheRequestOfThatEvent) {
  CMetadataMessageQueue queue;
  SysUtils::AprCond first;
  SysUtils::AprCond second;
  queue.Post(kMessageStart, &first);
  queue.Post(kMessageStop, &second);
  queue.Post(kMessageStart, nullptr);
  // A null event matches nothing, even though the third request was posted without one.
  EXPECT_FALSE(queue.Withdraw(nullptr));
  EXPECT_TRUE(queue.Withdraw(&first));
  EXPECT_FALSE(queue.Withdraw(&first));
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0].GetCompletion(), &second);
  EXPECT_EQ(queue[1].GetCompletion(), nullptr);
}

}  // namespace
