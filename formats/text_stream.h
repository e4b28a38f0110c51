#pragma once
// Buffered line input and output for table files. Input comes in the pieces
// a 2048-byte line buffer would hold: a line longer than 2047 characters
// arrives as several pieces. Both keep constant memory whatever the file size.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/handles.h"
#include "common/safe_replace.h"
#include "common/write_failure.h"

namespace quarn {

constexpr std::size_t kLinePieceMax = 2047;

class LineReader {
 public:
  // Opens `path` for reading; false when that is impossible.
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }
  void Close();
  // The next piece (with its '\n' when the line ended inside it); false at
  // the end of the file or after a read error. The view lives until the next call.
  bool Next(std::string_view& piece);
  // Skips `count` pieces; false when the file ended first.
  bool Skip(long count);
  // Back to the first byte.
  bool Rewind();
  // Number of pieces in the whole file (reads it once; the position is kept
  // only when called right after Open or Rewind).
  long CountPieces();
  bool Failed() const { return failed_; }
  // The share of the file handed out so far, from 0 to 1; it only grows
  // until a Rewind. A file that grows while read stays at 1 from its old size.
  double ReadShare() const;

 private:
  bool Fill();

  FileHandle file_;
  std::unique_ptr<char[]> buffer_;  // kReadSize bytes, left uninitialised
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  unsigned long long size_ = 0;      // at Open
  unsigned long long consumed_ = 0;  // bytes handed out
};

class LineWriter {
 public:
  ~LineWriter();
  // Creates or truncates `path`; false when that is impossible. A failure
  // of this file is noted in `failure` (when given) under `shownName`.
  bool Open(const std::string& path, WriteFailure* failure = nullptr,
            const std::string& shownName = {});
  bool IsOpen() const { return file_ != nullptr; }
  // The buffer the caller appends to; handed to the file once it is large.
  std::string& Buffer() { return buffer_; }
  void MaybeFlush() {
    if (buffer_.size() >= kFlushSize) Flush();
  }
  bool Flush();
  // Writes the rest and closes; false when any write failed.
  bool Finish();
  // Closes without caring about the content.
  void Abandon();
  bool Failed() const { return failed_; }

 private:
  static constexpr std::size_t kFlushSize = std::size_t{1} << 20;
  void Fail();

  FileHandle file_;
  std::string buffer_;
  EarlyWriteBack writeBack_;
  bool failed_ = false;
  WriteFailure* failure_ = nullptr;
  std::string shownName_;
};

// A text target written beside its path under a temporary name and put in
// place only by Commit, so a run that fails or is cancelled never leaves a
// half-written file nor loses what was at the path before.
class TargetTextWriter {
 public:
  ~TargetTextWriter();
  // Starts a new temporary file for `target`, dropping any earlier one.
  // Whatever fails is noted in `failure` under the target's name.
  bool Open(const std::string& target, WriteFailure& failure);
  bool IsOpen() const { return writer_.IsOpen(); }
  LineWriter& Writer() { return writer_; }
  // Puts the finished file in place; true once it is there.
  bool Commit();
  // keep: Commit. Otherwise the temporary file goes, and a target already
  // committed by this run is removed again.
  void Close(bool keep);

 private:
  void DropTemp();

  LineWriter writer_;
  WriteFailure* failure_ = nullptr;
  std::string target_;
  std::string temp_;
  bool committed_ = false;
};

}  // namespace quarn
