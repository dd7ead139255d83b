#pragma once
// Colours, pens, brushes, fonts and the canvas of a paint box.
//
// TCanvas draws into the paint box's own image with antialiasing off, in the
// pixel rules of the classic canvas: FillRect and Rectangle leave out the right
// column and the bottom row, LineTo leaves out its end point, Polyline leaves
// out its last point. A line steps one pixel along its longer axis and rounds
// the other coordinate to the nearest pixel (halves away from the start); a
// pen of width w paints a w x w square at each step, reaching w / 2 pixels
// up and left of the line. Rectangle's outline is the closed line through
// (x1, y1), (x2 - 1, y1), (x2 - 1, y2 - 1), (x1, y2 - 1), drawn over the
// brush-filled rectangle. Text uses the canvas font, smoothed in gray levels
// (a 12-pixel bold reads poorly without), and is drawn on an opaque
// background of the brush colour (the text's extent); TextOut leaves the pen
// position at the end of the text. Drawing outside the image is clipped.
// Coordinates are logical pixels. On a screen of more device pixels per
// logical pixel the image has the screen's ratio: fills and lines along an
// axis cover exactly the device pixels of their logical pixels, slanted
// lines step in device pixels with the pen's width in device pixels, and
// text is rendered at the device resolution. Pixels reads a logical pixel as
// the first (top-left) of its device pixels.
// Covers: Pen (Color, Style: solid only, Width), Brush (Color: always solid), Font (Name, Height, Size,
// Style, Color, Charset), FillRect, Rectangle, MoveTo, LineTo, PenPos, TextOut,
// TextExtent, Polyline, Pixels (read back), SaveToFile. Leaves out: arcs,
// bitmaps, regions, dashed pens, clear brushes.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/SysUtils.h"
#include "vcl/Types.h"

namespace vcl {
class CanvasImage;
class CanvasFont;
class CanvasRecord;
struct RecordedOperation;
}  // namespace vcl

// 0x00BBGGRR, or a system colour with the top byte 0xFF and the colour index
// in the low byte.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
// The system colours that the layer knows (vcl/SystemColors.cpp gives each
// its red, green and blue).
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;

inline int GetRValue(TColor c) { return c & 0xFF; }
inline int GetGValue(TColor c) { return (c >> 8) & 0xFF; }
inline int GetBValue(TColor c) { return (c >> 16) & 0xFF; }
inline TColor RGB(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }
// A system colour turned into its red, green and blue from the current palette.
TColor ColorToRGB(TColor color);

// The one line style: continuous.
enum TPenStyle { psSolid };
enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits
using TFontCharset = int;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;

class TPen {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style) { style_ = style; }
  int Width() const { return width_; }
  void SetWidth(int width) { width_ = width < 1 ? 1 : width; }

 private:
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  int width_ = 1;
};

class TBrush {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }

 private:
  TColor color_ = clWhite;
};

// Height < 0 is the character height in pixels without internal leading;
// Height > 0 the cell height. The faces "MS Gothic" and its Japanese name are
// drawn with the installed BIZ UDGothic face (any monospace face without it).
class TFont {
 public:
  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  int Height() const { return height_; }
  void SetHeight(int height) { height_ = height; }
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style) { style_ = style; }
  TColor Color() const { return color_; }
  void SetColor(TColor color) { color_ = color; }
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset charset) { charset_ = charset; }
  void Assign(const TFont& other) { *this = other; }

 private:
  String name_ = "MS Gothic";
  int height_ = -12;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  TFontCharset charset_ = DEFAULT_CHARSET;
};

// One drawing call as the canvas received it, for tests that read what was
// drawn. Points hold the call's coordinates in the order given (FillRect and
// Rectangle: the two corners; MoveTo, LineTo, TextOut: one point; Polyline:
// every point; Segments: each segment's two ends). The pen, brush and text are those in effect for the call,
// and so is the clip rectangle.
struct TCanvasOperation {
  enum Kind { FillRect, Rectangle, MoveTo, LineTo, TextOut, Polyline, Segments };
  Kind kind;
  std::vector<TPoint> points;
  String text;
  TColor penColor;
  int penWidth;
  TPenStyle penStyle;
  TColor brushColor;
  bool clipped = false;
  TRect clip;
};

class TCanvas {
 public:
  TCanvas();
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen* Pen() { return &pen_; }
  TBrush* Brush() { return &brush_; }
  TFont* Font() { return &font_; }

  void FillRect(const TRect& rect);
  void Rectangle(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  TPoint PenPos() const { return penPos_; }
  void TextOut(int x, int y, const String& text);
  TSize TextExtent(const String& text);
  // Draws from Points[0] through Points[lastIndex]: the classic call passes
  // the index of the last point, not the count.
  void Polyline(const TPoint* Points, int lastIndex);
  // Draws count separate lines, Points[2i] to Points[2i + 1], each as
  // MoveTo and LineTo would draw it (its end point left out), in one call:
  // many short lines of one pen, as a trace's bars are. The pen position
  // stays where it was.
  void Segments(const TPoint* Points, int count);

  // Drawing leaves the pixels outside rect (right column and bottom row
  // excluded) as they are, until RemoveClipRect; without one it reaches the
  // whole image.
  void SetClipRect(const TRect& rect) {
    clipped_ = true;
    clip_ = rect;
  }
  void RemoveClipRect() { clipped_ = false; }
  bool Clipped() const { return clipped_; }
  const TRect& ClipRect() const { return clip_; }

  // The colour of a pixel of the image; clBlack outside it.
  TColor Pixels(int x, int y) const;

  // Writes the picture to a file. A name that ends in ".svg" (in any case)
  // gives an SVG document of the drawing operations that made the picture
  // since the image was last filled as a whole, on the image's logical
  // pixels: rectangles, lines along the pixels' centres and text in the
  // canvas font (after a change of size that the picture has not followed
  // yet, the image itself); any other name a PNG image of the image's device
  // pixels, exactly as it is shown. Throws EFCreateError (vcl/IOUtils.h)
  // naming the file and the cause when it cannot be written; an existing
  // file is then left as it was.
  void SaveToFile(const String& fileName);

  // Test seam: called with every drawing operation before it is drawn. A test
  // records the operations, or throws to make the drawing fail. The program
  // sets none.
  void SetOperationHook(std::function<void(const TCanvasOperation&)> hook) { hook_ = std::move(hook); }

 private:
  friend class TPaintBox;
  friend class vcl::CanvasImage;
  void Changed();
  // The clip rectangle, or null for none.
  const TRect* Clip() const { return clipped_ ? &clip_ : nullptr; }
  // The font as text is drawn with it; nullptr without an application.
  const vcl::CanvasFont* TextFont();

  // Hands a drawing call to the operation hook; called only while one is set,
  // so drawing without a hook builds no record.
  void Report(TCanvasOperation::Kind kind, std::vector<TPoint> points, String text = String()) const;
  // Adds a drawn operation to the record of the picture, with the pen and
  // brush it was drawn with.
  vcl::RecordedOperation& Record(TCanvasOperation::Kind kind, const TPoint* first, const TPoint* last);

  TPen pen_;
  TBrush brush_;
  TFont font_;
  TPoint penPos_;
  bool clipped_ = false;
  TRect clip_;
  std::function<void(const TCanvasOperation&)> hook_;
  std::function<void()> changed_;              // the paint box's repaint request
  std::unique_ptr<vcl::CanvasImage> image_;    // the paint box's image, private to the layer
  std::unique_ptr<vcl::CanvasFont> textFont_;  // the font last resolved
  std::unique_ptr<vcl::CanvasRecord> record_;  // the operations that made the picture
};
