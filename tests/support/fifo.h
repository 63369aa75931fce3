// FIFOs where files belong, for the tests of readers that must refuse them at once. A reader
// that opens a FIFO without O_NONBLOCK waits for a writer for ever; `returns_at_once` runs the
// call on a thread of its own and, while it has not returned within two seconds, plays the
// writer of every FIFO given (opens it and closes it again), so that the waiting call comes back
// and the test reports the wait instead of hanging. A FIFO is removed with its object.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <initializer_list>
#include <system_error>
#include <utility>

namespace tarvelin::test {

class Fifo {
 public:
  explicit Fifo(std::filesystem::path path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0644) == 0;
  }
  ~Fifo() {
    std::error_code ignored;  // nothing to remove when mkfifo failed
    std::filesystem::remove(path_, ignored);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  bool made() const { return made_; }
  const std::filesystem::path& path() const { return path_; }

  // Lets a reader waiting in open (or in read) go on: a writer comes and goes.
  void release_reader() const {
    const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }

  // Runs `call`; true when it returned within two seconds, false when it waited on this FIFO.
  template <class Call>
  bool returns_at_once(Call&& call) const;

 private:
  std::filesystem::path path_;
  bool made_ = false;
};

// Runs `call`; true when it returned within two seconds, false when it waited on one of `fifos`.
template <class Call>
bool returns_at_once(std::initializer_list<const Fifo*> fifos, Call&& call) {
  std::future<void> done = std::async(std::launch::async, std::forward<Call>(call));
  if (done.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    for (const Fifo* fifo : fifos) fifo->release_reader();
  }
  return false;
}

template <class Call>
bool Fifo::returns_at_once(Call&& call) const {
  return test::returns_at_once({this}, std::forward<Call>(call));
}

}  // namespace tarvelin::test
