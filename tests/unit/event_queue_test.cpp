/*
 * Checks the queue that gathers events from worker threads for delivery in batches. push() returns
 * true only when a delivery must be scheduled, and drain() takes everything and arms that signal
 * again.
 */
#include "webshell/event_queue.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(EventQueue, AsksForOneDeliveryPerBatchAndKeepsOrder) {
    webshell::EventQueue queue;
    EXPECT_TRUE(queue.push({"a", 1}));
    EXPECT_FALSE(queue.push({"b", 2}));  // a delivery is already scheduled
    auto batch = queue.drain();
    ASSERT_EQ(batch.size(), 2U);
    EXPECT_EQ(batch[0].name, "a");
    EXPECT_EQ(batch[1].name, "b");
    EXPECT_TRUE(queue.drain().empty());
    EXPECT_TRUE(queue.push({"c", 3}));  // after a drain the next push schedules again
}

TEST(EventQueue, ProducersOnManyThreadsLoseNothingAndKeepTheirOwnOrder) {
    webshell::EventQueue queue;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2500;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes it while the threads
        // run.
        producers.emplace_back([&queue, t] {
            for (int i = 0; i < kPerThread; ++i) {
                (void)queue.push({"t" + std::to_string(t), i});
            }
        });
    }
    std::vector<webshell::PageEvent> all;
    // All producers must be finished first. Otherwise an empty batch below could mean a pause and
    // not the end.
    for (auto& p : producers) {
        p.join();
    }
    for (auto batch = queue.drain(); !batch.empty(); batch = queue.drain()) {
        all.insert(all.end(), batch.begin(), batch.end());
    }
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    std::map<std::string, int> next;
    for (const auto& e : all) {
        // Each name starts at 0 and must count up by one. Events of different threads may
        // interleave freely.
        EXPECT_EQ(e.data.get<int>(), next[e.name]++) << e.name;
    }
}

}  // namespace
