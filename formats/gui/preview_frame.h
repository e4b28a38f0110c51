#pragma once
// "Show map...": a small top-level window drawing a source or target file as
// a map, points green for a source and red for a target. The picture is
// drawn once into an off-screen bitmap; later paints copy it.
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "formats/gui/preview_geometry.h"
#include "formats/myfile.h"

namespace quarn {

class MyPreviewFrame : public wxFrame, public PreviewFrame {
 public:
  // The frame shows `handler` (not owned; the handler owns the frame) the
  // way its type is drawn.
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

 private:
  // What each drawing needs before the frame is sized: the extent of the
  // points or shapes, or the image scaled to the limits.
  void LoadPoints();
  void LoadShapes();
  void LoadPicture();
  // One pixel per point a fresh reader of the handler's file delivers.
  void DrawPoints(wxDC& dc);
  // Points as pixels, polylines per part, polygons filled per part.
  void DrawShapes(wxDC& dc);
  // The scaled image in its own colours, row by row.
  void DrawPicture(wxDC& dc);

  // Sizes and places the frame for the extent at the scale that fits the limits.
  void SizeAndPlace(const Extent& extent);
  // Sizes and places the frame for a picture already scaled (scale 1).
  void SizeAndPlace(const PreviewSize& size);
  // True while the left button is held down inside the window: drawing stops there.
  bool StopRequested() const;
  const wxColour& LineColour() const;
  PreviewPixel Pixel(double first, double second) const {
    return MapPosition(first, second, extent_, scale_, mapSize_);
  }
  void OnPaint(wxPaintEvent& event);
  void OnClose(wxCloseEvent& event);

  MyFile* handler_;
  const PreviewDrawing drawing_;
  int maxWidth_;
  int maxHeight_;
  double scale_ = 1.0;
  Extent extent_;
  int pointCount_ = 0;
  PreviewSize mapSize_;
  bool hasFile_ = false;
  wxImage scaled_;  // pictures only
  wxBitmap picture_;
};

// The preview of the handler's kind; null when its file cannot be opened.
class WxPreviewFactory : public PreviewFactory {
 public:
  std::unique_ptr<PreviewFrame> Create(MyFile& file, void* parentWindow, int maxWidth,
                                       int maxHeight) override;
};

}  // namespace quarn
