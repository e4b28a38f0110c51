#pragma once
// ARC/INFO ASCII grids (.asc): every cell is one read step, a point at the
// cell's position with the cell value as third value. Grids are only read;
// the run writes them to an ASCII table.
#include <memory>
#include <string>
#include <vector>

#include "common/handles.h"
#include "formats/arcgrid_settings.h"
#include "formats/myfile.h"

namespace quarn {

class MyFileArcGrid : public MyFile {
 public:
  MyFileArcGrid(bool isTarget, std::string path);
  ~MyFileArcGrid() override;

  // Null until the grid dialog was confirmed or the header was read.
  const ArcGridSettings* Settings() const { return settings_.get(); }
  void SetSettings(const ArcGridSettings& settings);

  // True when the file opens and its header reads.
  bool IsValid() override;
  bool HasHeaderExtent() const override { return true; }
  bool CanShowMap() const override { return true; }
  // The clip limits when clipping, else the full extent.
  bool GetBoundingBox(Extent& extent, Progress* progress) override;
  // The lower-left cell and the one diagonally above-right of it.
  bool GetFirstCoordinates(double first[2], double second[2]) override;
  // rows x columns; with clip it also stores the clipped cell count.
  int GetPointCount() override;
  void Close(bool keep) override;

  // The next cell (the driver asks for 0, 1, 2, ... in order). A no-data
  // cell, a cell outside the clip limits and a value that is not a number
  // yield no point. A body that ends before rows x columns values fails.
  bool ReadPoint(int index, PointBlock& block, bool wantValues) override;
  std::unique_ptr<MyFile> MakeReader() const override;

 private:
  bool EnsureHeader();
  bool NextToken(std::string& token);
  bool Fill();

  std::unique_ptr<ArcGridSettings> settings_;
  bool headerRead_ = false;
  FileHandle file_;
  bool readerStarted_ = false;
  long cell_ = 0;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
};

}  // namespace quarn
