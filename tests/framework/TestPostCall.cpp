// Calls a worker hands to the window thread: they run there, in the order posted, with the data
// the worker gave them, and not at all once their receiver is gone.
#include "framework/PostCall.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(PostCall, RunsOnTheReceiversThreadInTheOrderPosted)
{
    // The worker posts while the window thread is busy taking calls, the case where a call can be
    // taken before the worker's wake-up reaches the loop.
    constexpr int kCalls = 5000;
    QObject receiver;
    std::vector<int> seen;
    bool elsewhere = false;
    std::thread worker([&receiver, &seen, &elsewhere] {
        for (int i = 0; i < kCalls; ++i)
            PostCall(&receiver, [&seen, &elsewhere, i, payload = std::make_shared<int>(i)] {
                elsewhere |= QThread::currentThread() != QCoreApplication::instance()->thread();
                seen.push_back(*payload == i ? i : -1);
            });
    });
    const bool all = WaitUntil([&] { return seen.size() == kCalls; }, 10000);
    worker.join();
    ASSERT_TRUE(all) << seen.size();
    EXPECT_FALSE(elsewhere);
    for (int i = 0; i < kCalls; ++i)
        ASSERT_EQ(seen[i], i);
}

TEST(PostCall, IsDroppedWhenTheReceiverGoesFirst)
{
    auto receiver = std::make_unique<QObject>();
    bool ran = false;
    std::thread([&] { PostCall(receiver.get(), [&ran] { ran = true; }); }).join();
    receiver.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

} // namespace
