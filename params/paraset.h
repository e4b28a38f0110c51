#pragma once
// Named parameter sets and their per-type lists: projection parameters and
// the offset-and-scaling set of each side.
#include <array>
#include <string>
#include <vector>

namespace quarn {

// One named set of values. Lengths in metres, angles in decimal degrees,
// factors dimensionless, in the order of the owning list's parameter names.
struct PARASET {
  PARASET() = default;
  // The DOS degree sign (0xF8) in `name` becomes the Windows one (0xB0);
  // the description is kept as given.
  PARASET(std::string name, std::string description, std::vector<double> values);

  // "User" / "User" with `count` zeros.
  static PARASET User(int count);

  int Count() const { return static_cast<int>(values.size()); }

  std::string name;
  std::string description;
  std::vector<double> values;
};

// Replaces every byte 0xF8 by 0xB0 (names read from DOS-era tables).
std::string DosDegreeToWindows(std::string text);

// Unit codes of parameters and the labels the dialogs and settings file show.
enum UnitCode : int { kUnitNone = 0, kUnitMetre = 1, kUnitDMS = 2, kUnitDegree = 3 };
// "[-]", "[m]", "[D°M'S.S\"]", "[°]" (degree sign is the byte 0xB0); "[?]" otherwise.
const char* UnitLabel(int unitCode);

class PARASETLIST {
 public:
  explicit PARASETLIST(int type, std::vector<PARASET> entries = {});
  virtual ~PARASETLIST() = default;

  // Number of values per set.
  virtual int ParameterCount() const { return 0; }
  // Fills the list from a parameter database; true on success.
  virtual bool LoadDatabase(const std::string& path);

  int Type() const { return type_; }
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  const PARASET& Entry(int index) const { return entries_.at(static_cast<size_t>(index)); }
  PARASET& Entry(int index) { return entries_.at(static_cast<size_t>(index)); }

  // Per parameter index; out of range gives code -1, "" and "[?]".
  int UnitCodeOf(int param) const;
  const std::string& ParameterName(int param) const;
  const char* UnitLabelOf(int param) const { return UnitLabel(UnitCodeOf(param)); }

  // Adds a copy at the end; always true.
  bool Append(const PARASET& set);
  // Removes entry `index` and moves the later ones down; false (and no
  // change) when the index is not below the entry count.
  bool Remove(int index);

 protected:
  void SetParameters(std::vector<std::string> names, std::vector<int> unitCodes);

  int type_;
  std::vector<PARASET> entries_;
  std::vector<int> unitCodes_;
  std::vector<std::string> names_;
};

// Projection parameter sets of one projection type (3 to 10).
class PROJPARASETLIST : public PARASETLIST {
 public:
  explicit PROJPARASETLIST(int type);
  int ParameterCount() const override;
  // Reads the type's projection table; the list always ends with a "User" set.
  bool LoadDatabase(const std::string& path) override;
};

// Offset-and-scaling sets: [first offset, second offset, first scale, second scale].
class OFFSETPARASETLIST : public PARASETLIST {
 public:
  explicit OFFSETPARASETLIST(int type);
  int ParameterCount() const override { return 4; }
};

// The list a side gets whenever its type is chosen: one set "Trans+" with an
// empty description and `values` (neutral by default).
OFFSETPARASETLIST MakeOffsetList(int type, const std::array<double, 4>& values);
OFFSETPARASETLIST MakeOffsetList(int type);

}  // namespace quarn
