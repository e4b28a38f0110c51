#include "formats/myfile_dbf_io.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testsupport/files.h"

namespace quarn {
namespace {

// Random reads, writes and seeks through the buffered hooks must see and
// leave exactly what a plain file would: overlapping runs, reads of pending
// writes, writes inside the read window, growth past the end.
TEST(BufferedShapelibIo, BehavesLikeAPlainFile) {
  const testing::TempFolder dir;
  const std::string path = dir.File("io.bin");
  SAHooks* hooks = BufferedShapelibHooks();
  SAFile f = hooks->FOpen(path.c_str(), "wb+");
  ASSERT_NE(f, nullptr);
  std::vector<char> model;
  std::size_t pos = 0;
  std::mt19937 rng(8);
  constexpr std::size_t kSpan = 3 << 20;  // beyond both buffer sizes
  for (int op = 0; op < 1500; ++op) {
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 4) {  // write
      const std::size_t n = rng() % 3 == 0 ? rng() % 120000 : rng() % 200 + 1;
      std::vector<char> data(n);
      for (char& c : data) c = static_cast<char>(rng());
      ASSERT_EQ(hooks->FWrite(data.data(), 1, n, f), n);
      if (model.size() < pos + n) model.resize(pos + n, 0);
      std::copy(data.begin(), data.end(), model.begin() + static_cast<long>(pos));
      pos += n;
    } else if (kind < 8) {  // read
      const std::size_t n = rng() % 5000 + 1;
      std::vector<char> got(n);
      const std::size_t read = hooks->FRead(got.data(), 1, n, f);
      const std::size_t expected = pos >= model.size() ? 0 : std::min(n, model.size() - pos);
      ASSERT_EQ(read, expected) << "op " << op;
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(read),
                             model.begin() + static_cast<long>(pos)))
          << "op " << op;
      pos += read;
    } else if (kind == 8) {
      pos = rng() % kSpan;
      if (pos > model.size()) pos = model.size();
      ASSERT_EQ(hooks->FSeek(f, pos, SEEK_SET), 0u);
    } else {
      ASSERT_EQ(hooks->FSeek(f, 0, SEEK_END), 0u);
      pos = model.size();
      ASSERT_EQ(hooks->FTell(f), pos);
    }
  }
  ASSERT_EQ(hooks->FClose(f), 0);
  EXPECT_EQ(testing::ReadFile(path), std::string(model.begin(), model.end()));

  EXPECT_EQ(hooks->FOpen("/nonexistent/dir/x.dbf", "rb"), nullptr);
}

}  // namespace
}  // namespace quarn
