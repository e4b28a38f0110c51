#pragma once
// "Show map...": a small top-level window drawing a source or target file as
// a map, points green for a source and red for a target. The picture is
// drawn once into an off-screen bitmap; later paints copy it.
#include <wx/bitmap.h>
#include <wx/frame.h>

#include "formats/gui/preview_geometry.h"
#include "formats/myfile.h"

namespace quarn {

class MyPreviewFrame : public wxFrame, public PreviewFrame {
 public:
  // The frame shows `handler` (not owned; the handler owns the frame).
  MyPreviewFrame(wxWindow* parent, int maxWidth, int maxHeight, MyFile& handler);
  ~MyPreviewFrame() override;
  void DetachHandler() override { handler_ = nullptr; }

  // False when the file could not be opened: the frame has nothing to show.
  bool HasFile() const { return hasFile_; }
  double Scale() const { return scale_; }
  PreviewSize MapSize() const { return mapSize_; }
  // Draws the picture unless it exists (the first paint calls it).
  void RenderPicture();
  const wxBitmap& Picture() const { return picture_; }

 protected:
  // Sizes and places the frame for the extent at the scale that fits the limits.
  void SizeAndPlace(const Extent& extent);
  // Sizes and places the frame for a picture already scaled (scale 1).
  void SizeAndPlace(const PreviewSize& size);
  // Draws the map into `dc` (black, map-sized); the subclass's own pass over its file.
  virtual void Draw(wxDC& dc) = 0;
  // True while the left button is held down inside the window: drawing stops there.
  bool StopRequested() const;
  const wxColour& LineColour() const;
  PreviewPixel Pixel(double first, double second) const {
    return MapPosition(first, second, extent_, scale_, mapSize_);
  }
  // Draws every point a fresh reader of the handler's file delivers.
  void DrawPoints(wxDC& dc);

  MyFile* handler_;
  int maxWidth_;
  int maxHeight_;
  double scale_ = 1.0;
  Extent extent_;
  int pointCount_ = 0;
  PreviewSize mapSize_;
  bool hasFile_ = false;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnClose(wxCloseEvent& event);

  wxBitmap picture_;
};

// ASCII tables, ARC/INFO grids, binary grids, dBase tables and SPRING files:
// one pixel per point the handler delivers.
class MyPreviewPointsFrame : public MyPreviewFrame {
 public:
  MyPreviewPointsFrame(wxWindow* parent, int maxWidth, int maxHeight, MyFile& handler);

 protected:
  void Draw(wxDC& dc) override { DrawPoints(dc); }
};

class MyPreviewASCIIFrame : public MyPreviewPointsFrame {
  using MyPreviewPointsFrame::MyPreviewPointsFrame;
};
class MyPreviewArcGridFrame : public MyPreviewPointsFrame {
  using MyPreviewPointsFrame::MyPreviewPointsFrame;
};
class MyPreviewBinGridFrame : public MyPreviewPointsFrame {
  using MyPreviewPointsFrame::MyPreviewPointsFrame;
};
class MyPreviewDBFFrame : public MyPreviewPointsFrame {
  using MyPreviewPointsFrame::MyPreviewPointsFrame;
};
class MyPreviewSPRINGFrame : public MyPreviewPointsFrame {
  using MyPreviewPointsFrame::MyPreviewPointsFrame;
};

// Shape files, read straight from the shape file: count and bounds from its
// header, points as pixels, polylines per part, polygons filled per part.
class MyPreviewSHPFrame : public MyPreviewFrame {
 public:
  MyPreviewSHPFrame(wxWindow* parent, int maxWidth, int maxHeight, MyFile& handler);

 protected:
  void Draw(wxDC& dc) override;
};

// Images: the picture scaled to fit the limits, in its own colours.
class MyPreviewImageFrame : public MyPreviewFrame {
 public:
  MyPreviewImageFrame(wxWindow* parent, int maxWidth, int maxHeight, MyFile& handler);

 protected:
  void Draw(wxDC& dc) override;

 private:
  wxImage scaled_;
};

// The preview of the handler's class; null when its file cannot be opened.
class WxPreviewFactory : public PreviewFactory {
 public:
  std::unique_ptr<PreviewFrame> Create(MyFile& file, void* parentWindow, int maxWidth,
                                       int maxHeight) override;
};

}  // namespace quarn
