#pragma once
// Blocks of work through a pool of threads, in the order they were read:
// the threads take turns to read the next block into a free slot and each
// does the work on the block it read; the calling thread is one of them and
// writes the blocks in reading order as they are done. One block is read at
// a time and one written at a time, so files are read and written in
// sequence; reading and writing run side by side, so the two must share
// nothing that changes while they run. A bounded number of slots keeps
// memory constant.
#include <functional>

namespace quarn {

// The processors this process may run on (its CPU affinity), at least 1.
int UsableCores();

// The worker count for a requested one: 0 means every usable core.
int ResolveThreadCount(int requested);

enum class BlockRead { kBlock, kEnd, kStop };

struct OrderedStages {
  // Fills slot `slot` with the next block: kBlock, kEnd (nothing more, the
  // slot holds nothing) or kStop (the run stops once the blocks read before
  // are written). Runs on one worker at a time, in block order.
  std::function<BlockRead(int slot)> read;
  // The work on one block; `worker` < the thread count tells which worker
  // runs it, so each worker can keep scratch space of its own. Must touch
  // nothing but the slot and the worker's scratch.
  std::function<void(int slot, int worker)> work;
  // Hands over one block in reading order, on the calling thread; false
  // stops the run.
  std::function<bool(int slot)> write;
  // Asked on the calling thread between blocks; true cancels.
  std::function<bool()> canceled;
};

enum class OrderedEnd { kDone, kStopped, kCanceled };

class OrderedWork {
 public:
  // `threads` threads at work, the calling one among them (1: it alone, in
  // turn: read, work, write), and the number of slots the run may fill
  // ahead of the writer.
  explicit OrderedWork(int threads);

  int Threads() const { return threads_; }
  // Slots a run uses; the stages' slot indices are below this.
  int Slots() const { return slots_; }

  OrderedEnd Run(const OrderedStages& stages) const;

 private:
  OrderedEnd RunInTurn(const OrderedStages& stages) const;

  int threads_;
  int slots_;
};

}  // namespace quarn
