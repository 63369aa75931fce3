// Work on worker threads with the results taken in the order the work was given: a caller hands
// in items one by one, workers process them in any order, and each finished item is passed to the
// caller's emit function on the caller's thread in submission order. At most twice as many items
// as workers are in flight, so the memory held stays bounded whatever the number of items. With
// one job no thread is started and each item is processed and emitted at once. The process and
// emit functions must not throw.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvelin::batch {

template <typename Item>
class OrderedPool {
 public:
  OrderedPool(int jobs, std::function<void(Item&)> process, std::function<void(Item&)> emit)
      : jobs_(jobs < 1 ? 1 : jobs), process_(std::move(process)), emit_(std::move(emit)) {
    if (jobs_ == 1) return;
    for (int i = 0; i < jobs_; ++i) workers_.emplace_back([this] { work(); });
  }
  ~OrderedPool() { finish(); }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  // Hands in the next item; waits while the pool is full, emitting what is done meanwhile.
  void submit(Item item) {
    if (jobs_ == 1) {
      process_(item);
      emit_(item);
      return;
    }
    std::unique_lock lock(mutex_);
    const std::size_t limit = 2 * static_cast<std::size_t>(jobs_);
    for (;;) {
      emit_ready(lock);
      if (submitted_ - emitted_ < limit) break;
      changed_.wait(lock);
    }
    queue_.emplace_back(submitted_++, std::move(item));
    changed_.notify_all();
  }

  // Waits for every item handed in, emits them all and stops the workers.
  void finish() {
    if (workers_.empty()) return;
    {
      std::unique_lock lock(mutex_);
      while (emitted_ < submitted_) {
        emit_ready(lock);
        if (emitted_ < submitted_) changed_.wait(lock);
      }
      stopping_ = true;
      changed_.notify_all();
    }
    for (std::thread& t : workers_) t.join();
    workers_.clear();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      auto [index, item] = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      process_(item);
      lock.lock();
      done_.emplace(index, std::move(item));
      changed_.notify_all();
    }
  }

  // Emits the finished items that are next in order, outside the lock.
  void emit_ready(std::unique_lock<std::mutex>& lock) {
    for (auto next = done_.find(emitted_); next != done_.end(); next = done_.find(emitted_)) {
      Item item = std::move(next->second);
      done_.erase(next);
      lock.unlock();
      emit_(item);
      lock.lock();
      ++emitted_;
      changed_.notify_all();
    }
  }

  const int jobs_;
  std::function<void(Item&)> process_;
  std::function<void(Item&)> emit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<std::size_t, Item>> queue_;
  std::map<std::size_t, Item> done_;
  std::size_t submitted_ = 0;
  std::size_t emitted_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace tarvelin::batch
