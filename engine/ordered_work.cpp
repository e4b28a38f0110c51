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

// How long a thread waiting for another's read to end watches for it before
// it sleeps. An image row is read in tens of microseconds, while waking a
// sleeping thread can take as long again on a virtual machine, and the
// threads take turns to read thousands of times a run. Where reads take
// longer (lines of text) the waiter sleeps at once: watching would burn a
// processor that the system's own threads (write-back, a virtual machine's
// disk) could use.
constexpr std::chrono::microseconds kSpinFor{50};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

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
  std::condition_variable changed;
  std::vector<SlotState> state(static_cast<std::size_t>(slots_), SlotState::kFree);
  bool quit = false;
  bool reading = false;      // a thread is reading the next block
  long readCount = 0;        // blocks read so far
  bool readEnded = false;    // reading has stopped: at the end, or told to stop
  bool readStopped = false;  // ... because a read said kStop
  // Set when the run ends early: blocks read but not yet worked on are skipped.
  std::atomic<bool> abandon{false};
  const auto at = [&](long n) -> SlotState& { return state[static_cast<std::size_t>(n % slots_)]; };
  const auto canRead = [&] { return !reading && !readEnded && at(readCount) == SlotState::kFree; };

  // Every change of the state above is counted, so that a waiting thread can
  // watch for one without the lock.
  std::atomic<unsigned> changes{0};
  const auto announce = [&] {
    changes.fetch_add(1, std::memory_order_release);
    changed.notify_all();
  };
  // Spinning only pays while each thread has a processor of its own.
  const bool spin = threads_ <= UsableCores();
  // How long the last reads took, averaged.
  std::chrono::duration<double, std::micro> readTime{0.0};
  // Waits with `lock` held until ready() or, when `timeout` is given, that
  // time has passed: while a short read is under way, first watching for
  // changes for a while, then asleep.
  const auto await = [&](std::unique_lock<std::mutex>& lock, const auto& ready,
                         std::chrono::milliseconds timeout) {
    if (spin && reading && readTime < kSpinFor) {
      const auto until = std::chrono::steady_clock::now() + kSpinFor;
      while (!ready()) {
        const unsigned seen = changes.load(std::memory_order_acquire);
        lock.unlock();
        bool changedMeanwhile = false;
        for (int i = 0; !changedMeanwhile; ++i) {
          CpuRelax();
          changedMeanwhile = changes.load(std::memory_order_acquire) != seen;
          if (i % 64 == 63 && std::chrono::steady_clock::now() >= until) break;
        }
        lock.lock();
        if (!changedMeanwhile) break;
      }
    }
    if (timeout.count() > 0) {
      changed.wait_for(lock, timeout, ready);
    } else {
      changed.wait(lock, ready);
    }
  };

  // Reads the next block and works on it, with `lock` held on entry and on
  // return. A block's points stay in the cache of the core that read them.
  const auto readAndWork = [&](std::unique_lock<std::mutex>& lock, int worker) {
    const long n = readCount;
    reading = true;
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    const BlockRead read = s.read(static_cast<int>(n % slots_));
    const auto took = std::chrono::steady_clock::now() - start;
    lock.lock();
    readTime = 0.75 * readTime + 0.25 * took;
    reading = false;
    if (read != BlockRead::kBlock) {
      readEnded = true;
      readStopped = read == BlockRead::kStop;
      announce();
      return;
    }
    at(n) = SlotState::kQueued;
    readCount = n + 1;
    announce();  // the next read may start
    lock.unlock();
    if (!abandon.load(std::memory_order_relaxed)) s.work(static_cast<int>(n % slots_), worker);
    lock.lock();
    at(n) = SlotState::kDone;
    announce();
  };

  // The workers take turns to read the next block and work on it; the
  // calling thread is one of them between writing blocks in order, so no
  // more threads run than were asked for.
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(threads_ - 1));
  for (int w = 0; w < threads_ - 1; ++w) {
    workers.emplace_back([&, w] {
      std::unique_lock<std::mutex> lock(mutex);
      for (;;) {
        await(
            lock, [&] { return quit || readEnded || canRead(); }, std::chrono::milliseconds(0));
        if (quit || readEnded) return;
        readAndWork(lock, w);
      }
    });
  }

  OrderedEnd end = OrderedEnd::kDone;
  std::unique_lock<std::mutex> lock(mutex);
  for (long nextWrite = 0;;) {
    lock.unlock();
    const bool cancel = s.canceled();
    lock.lock();
    if (cancel) {
      end = OrderedEnd::kCanceled;
      break;
    }
    const auto writable = [&] {
      return nextWrite < readCount && at(nextWrite) == SlotState::kDone;
    };
    const auto finished = [&] { return readEnded && !reading && nextWrite == readCount; };
    if (writable()) {
      lock.unlock();
      const bool ok = s.write(static_cast<int>(nextWrite % slots_));
      lock.lock();
      at(nextWrite) = SlotState::kFree;
      ++nextWrite;
      announce();
      if (!ok) {
        end = OrderedEnd::kStopped;
        break;
      }
      continue;
    }
    if (finished()) {
      end = readStopped ? OrderedEnd::kStopped : OrderedEnd::kDone;
      break;
    }
    if (canRead()) {
      readAndWork(lock, threads_ - 1);
      continue;
    }
    // Waits a little at most, to ask about a cancel again.
    await(
        lock, [&] { return writable() || finished() || canRead(); }, kCancelPoll);
  }

  abandon.store(true, std::memory_order_relaxed);
  quit = true;
  announce();
  lock.unlock();
  for (std::thread& t : workers) t.join();
  return end;
}

}  // namespace quarn
