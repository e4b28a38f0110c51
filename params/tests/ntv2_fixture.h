#pragma once
// A small binary NTv2 grid written for the dialog tests: two sub-grids, the
// second a child of the first, with constant shifts.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace quarn::testing {

inline std::string GsbRecord(const char* keyword, const void* value, std::size_t size) {
  std::string r(keyword);
  r.resize(8, ' ');
  std::string v(static_cast<const char*>(value), size);
  v.resize(8, '\0');
  return r + v;
}
inline std::string GsbText(const char* keyword, std::string text) {
  text.resize(8, ' ');
  return GsbRecord(keyword, text.data(), 8);
}
inline std::string GsbInt(const char* keyword, std::int32_t v) { return GsbRecord(keyword, &v, 4); }
inline std::string GsbDouble(const char* keyword, double v) { return GsbRecord(keyword, &v, 8); }

// SYSTEM_F "DHDN90", SYSTEM_T "ETRS89"; sub-grid "GERMANY" (3 x 3 nodes,
// 3600" spacing) and its child "BERLIN" (2 x 2 nodes).
inline bool WriteTestGsb(const std::string& path) {
  std::string s = GsbInt("NUM_OREC", 11) + GsbInt("NUM_SREC", 11) + GsbInt("NUM_FILE", 2) +
                  GsbText("GS_TYPE", "SECONDS") + GsbText("VERSION", "BETA02") +
                  GsbText("SYSTEM_F", "DHDN90") + GsbText("SYSTEM_T", "ETRS89") +
                  GsbDouble("MAJOR_F", 6377397.155) + GsbDouble("MINOR_F", 6356078.963) +
                  GsbDouble("MAJOR_T", 6378137.0) + GsbDouble("MINOR_T", 6356752.314);
  auto sub = [&](const char* name, const char* parent, double s0, double w, int n) {
    s += GsbText("SUB_NAME", name) + GsbText("PARENT", parent) + GsbText("CREATED", "20010101") +
         GsbText("UPDATED", "20020202") + GsbDouble("S_LAT", s0) +
         GsbDouble("N_LAT", s0 + 3600.0 * (n - 1)) + GsbDouble("E_LONG", w - 3600.0 * (n - 1)) +
         GsbDouble("W_LONG", w) + GsbDouble("LAT_INC", 3600.0) + GsbDouble("LONG_INC", 3600.0) +
         GsbInt("GS_COUNT", n * n);
    for (int k = 0; k < n * n; ++k) {
      const float node[4] = {0.5f, -1.5f, 0.01f, 0.02f};
      s.append(reinterpret_cast<const char*>(node), sizeof node);
    }
  };
  sub("GERMANY", "NONE", 180000.0, -18000.0, 3);
  sub("BERLIN", "GERMANY", 183600.0, -21600.0, 2);
  std::ofstream out(path, std::ios::binary);
  out << s;
  return static_cast<bool>(out);
}

// A test with that grid written to a temporary file (`path_`).
class TestGsbFile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() /
             ("quarn_test_grid_" + std::to_string(::getpid()) + ".gsb"))
                .string();
    ASSERT_TRUE(WriteTestGsb(path_));
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
};

}  // namespace quarn::testing
