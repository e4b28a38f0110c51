#include "engine/ordered_work.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quarn {

namespace {

// Beyond this a request is a typing error, not a machine.
constexpr int kMaxThreads = 256;
// How often the calling thread asks about a cancel while it waits.
constexpr std::chrono::milliseconds kCancelPoll{20};

enum class SlotState { kFree, kQueued, kDone };

}  // namespace

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(std::min<long>(online, kMaxThreads)) : 1;
}

int ResolveThreadCount(int requested) {
  if (requested <= 0) return UsableCores();
  return std::min(requested, kMaxThreads);
}

OrderedWork::OrderedWork(int threads)
    : threads_(std::max(1, std::min(threads, kMaxThreads))),
      slots_(threads_ == 1 ? 1 : 3 * threads_) {}

OrderedEnd OrderedWork::RunInTurn(const OrderedStages& s) const {
  for (;;) {
    if (s.canceled()) return OrderedEnd::kCanceled;
    const BlockRead read = s.read(0);
    if (read == BlockRead::kEnd) return OrderedEnd::kDone;
    if (read == BlockRead::kStop) return OrderedEnd::kStopped;
    s.work(0, 0);
    if (!s.write(0)) return OrderedEnd::kStopped;
  }
}

OrderedEnd OrderedWork::Run(const OrderedStages& s) const {
  if (threads_ == 1) return RunInTurn(s);

  std::mutex mutex;
  std::condition_variable done, freed;
  std::vector<SlotState> state(static_cast<std::size_t>(slots_), SlotState::kFree);
  bool quit = false;
  long readCount = 0;        // blocks read so far
  bool readEnded = false;    // reading has stopped: at the end, or told to stop
  bool readStopped = false;  // ... because a read said kStop
  // Set when the run ends early: blocks read but not yet worked on are skipped.
  std::atomic<bool> abandon{false};
  const auto at = [&](long n) -> SlotState& { return state[static_cast<std::size_t>(n % slots_)]; };

  // The workers take turns to read the next block, then each works on the
  // block it read: a block's points stay in the cache of the core that read
  // them, and no thread only reads. One read at a time keeps files in order.
  std::mutex reading;
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads_));
  for (int w = 0; w < threads_; ++w) {
    workers.emplace_back([&, w] {
      for (;;) {
        long n = 0;
        {
          std::lock_guard<std::mutex> turn(reading);
          {
            std::unique_lock<std::mutex> lock(mutex);
            freed.wait(lock,
                       [&] { return quit || readEnded || at(readCount) == SlotState::kFree; });
            if (quit || readEnded) return;
            n = readCount;
          }
          const BlockRead read = s.read(static_cast<int>(n % slots_));
          std::lock_guard<std::mutex> lock(mutex);
          if (read != BlockRead::kBlock) {
            readEnded = true;
            readStopped = read == BlockRead::kStop;
            done.notify_all();
            freed.notify_all();
            return;
          }
          at(n) = SlotState::kQueued;
          readCount = n + 1;
        }
        if (!abandon.load(std::memory_order_relaxed)) s.work(static_cast<int>(n % slots_), w);
        std::lock_guard<std::mutex> lock(mutex);
        at(n) = SlotState::kDone;
        done.notify_all();
      }
    });
  }

  OrderedEnd end = OrderedEnd::kDone;
  for (long nextWrite = 0;;) {
    if (s.canceled()) {
      end = OrderedEnd::kCanceled;
      break;
    }
    std::unique_lock<std::mutex> lock(mutex);
    const auto ready = [&] {
      return (nextWrite < readCount && at(nextWrite) == SlotState::kDone) ||
             (readEnded && nextWrite == readCount);
    };
    // Waits a little at most, to ask about a cancel again.
    if (!done.wait_for(lock, kCancelPoll, ready)) continue;
    if (nextWrite == readCount) {
      end = readStopped ? OrderedEnd::kStopped : OrderedEnd::kDone;
      break;
    }
    lock.unlock();
    const bool ok = s.write(static_cast<int>(nextWrite % slots_));
    lock.lock();
    at(nextWrite) = SlotState::kFree;
    ++nextWrite;
    freed.notify_all();
    if (!ok) {
      end = OrderedEnd::kStopped;
      break;
    }
  }

  abandon.store(true, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  freed.notify_all();
  for (std::thread& t : workers) t.join();
  return end;
}

}  // namespace quarn
