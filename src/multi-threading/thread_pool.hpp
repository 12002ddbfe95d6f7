#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

// A fixed set of worker threads that take tasks first in, first out. Workers do not catch: a task
// that throws ends the program, and so does an empty task holder.
class ThreadPool {
public:
    // A count of 0 starts no worker: tasks are then accepted but never run.
    explicit ThreadPool(size_t thread_count);
    // Lets the workers finish every queued task, then joins them in the order they were started.
    ~ThreadPool();

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    ThreadPool(ThreadPool&&) = delete;
    ThreadPool& operator=(ThreadPool&&) = delete;

    // Throws std::runtime_error once the destructor has begun, and then queues nothing.
    void enqueue(std::function<void()> task);
    // Blocks until the queue is empty and no task is running. Called from inside a task it would
    // wait for its own caller for ever.
    void wait_until_idle();

private:
    void worker_loop();

    // A task counts here from the moment it leaves `tasks` until it has returned; both happen
    // under `queue_mutex`, so a lock holder never sees a task that is neither queued nor counted.
    std::atomic<size_t> active_workers{0};
    std::vector<std::thread> workers;
    std::queue<std::function<void()>> tasks;
    std::mutex queue_mutex;
    std::condition_variable cv;
    bool stop = false;
};
