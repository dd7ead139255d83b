// The canvas: the classic pixel rules read back from the paint box's image,
// text in the mapped font on the brush colour, and the operation hook.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "LayerTestSupport.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.SetBounds(0, 0, 24, 16);
    canvas = box.Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 24, 16));
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clGray);
  }
  // Every pixel of the given colour.
  Pixels PixelsOf(TColor color) const {
    Pixels found;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        if (canvas->Pixels(x, y) == color) found.insert({x, y});
    return found;
  }
  static Pixels Area(int left, int top, int right, int bottom) {
    Pixels area;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) area.insert({x, y});
    return area;
  }
  static Pixels Minus(Pixels a, const Pixels& b) {
    for (const auto& p : b) a.erase(p);
    return a;
  }
  TPaintBox box{nullptr};
  TCanvas* canvas = nullptr;
};

TEST_F(CanvasTest, FillRectLeavesOutRightColumnAndBottomRow) {
  canvas->FillRect(Rect(2, 3, 6, 8));
  EXPECT_EQ(PixelsOf(clGray), Area(2, 3, 6, 8));
  canvas->FillRect(Rect(10, 3, 8, 8));  // right of left: nothing
  EXPECT_EQ(PixelsOf(clGray), Area(2, 3, 6, 8));
}

TEST_F(CanvasTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  canvas->Rectangle(2, 2, 8, 6);
  const Pixels frame = Minus(Area(2, 2, 8, 6), Area(3, 3, 7, 5));
  EXPECT_EQ(PixelsOf(clBlack), frame);
  EXPECT_EQ(PixelsOf(clGray), Area(3, 3, 7, 5));

  // A pen 2 wide reaches one pixel up and left of the outline.
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, 24, 16));
  canvas->Pen()->SetWidth(2);
  canvas->Brush()->SetColor(clGray);
  canvas->Rectangle(4, 4, 12, 10);
  EXPECT_EQ(PixelsOf(clBlack), Minus(Area(3, 3, 12, 10), Area(5, 5, 10, 8)));
  EXPECT_EQ(PixelsOf(clGray), Area(5, 5, 10, 8));
}

TEST_F(CanvasTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    const char* name;
    TPoint from, to;
    Pixels drawn;
  };
  const Case cases[] = {
      {"horizontal", Point(1, 1), Point(5, 1), {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"leftwards", Point(5, 2), Point(2, 2), {{5, 2}, {4, 2}, {3, 2}}},
      {"vertical", Point(3, 4), Point(3, 7), {{3, 4}, {3, 5}, {3, 6}}},
      {"diagonal", Point(0, 0), Point(3, 3), {{0, 0}, {1, 1}, {2, 2}}},
      {"shallow", Point(0, 0), Point(4, 2), {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {"a point", Point(6, 6), Point(6, 6), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 24, 16));
    canvas->MoveTo(c.from.x, c.from.y);
    canvas->LineTo(c.to.x, c.to.y);
    EXPECT_EQ(PixelsOf(clBlack), c.drawn);
    EXPECT_EQ(canvas->PenPos(), c.to);
  }
}

TEST_F(CanvasTest, PolylineLeavesOutItsLastPointAndKeepsThePenPosition) {
  canvas->MoveTo(20, 10);
  const TPoint points[] = {Point(1, 1), Point(4, 1), Point(4, 4)};
  canvas->Pen()->SetColor(clRed);
  canvas->Polyline(points, 2);
  EXPECT_EQ(PixelsOf(clRed), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
  EXPECT_EQ(canvas->PenPos(), Point(20, 10));
}

// With a clip rectangle every kind of drawing leaves the pixels outside it
// as they were and draws inside it what it draws without one; the hook sees
// the clip; once removed, drawing reaches the whole image again.
TEST_F(CanvasTest, ClipRectangleKeepsDrawingInside) {
  const TRect clip = Rect(4, 3, 14, 11);
  const Pixels inside = Area(4, 3, 14, 11);
  auto within = [&](const Pixels& pixels) {
    Pixels kept;
    for (const auto& p : pixels)
      if (inside.count(p)) kept.insert(p);
    return kept;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> drawings = {
      {"a fill", [&] { canvas->FillRect(Rect(0, 0, 24, 16)); }},
      {"a rectangle", [&] { canvas->Rectangle(2, 1, 20, 14); }},
      {"a line",
       [&] {
         canvas->MoveTo(0, 0);
         canvas->LineTo(23, 15);
       }},
      {"a trace",
       [&] {
         const TPoint trace[] = {Point(5, -40), Point(5, 40), Point(6, -40), Point(6, 40), Point(12, 7)};
         canvas->Polyline(trace, 4);
       }},
  };
  for (const auto& [name, draw] : drawings) {
    SCOPED_TRACE(name);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 24, 16));
    canvas->Brush()->SetColor(clGray);
    draw();
    const Pixels blackUnclipped = PixelsOf(clBlack), grayUnclipped = PixelsOf(clGray);

    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, 24, 16));
    canvas->Brush()->SetColor(clGray);
    std::vector<TCanvasOperation> seen;
    canvas->SetOperationHook([&](const TCanvasOperation& operation) { seen.push_back(operation); });
    canvas->SetClipRect(clip);
    draw();
    canvas->RemoveClipRect();
    canvas->SetOperationHook(nullptr);
    EXPECT_EQ(PixelsOf(clBlack), within(blackUnclipped));
    EXPECT_EQ(PixelsOf(clGray), within(grayUnclipped));
    EXPECT_EQ(PixelsOf(clWhite),
              Minus(Area(0, 0, 24, 16), within(Minus(Area(0, 0, 24, 16), PixelsOf(clWhite)))))
        << "outside the clip nothing changed";
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().clipped);
    EXPECT_EQ(seen.back().clip, clip);
  }
  canvas->FillRect(Rect(0, 0, 24, 16));
  EXPECT_EQ(PixelsOf(clGray), Area(0, 0, 24, 16)) << "without the clip the whole image";
}

TEST_F(CanvasTest, DrawingFarOutsideIsClippedQuickly) {
  canvas->MoveTo(-2000000000, 5);
  canvas->LineTo(2000000000, 5);
  EXPECT_EQ(PixelsOf(clBlack), Area(0, 5, 24, 6));
  canvas->FillRect(Rect(-5, -1462, 3, 2));
  EXPECT_EQ(PixelsOf(clGray), Area(0, 0, 3, 2));
  EXPECT_EQ(canvas->Pixels(-1, 0), clBlack) << "outside the image reads as black";
}

TEST_F(CanvasTest, TextUsesTheMappedGothicFaceOnTheBrushColour) {
  for (const char* face : {"MS Gothic", "ＭＳ ゴシック", "No Such Face"}) {
    TFont font;
    font.SetName(face);
    font.SetStyle(fsBold);
    const QFontInfo info(vcl::ToQFont(font));
    EXPECT_EQ(info.family(), "BIZ UDGothic") << face;
    EXPECT_EQ(info.styleName(), "Bold") << face << ": a true bold face, not a synthesised one";
    EXPECT_EQ(vcl::ToQFont(font).pixelSize(), 12);
    EXPECT_TRUE(vcl::ToQFont(font).bold());
  }
  canvas->Font()->SetStyle(fsBold);
  canvas->Font()->SetColor(clBlue);
  const TSize extent = canvas->TextExtent("3000");
  EXPECT_EQ(extent.cy, 12) << "the cell of the classic face at a height of -12";
  EXPECT_EQ(extent.cx, 4 * canvas->TextExtent("0").cx) << "digits of a monospace face";
  EXPECT_GE(extent.cx, 20);

  box.SetBounds(0, 0, 60, 30);
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(Rect(0, 0, 60, 30));
  canvas->Brush()->SetColor(clGray);
  canvas->TextOut(3, 4, "3000");
  int ink = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool inside = x >= 3 && x < 3 + extent.cx && y >= 4 && y < 4 + extent.cy;
      const TColor pixel = canvas->Pixels(x, y);
      if (!inside) {
        ASSERT_EQ(pixel, clWhite) << x << "," << y;
      } else {
        // Smoothed in gray levels: every pixel lies between the brush gray
        // (128, 128, 128) and the blue of the font, nothing else.
        const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
        ASSERT_EQ(r, g) << x << "," << y;
        ASSERT_NEAR(r * 127 + (b - 128) * 128, 128 * 127, 2 * 127)
            << x << "," << y << " is no shade of blue on gray";
        ink += r < 64;
      }
    }
  EXPECT_GT(ink, 20);
  EXPECT_EQ(canvas->PenPos(), Point(3 + extent.cx, 4));
}

// The canvas keeps the font it resolved while the font stays the same; a
// change of face, height or style is measured in the new font, as a canvas
// that never drew before measures it.
TEST_F(CanvasTest, TextFollowsEveryChangeOfTheFont) {
  const struct {
    const char* name;
    std::function<void(TFont&)> change;
  } cases[] = {
      {"height", [](TFont& font) { font.SetHeight(-20); }},
      {"size by cell", [](TFont& font) { font.SetHeight(16); }},
      {"style", [](TFont& font) { font.SetStyle(fsBold | fsItalic); }},
      {"face", [](TFont& font) { font.SetName("DejaVu Sans"); }},
      {"back to the first", [](TFont& font) { font = TFont(); }},
  };
  const String text = "-1.2E+3 Wj";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    canvas->TextExtent(text);  // resolves the font before the change
    c.change(*canvas->Font());
    TCanvas fresh;
    fresh.Font()->Assign(*canvas->Font());
    const TSize kept = canvas->TextExtent(text), measured = fresh.TextExtent(text);
    EXPECT_EQ(kept.cx, measured.cx);
    EXPECT_EQ(kept.cy, measured.cy);
  }
}

// The axis labels' glyphs in the window's font (the layouts' gothic face at
// a height of -12, bold, black on the graph's gray), each drawn alone in its
// cell: each must differ from every other in a good share of its ink, and
// the zero's counter must stay open (a filled-in zero reads as an eight).
TEST_F(CanvasTest, LabelGlyphsReadDistinctlyAtDesignSize) {
  canvas->Font()->SetName("ＭＳ ゴシック");
  canvas->Font()->SetCharset(SHIFTJIS_CHARSET);
  canvas->Font()->SetHeight(-12);
  canvas->Font()->SetStyle(fsBold);
  canvas->Font()->SetColor(clBlack);
  const String glyphs = "0123456789.E+-";
  const TSize cell = canvas->TextExtent("0");
  EXPECT_EQ(cell.cy, 12);
  const int pitch = cell.cx + 4;  // room for smoothing beyond the cell
  box.SetBounds(0, 0, pitch * static_cast<int>(glyphs.size()), cell.cy);
  canvas->Brush()->SetColor(clGray);
  using Mask = std::vector<bool>;  // cell.cx x cell.cy, true where ink
  std::vector<Mask> masks;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    const int left = pitch * static_cast<int>(g);
    canvas->TextOut(left, 0, glyphs.substr(g, 1));
    Mask mask(static_cast<size_t>(cell.cx * cell.cy));
    for (int y = 0; y < cell.cy; ++y)
      for (int x = 0; x < cell.cx; ++x)  // more black than gray
        mask[static_cast<size_t>(y * cell.cx + x)] = GetRValue(canvas->Pixels(left + x, y)) < 64;
    masks.push_back(mask);
  }

  for (size_t a = 0; a < glyphs.size(); ++a)
    for (size_t b = a + 1; b < glyphs.size(); ++b) {
      SCOPED_TRACE(String("'") + glyphs[a] + "' and '" + glyphs[b] + "'");
      int differing = 0, inked = 0;
      for (size_t k = 0; k < masks[a].size(); ++k) {
        differing += masks[a][k] != masks[b][k];
        inked += masks[a][k] || masks[b][k];
      }
      ASSERT_GT(inked, 0);
      EXPECT_GE(differing * 4, inked) << differing << " of " << inked << " inked pixels differ";
    }

  // The zero: from the centre of its ink, the background must not leak to
  // the edge of the ink's bounding box.
  const Mask& zero = masks[0];
  const auto inkAt = [&](int x, int y) { return zero[static_cast<size_t>(y * cell.cx + x)]; };
  int left = cell.cx, right = -1, top = cell.cy, bottom = -1;
  for (int y = 0; y < cell.cy; ++y)
    for (int x = 0; x < cell.cx; ++x)
      if (inkAt(x, y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  ASSERT_LT(left, right);
  const std::pair<int, int> centre{(left + right) / 2, (top + bottom) / 2};
  ASSERT_FALSE(inkAt(centre.first, centre.second)) << "the zero's centre is filled in";
  Pixels counter{centre};
  std::vector<std::pair<int, int>> pending{centre};
  while (!pending.empty()) {
    const auto [x, y] = pending.back();
    pending.pop_back();
    ASSERT_TRUE(x > left && x < right && y > top && y < bottom)
        << "the zero's counter is open at " << x << "," << y;
    for (const auto& next :
         {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
      if (!inkAt(next.first, next.second) && counter.insert(next).second) pending.push_back(next);
  }
}

TEST_F(CanvasTest, OperationHookSeesEveryCallAndCanMakeItFail) {
  std::vector<TCanvasOperation> seen;
  canvas->SetOperationHook([&](const TCanvasOperation& operation) { seen.push_back(operation); });
  canvas->Pen()->SetWidth(2);
  canvas->Rectangle(1, 2, 3, 4);
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetColor(clRed);
  canvas->MoveTo(5, 6);
  canvas->LineTo(7, 8);
  canvas->TextOut(1, 1, "0");
  const TPoint points[] = {Point(0, 0), Point(1, 1), Point(2, 0)};
  canvas->Polyline(points, 2);
  canvas->FillRect(Rect(0, 0, 2, 2));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].kind, TCanvasOperation::Rectangle);
  EXPECT_EQ(seen[0].points, (std::vector<TPoint>{Point(1, 2), Point(3, 4)}));
  EXPECT_EQ(seen[0].penWidth, 2);
  EXPECT_EQ(seen[0].brushColor, clGray);
  EXPECT_EQ(seen[1].kind, TCanvasOperation::MoveTo);
  EXPECT_EQ(seen[2].kind, TCanvasOperation::LineTo);
  EXPECT_EQ(seen[2].penColor, clRed);
  EXPECT_EQ(seen[3].text, "0");
  EXPECT_EQ(seen[4].points.size(), 3u);
  EXPECT_EQ(seen[5].kind, TCanvasOperation::FillRect);

  canvas->SetOperationHook([](const TCanvasOperation&) { throw Exception("made to fail"); });
  canvas->Brush()->SetColor(clLime);
  EXPECT_THROW(canvas->FillRect(Rect(0, 0, 24, 16)), Exception);
  EXPECT_TRUE(PixelsOf(clLime).empty()) << "a failed operation draws nothing";
}

}  // namespace
