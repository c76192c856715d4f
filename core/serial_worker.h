#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs tasks one after another on a thread of its own, in the order they were given. At most
// `capacity` tasks wait, so that a quick producer does not pile up their data in memory.
namespace orv {

class SerialWorker {
  public:
    explicit SerialWorker(std::size_t capacity);
    // Runs the tasks still waiting, then ends the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Waits while `capacity` tasks are waiting already.
    void post(std::function<void()> task);
    // Returns when every task given has run.
    void drain();

  private:
    void run();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> tasks_;
    bool running_ = false;  // a task taken from the queue has not finished yet
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace orv
