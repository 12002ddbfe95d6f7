#include "multi-threading/thread_pool.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pool that loses a wake-up leaves a thread blocked for ever. The watchdog turns that into a
// failure that names the test, well before the test runner's own time limit.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit)
        : what(std::move(what)), limit(limit), thread([this] { watch(); }) {}

    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            disarmed = true;
        }
        cv.notify_one();
        thread.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex);
        if (!cv.wait_for(lock, limit, [this] { return disarmed; })) {
            std::fprintf(stderr, "%s: still blocked after %lld s, the pool has stalled\n",
                         what.c_str(), static_cast<long long>(limit.count()));
            std::abort();
        }
    }

    std::string what;
    std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable cv;
    bool disarmed = false;
    std::thread thread;  // last, so that it starts once everything it reads exists
};

// Each test body runs under a watchdog, so a hang fails that test by name.
class ThreadPoolTest : public ::testing::Test {
protected:
    Watchdog watchdog{::testing::UnitTest::GetInstance()->current_test_info()->name(), 45s};
};

// Spins until `done` holds; false if that takes longer than a generous deadline.
template <typename Condition>
bool eventually(Condition done) {
    const auto deadline = Clock::now() + 20s;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// Run from inside a task: keeps submitting counted probe tasks until the pool refuses one, which it
// does only once its destructor has begun. Returns the refusal's message, empty on a deadline.
std::string submit_until_refused(ThreadPool& pool, std::atomic<int>& probes_sent,
                                 std::atomic<int>& probes_run) {
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        try {
            pool.enqueue([&probes_run] { ++probes_run; });
            ++probes_sent;
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        std::this_thread::yield();
    }
    return "";
}

TEST_F(ThreadPoolTest, RunsEveryTaskOnceAndWaitsUntilTheLastHasReturned) {
    constexpr int task_count = 100;
    std::array<std::atomic<int>, task_count> runs{};
    std::atomic<int> finished{0};
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    ThreadPool pool(4);

    // Everything is queued before any task can finish, so the wait below spans all 100.
    for (int i = 0; i < task_count; ++i) {
        pool.enqueue([&runs, &finished, gate, i] {
            gate.wait();
            ++runs[i];
            // Some work after leaving the queue: a wait that ignored running tasks would
            // return while the last few are still here.
            for (int k = 0; k < 200; ++k) {
                std::this_thread::yield();
            }
            ++finished;
        });
    }
    open.set_value();
    pool.wait_until_idle();

    EXPECT_EQ(finished.load(), task_count);
    for (int i = 0; i < task_count; ++i) {
        EXPECT_EQ(runs[i].load(), 1) << "task " << i;
    }
}

TEST_F(ThreadPoolTest, FreshPoolIsIdleAtOnce) {
    for (size_t threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(threads);
        ThreadPool pool(threads);
        pool.wait_until_idle();
    }
}

TEST_F(ThreadPoolTest, PoolWithoutThreadsAcceptsTasksButNeverRunsThem) {
    std::atomic<int> ran{0};
    {
        ThreadPool pool(0);
        EXPECT_NO_THROW(pool.enqueue([&ran] { ++ran; }));
    }
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(ThreadPoolTest, TasksLeaveTheQueueInSubmissionOrder) {
    std::vector<int> order;  // written by the one worker only
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    ThreadPool pool(1);

    // The first task holds the worker until every other task is queued behind it.
    pool.enqueue([gate] { gate.wait(); });
    for (int i = 0; i < 50; ++i) {
        pool.enqueue([&order, i] { order.push_back(i); });
    }
    open.set_value();
    pool.wait_until_idle();

    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

// Copies a callable on every copy of its std::function, so a copy anywhere in the pool shows.
struct CopyCountingTask {
    std::atomic<int>* copies;
    std::atomic<int>* calls;

    CopyCountingTask(std::atomic<int>* copies, std::atomic<int>* calls)
        : copies(copies), calls(calls) {}
    CopyCountingTask(const CopyCountingTask& other) : copies(other.copies), calls(other.calls) {
        ++*copies;
    }
    CopyCountingTask(CopyCountingTask&&) = default;
    void operator()() const { ++*calls; }
};

TEST_F(ThreadPoolTest, TasksAreMovedNeverCopied) {
    std::atomic<int> copies{0};
    std::atomic<int> calls{0};
    ThreadPool pool(1);

    std::function<void()> task{CopyCountingTask{&copies, &calls}};
    ASSERT_EQ(copies.load(), 0);
    pool.enqueue(std::move(task));
    pool.wait_until_idle();

    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(copies.load(), 0);
}

// What a task captured belongs to the caller's world: by the time wait_until_idle returns, it
// must be gone, or its destructor could still be running beside the caller's next step.
TEST_F(ThreadPoolTest, IdleMeansEveryFinishedTaskHasAlsoBeenDestroyed) {
    struct SlowToDestroy {
        explicit SlowToDestroy(std::atomic<bool>* destroyed) : destroyed(destroyed) {}
        ~SlowToDestroy() {
            std::this_thread::sleep_for(20ms);  // widens the window a late destruction needs
            destroyed->store(true);
        }
        std::atomic<bool>* destroyed;
    };
    std::array<std::atomic<bool>, 20> destroyed{};  // outlives the pool, even on failure
    ThreadPool pool(2);
    for (std::size_t round = 0; round < destroyed.size(); ++round) {
        auto capture = std::make_shared<SlowToDestroy>(&destroyed[round]);
        pool.enqueue([capture] {});
        capture.reset();  // the task now holds the only reference
        pool.wait_until_idle();
        ASSERT_TRUE(destroyed[round].load()) << "round " << round;
    }
}

TEST_F(ThreadPoolTest, DestructorRunsEveryQueuedTaskBeforeReturning) {
    constexpr int queued = 100;
    std::atomic<int> blockers_started{0};
    std::atomic<int> ran{0};
    std::atomic<int> probes_sent{0};
    std::atomic<int> probes_run{0};
    std::array<std::string, 2> refusals;
    std::optional<ThreadPool> pool(std::in_place, 2);
    ThreadPool& running = *pool;

    // Both workers are held until the destructor has set stop, so the counted tasks are all still
    // queued when it does.
    for (std::string& refusal : refusals) {
        running.enqueue([&running, &blockers_started, &probes_sent, &probes_run, &refusal] {
            ++blockers_started;
            refusal = submit_until_refused(running, probes_sent, probes_run);
        });
    }
    for (int i = 0; i < queued; ++i) {
        running.enqueue([&ran] { ++ran; });
    }
    ASSERT_TRUE(eventually([&] { return blockers_started == 2; }));
    pool.reset();

    EXPECT_EQ(ran.load(), queued);
    EXPECT_EQ(probes_run.load(), probes_sent.load());
    for (const std::string& refusal : refusals) {
        EXPECT_EQ(refusal, "enqueue on stopped ThreadPool");
    }
}

TEST_F(ThreadPoolTest, TaskEnqueueingDuringDestructionGetsTheError) {
    // The task may start before or after the destructor sets stop; repeating the race lets a
    // thread sanitizer see both orders.
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> probes_sent{0};
        std::atomic<int> probes_run{0};
        std::string refusal;
        std::optional<ThreadPool> pool(std::in_place, 1);
        ThreadPool& running = *pool;
        running.enqueue([&] { refusal = submit_until_refused(running, probes_sent, probes_run); });
        pool.reset();

        ASSERT_EQ(refusal, "enqueue on stopped ThreadPool") << "round " << round;
        // A refused task is not queued, and every accepted one still ran.
        ASSERT_EQ(probes_run.load(), probes_sent.load()) << "round " << round;
    }
}

TEST_F(ThreadPoolTest, IdleWaitersNeverSwallowTheWakeUpOfANewTask) {
    constexpr int rounds = 30000;
    constexpr int submitters = 3;
    std::array<std::atomic<int>, submitters> ran{};
    std::atomic<int> early_returns{0};
    // One worker, so a wake-up that reaches an idle-waiter instead leaves no other worker awake.
    ThreadPool pool(1);

    std::vector<std::thread> threads;
    for (int s = 0; s < submitters; ++s) {
        threads.emplace_back([&, s] {
            for (int round = 0; round < rounds; ++round) {
                pool.enqueue([&ran, s] { ++ran[s]; });
                pool.wait_until_idle();
                if (ran[s] != round + 1) {
                    ++early_returns;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_EQ(early_returns.load(), 0);
    for (int s = 0; s < submitters; ++s) {
        EXPECT_EQ(ran[s].load(), rounds);
    }
}

}  // namespace
