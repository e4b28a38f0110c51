// libFuzzer target for the NTv2 reader. The first byte picks the form (bit 0:
// binary) and whether accuracies are kept (bit 1); the rest is the file.
// Whatever loads is then looked up at and around every sub-grid's limits, so
// a count that slipped past validation shows up as an out-of-bounds read.
#include <cstddef>
#include <cstdint>

#include "geodesy/ntv2.h"

namespace {

void Probe(const quarn::QUARN_NTV2_FILE& f, double lonW, double lat) {
  double dLon = 0, dLat = 0;
  f.ShiftForward(lonW, lat, dLon, dLat);
  f.ShiftInverse(lonW, lat, dLon, dLat);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool binary = data[0] & 1;
  const bool skipAccuracies = data[0] & 2;
  quarn::QUARN_NTV2_FILE f(nullptr, binary);
  if (!f.LoadFromMemory(reinterpret_cast<const char*>(data + 1), size - 1, skipAccuracies))
    return 0;
  for (int i = 0; i < f.NUM_FILE() && i < 64; ++i) {
    const quarn::QUARN_NTV2_SUBGRID& g = f.SubGrid(i);
    const double lons[] = {g.E_LONG(), g.W_LONG(), (g.E_LONG() + g.W_LONG()) / 2,
                           g.W_LONG() - g.LONG_INC() / 3, g.W_LONG() + 1e-9};
    const double lats[] = {g.S_LAT(), g.N_LAT(), (g.S_LAT() + g.N_LAT()) / 2,
                           g.N_LAT() - g.LAT_INC() / 3, g.S_LAT() - 1e-9};
    for (double lon : lons)
      for (double lat : lats) Probe(f, lon, lat);
    if (g.GS_COUNT() > 0) {
      volatile float sink = g.LatShift(g.GS_COUNT() - 1) + g.LonShift(0);
      (void)sink;
    }
  }
  double lat = 50, lon = 10;
  quarn::ApplyNtv2Shift(f, 3600, false, lat, lon);
  quarn::ApplyNtv2Shift(f, 3600, true, lat, lon);
  return 0;
}
