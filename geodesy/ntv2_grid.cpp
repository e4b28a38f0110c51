// The NTv2 sub-grid tree and the bilinear interpolation inside one sub-grid.
// Nested sub-grids resolve to the most detailed one holding the point, as
// NTv2 intends.
#include "geodesy/ntv2_grid.h"

#include <unordered_map>

namespace quarn {

void Ntv2SubGrid::Interpolate(double lonWest, double lat, double& lonShift,
                              double& latShift) const {
  const double c = (lonWest - header_.eastLon) / header_.lonSpacing;
  const double r = (lat - header_.southLat) / header_.latSpacing;
  const int i = static_cast<int>(c);
  const int j = static_cast<int>(r);
  const double fc = c - i;
  const double fr = r - j;
  std::size_t k0 = static_cast<std::size_t>(j) * static_cast<std::size_t>(columns_) +
                   static_cast<std::size_t>(i);
  std::size_t k1 = k0 + 1;
  std::size_t k2 = k0 + static_cast<std::size_t>(columns_);
  std::size_t k3 = k2 + 1;
  // On the western or northern limit the missing neighbours carry no weight.
  if (i >= columns_ - 1) {
    k1 = k0;
    k3 = k0;
  }
  if (j >= rows_ - 1) {
    k2 = k0;
    k3 = k1;
  }
  const double w0 = (1.0 - fc) * (1.0 - fr);
  const double w1 = fc * (1.0 - fr);
  const double w2 = (1.0 - fc) * fr;
  const double w3 = fc * fr;
  const float* v = shifts_.data();
  latShift = v[2 * k0] * w0 + v[2 * k1] * w1 + v[2 * k2] * w2 + v[2 * k3] * w3;
  lonShift = v[2 * k0 + 1] * w0 + v[2 * k1 + 1] * w1 + v[2 * k2 + 1] * w2 + v[2 * k3 + 1] * w3;
}

std::optional<Ntv2Grid> Ntv2Grid::Build(Ntv2Header header, std::vector<Ntv2SubGrid> subGrids,
                                        std::string& reason) {
  auto trimmed = [](const std::string& t) {
    std::string s = t;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  const int n = static_cast<int>(subGrids.size());
  std::unordered_map<std::string, int> byName;
  for (int i = 0; i < n; ++i) byName.emplace(trimmed(subGrids[i].header_.name), i);

  std::vector<int> parent(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    const std::string p = trimmed(subGrids[i].header_.parent);
    if (p.empty() || p == "NONE") continue;
    const auto it = byName.find(p);
    if (it != byName.end() && it->second != i) parent[i] = it->second;
  }
  // Walk up from every sub-grid once; meeting the current path again is a cycle.
  std::vector<char> state(static_cast<std::size_t>(n), 0);  // 0 new, 1 on path, 2 done
  std::vector<int> path;
  for (int i = 0; i < n; ++i) {
    path.clear();
    int v = i;
    while (v >= 0 && state[v] == 0) {
      state[v] = 1;
      path.push_back(v);
      v = parent[v];
    }
    if (v >= 0 && state[v] == 1) {
      reason = "the PARENT names of sub-grid " + std::to_string(v + 1) + " and its parents form a cycle";
      return std::nullopt;
    }
    for (int p : path) state[p] = 2;
  }
  Ntv2Grid grid(std::move(header), std::move(subGrids));
  for (int i = 0; i < n; ++i) {
    if (parent[i] < 0) grid.roots_.push_back(i);
    else grid.subGrids_[parent[i]].children_.push_back(i);
  }
  return grid;
}

const Ntv2SubGrid* Ntv2Grid::Select(int root, double lonWest, double lat) const {
  const Ntv2SubGrid* g = &subGrids_[root];
  if (!g->Contains(lonWest, lat)) return nullptr;
  for (bool descended = true; descended;) {
    descended = false;
    for (int c : g->children_) {
      if (subGrids_[c].Contains(lonWest, lat)) {
        g = &subGrids_[c];
        descended = true;
        break;
      }
    }
  }
  return g;
}

}  // namespace quarn
