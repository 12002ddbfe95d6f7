#include "multi-threading/thread_pool.hpp"

#include <stdexcept>
#include <utility>

ThreadPool::ThreadPool(size_t thread_count) {
    workers.reserve(thread_count);
    for (size_t i = 0; i < thread_count; ++i) {
        workers.emplace_back([this] { worker_loop(); });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        stop = true;
    }
    cv.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
}

void ThreadPool::enqueue(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        if (stop) {
            throw std::runtime_error("enqueue on stopped ThreadPool");
        }
        tasks.push(std::move(task));
    }
    // Workers and idle-waiters sleep on the same condition. A single wake-up could reach a thread
    // in wait_until_idle, which finds the queue busy and sleeps again while every worker sleeps on
    // and the task is never run.
    cv.notify_all();
}

void ThreadPool::wait_until_idle() {
    std::unique_lock<std::mutex> lock(queue_mutex);
    cv.wait(lock, [this] { return tasks.empty() && active_workers == 0; });
}

void ThreadPool::worker_loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(queue_mutex);
            cv.wait(lock, [this] { return stop || !tasks.empty(); });
            // A stopping pool still drains its queue: a worker ends only when nothing is left.
            if (stop && tasks.empty()) {
                return;
            }
            task = std::move(tasks.front());
            tasks.pop();
            ++active_workers;
        }
        task();
        // Release what the task captured before it stops counting as running: once
        // wait_until_idle returns, no destructor of the task may still be running beside the
        // caller.
        task = nullptr;
        {
            std::lock_guard<std::mutex> lock(queue_mutex);
            --active_workers;
        }
        cv.notify_all();
    }
}
