#pragma once
// Fixed-column ASCII tables: one point per line, X/Lon, Y/Lat and optionally
// Z/Height at given columns, with '.' or ',' as decimal mark.
#include <memory>
#include <string>
#include <string_view>

#include "formats/myfile.h"
#include "formats/prn_settings.h"
#include "formats/text_stream.h"

namespace quarn {

class MyFileASCII : public MyFile {
 public:
  // `defaults` (may be null) is copied into the handler's own settings;
  // `decimals` is the number of decimal places written to a target.
  MyFileASCII(bool isTarget, std::string path, const PrnSettings* defaults, int decimals);
  ~MyFileASCII() override;

  // Null until the settings dialog was confirmed or defaults were given.
  const PrnSettings* Settings() const { return settings_.get(); }
  void SetSettings(const PrnSettings& settings);
  int Decimals() const { return decimals_; }
  // A new output precision; the layout's output formats follow it.
  void SetDecimals(int decimals);

  bool IsValid() override;
  bool HasHeaderExtent() const override { return false; }
  bool CanShowMap() const override { return true; }
  bool GetBoundingBox(Extent& extent, Progress* progress) override;
  bool GetFirstCoordinates(double first[2], double second[2]) override;
  int GetPointCount() override;
  void Close(bool keep) override;

  // Sequential: each call delivers the next point line from firstLine on;
  // after the last one a step without points.
  bool ReadPoint(int index, PointBlock& block, bool wantValues) override;
  bool ReadsToEnd() const override { return true; }
  double ReadShare() const override { return reader_.ReadShare(); }
  // Writes to a temporary sibling; CommitTarget puts it in place, so a run
  // that does not complete leaves whatever was at the path before untouched.
  bool OpenTarget(MyFile& source, Progress* progress) override;
  bool CommitTarget() override;
  // The step's lines, made on a worker beside others.
  void PlaceStep(PointBlock& block) const override;
  // Every point of the step, one line each.
  StepWrite WriteStep(StepHandOver& step) override;
  std::unique_ptr<MyFile> MakeReader() const override;

  // One output line for one point; `value` null or a two-dimensional layout
  // writes two values. False once writing has failed.
  bool WritePoints(const double pair[2], const double* value) {
    AppendLine(target_.Writer().Buffer(), pair, value);
    target_.Writer().MaybeFlush();
    return !target_.Writer().Failed();
  }

 private:
  struct OutputField {
    int blanks;
    int width;
  };
  void AppendLine(std::string& out, const double pair[2], const double* value) const;
  // The step's lines, one for each point with a position, appended to
  // `out`; how many.
  long AppendStepLines(std::string& out, const PointBlock& b) const;

  std::unique_ptr<PrnSettings> settings_;
  int decimals_;
  LineReader reader_;
  bool readerStarted_ = false;
  TargetTextWriter target_;
  OutputField fields_[3] = {};
  bool writeZ_ = false;
  bool commaOut_ = false;
};

}  // namespace quarn
