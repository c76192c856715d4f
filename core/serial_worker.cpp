/*
 * Runs posted tasks in order on one thread that the constructor starts. One mutex guards the queue
 * and both flags, and one condition variable announces every change, so a producer blocked on a
 * full queue, a drain() caller and the worker all wake and recheck their own condition.
 */
#include "serial_worker.h"

namespace orv {

SerialWorker::SerialWorker(std::size_t capacity)
    : capacity_(capacity), thread_([this] { run(); }) {}

SerialWorker::~SerialWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return tasks_.size() < capacity_; });
    tasks_.push_back(std::move(task));
    lock.unlock();
    changed_.notify_all();
}

void SerialWorker::drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void SerialWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
        // Stopping ends the loop only once nothing is waiting, so tasks still queued at
        // destruction run first.
        if (tasks_.empty()) {
            return;
        }
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        running_ = true;
        lock.unlock();
        changed_.notify_all();
        task();
        lock.lock();
        running_ = false;
        changed_.notify_all();
    }
}

}  // namespace orv
