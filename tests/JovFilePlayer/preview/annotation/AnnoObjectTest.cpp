// The annotation objects: geometry built from the mouse, resampling, hit
// tests, erasing, compaction, fading on a fake clock, clones, and what they
// ask the line tool to draw.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "FakeAnnoClock.h"
#include "JovFilePlayer/preview/annotation/CAnnoEraser.h"
#include "JovFilePlayer/preview/annotation/CAnnoRubberBand.h"
#include "JovFilePlayer/preview/annotation/CDotStroke.h"
#include "JovFilePlayer/preview/annotation/CFillStroke.h"
#include "JovFilePlayer/preview/annotation/CFreeStroke.h"
#include "JovFilePlayer/preview/annotation/CLineStroke.h"
#include "JovFilePlayer/preview/annotation/CRectStroke.h"
#include "RecordingLineTool.h"

namespace {

// Mouse positions in a fixed area build each annotation object through BeginAt, MoveTo and EndAt,
// after which the tests read its points back or let it draw into a recording tool. Points are
// stored as fractions of the area's height on both axes, and Pixel turns them back into positions
// that can be compared with the mouse. Separators within a point list mark the places where a
// stroke is interrupted, by an arrow head or by the eraser. Time comes from a fake clock that the
// tests advance by hand, so fading is checked to the millisecond.
constexpr RECT kArea{100, 50, 900, 650};  // 600 high
constexpr float kHeight = 600.0f;
constexpr RECT kNoOffset{0, 0, 0, 0};
// Scale 1 keeps pen widths and distances at their plain pixel values; the drawing tests use 1.5 to
// see them grow.
constexpr AnnoScale kOne{1.0f, 1.0f};

// Pixel position of a stored point in the area.
D3DXVECTOR2 Pixel(const AnnoPoint& p) {
  // Both axes use the height, which keeps circles round in a wide area. A stored x can thus exceed
  // 1: the right edge, 900, is (900 - 100) / 600 = 1.33.
  return {static_cast<float>(kArea.left) + p.x * kHeight, static_cast<float>(kArea.top) + p.y * kHeight};
}

CLineStroke MakeLine(POINT from, POINT to, int arrow = 0) {
  // The numbers after the scale are colour, pen thickness, semi-transparency, auto-erase and, for
  // a line, the arrow head.
  CLineStroke line(kOne, 1, 1, 0, 0, arrow);
  line.BeginAt(kArea, from);
  line.MoveTo(kArea, to);
  line.EndAt(kArea, to);
  return line;
}

// Counts every separator, so a run of six counts as six and not as one gap.
int SeparatorsIn(const AnnoPoints& points) {
  int count = 0;
  for (const AnnoPoint& p : points) count += IsAnnoSeparator(p) ? 1 : 0;
  return count;
}

TEST(LineStroke, HoldsFortyEvenPointsWhateverItsLength) {
  // The last target equals the start, which is a click without movement.
  for (const POINT to : {POINT{120, 60}, POINT{800, 600}, POINT{300, 300}}) {
    const CLineStroke line = MakeLine({300, 300}, to);
    const AnnoPoints& points = line.GetPoints();
    ASSERT_EQ(points.size(), 40u);
    EXPECT_NEAR(Pixel(points.front()).x, 300, 1e-3);
    EXPECT_NEAR(Pixel(points.back()).x, static_cast<float>(to.x), 1e-3);
    EXPECT_NEAR(Pixel(points.back()).y, static_cast<float>(to.y), 1e-3);
    // Forty points leave 39 equal gaps, so point 13 lies a third of the way along: towards x = 120
    // it is at 300 - 180 / 3 = 240.
    EXPECT_NEAR(Pixel(points[13]).x, 300 + (static_cast<float>(to.x) - 300) * 13 / 39, 1e-3);
    EXPECT_FALSE(line.IsEmpty());  // a click without movement is kept
    EXPECT_EQ(line.GetKind(), kAnnoToolLine);
  }
}

TEST(LineStroke, TheArrowHeadTurnsWithTheLine) {
  // Medium pen: 8 pixels, t = (8 div 3) x 0.3 = 0.6, so 64 back and 32 aside.
  struct Case {
    POINT to;
    double theta;
  };
  // The y axis points down, so a line running downwards has the angle +pi/2. The third case has no
  // length and no direction of its own, and has to fall back to the angle 0.
  const Case cases[] = {{{500, 300}, 0.0},
                        {{300, 500}, std::numbers::pi / 2},
                        {{300, 300}, 0.0},
                        {{100 + 200, 100}, -std::numbers::pi / 2}};
  for (const Case& c : cases) {
    const CLineStroke arrow = MakeLine({300, 300}, c.to, 1);
    EXPECT_EQ(arrow.GetKind(), kAnnoToolArrow);
    const AnnoPoints& points = arrow.GetPoints();
    // Forty points of the shaft, one separator and three points of the head. The separator keeps
    // the shaft's end from being joined to the head.
    ASSERT_EQ(points.size(), 44u);
    EXPECT_TRUE(IsAnnoSeparator(points[40]));
    const D3DXVECTOR2 left = Pixel(points[41]);
    const D3DXVECTOR2 tip = Pixel(points[42]);
    const D3DXVECTOR2 right = Pixel(points[43]);
    EXPECT_NEAR(tip.x, static_cast<float>(c.to.x), 1e-3);
    const double ct = std::cos(c.theta);
    const double st = std::sin(c.theta);
    // These are the offsets (-64, -32) and (-64, 32) turned by theta. For the line to (500, 300)
    // the head's ends are (436, 268) and (436, 332); for the one to (300, 500) they are (332, 436)
    // and (268, 436).
    EXPECT_NEAR(left.x - tip.x, -64 * ct + 32 * st, 1e-2) << c.theta;
    EXPECT_NEAR(left.y - tip.y, -64 * st - 32 * ct, 1e-2) << c.theta;
    EXPECT_NEAR(right.x - tip.x, -64 * ct - 32 * st, 1e-2) << c.theta;
    EXPECT_NEAR(right.y - tip.y, -64 * st + 32 * ct, 1e-2) << c.theta;
  }
}

// The value is 1 on the outline, less inside and more outside. The point (500, 300) gives 1 + 0
// around the centre (350, 300) with semi-axes of 150.
double SuperellipseValue(const D3DXVECTOR2& p, double cx, double cy, double a, double b, double n) {
  return std::pow(std::fabs((p.x - cx) / a), n) + std::pow(std::fabs((p.y - cy) / b), n);
}

TEST(RectStroke, OutlinesLieOnTheSuperellipseRightBottomLeftTop) {
  for (const int ellipse : {0, 1}) {
    CRectStroke shape(kOne, 2, 1, 0, 0, ellipse);
    shape.BeginAt(kArea, {200, 150});
    shape.EndAt(kArea, {500, 450});  // centre 350,300, semi-axes 150 by 150 pixels
    const AnnoPoints& points = shape.GetPoints();
    ASSERT_GT(points.size(), 100u);
    // The first point is repeated exactly at the end, which closes the outline.
    EXPECT_EQ(points.front(), points.back());
    // Exponent 2 is an ellipse. Exponent 30 is nearly a rectangle with slightly rounded corners:
    // on the diagonal the outline is about 146.6 of 150 pixels from the centre on each axis.
    const double n = ellipse ? 2.0 : 30.0;
    for (const AnnoPoint& p : points) EXPECT_NEAR(SuperellipseValue(Pixel(p), 350, 300, 150, 150, n), 1.0, 1e-3);
    // The right arc starts above the centre on the right and runs down.
    EXPECT_GT(Pixel(points[0]).x, 350);
    // A smaller y is higher up, so this point is above the centre and the next one, with the
    // larger y, below it: the outline runs clockwise on the screen.
    EXPECT_LT(Pixel(points[0]).y, 300);
    EXPECT_GT(Pixel(points[1]).y, Pixel(points[0]).y);
    // A quarter of the way round the shape is at the bottom.
    EXPECT_GT(Pixel(points[points.size() / 4 + 1]).y, 300);
    EXPECT_EQ(shape.GetKind(), ellipse ? kAnnoToolEllipse : kAnnoToolRect);
  }
}

TEST(RectStroke, AZeroSemiAxisGivesAStraightOutlineAndAClickNothing) {
  CRectStroke flat(kOne, 2, 1, 0, 0, 0);
  flat.BeginAt(kArea, {200, 150});
  // Start and end have the same y, so the vertical semi-axis is 0. Dividing by it could give NaN,
  // which is why each point is checked.
  flat.EndAt(kArea, {500, 150});
  const AnnoPoints& points = flat.GetPoints();
  ASSERT_EQ(points.size(), 3u);
  for (const AnnoPoint& p : points) {
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
    EXPECT_NEAR(Pixel(p).y, 150, 1e-3);
  }
  EXPECT_NEAR(Pixel(points[1]).x, 500, 1e-3);

  CRectStroke click(kOne, 2, 1, 0, 0, 1);
  click.BeginAt(kArea, {200, 150});
  // With both semi-axes at 0 nothing remains to draw, and the object must count as empty.
  click.EndAt(kArea, {200, 150});
  EXPECT_TRUE(click.IsEmpty());
}

TEST(DotStroke, IsACircleOfTwentyFivePointsSizedByThePen) {
  CDotStroke dot(kOne, 3, 2, 0, 0);  // thick: 12 pixels, radius 12 / 800 of the height
  dot.BeginAt(kArea, {400, 400});
  // The press alone makes no circle; the points appear with EndAt.
  EXPECT_TRUE(dot.IsEmpty());
  dot.EndAt(kArea, {400, 400});
  const AnnoPoints& points = dot.GetPoints();
  ASSERT_EQ(points.size(), 25u);
  EXPECT_EQ(points.front(), points.back());
  // The radius is 600 * 12 / 800 = 9 pixels.
  for (const AnnoPoint& p : points) EXPECT_NEAR(std::hypot(Pixel(p).x - 400, Pixel(p).y - 400), 9.0, 1e-3);
  dot.SetPenThickness(0);  // thin: 4 pixels
  // Changing the pen rebuilds the circle of a finished dot: 600 * 4 / 800 = 3 pixels.
  EXPECT_NEAR(std::hypot(Pixel(dot.GetPoints()[6]).x - 400, Pixel(dot.GetPoints()[6]).y - 400), 3.0, 1e-3);
}

TEST(DotStroke, KeepsItsPlaceWhenMovedAndThenReSizedAndStaysErased) {
  CDotStroke dot(kOne, 3, 2, 0, 0);
  dot.BeginAt(kArea, {400, 400});
  dot.EndAt(kArea, {400, 400});
  // The move adds (50, 20). The medium pen then gives a radius of 600 * 8 / 800 = 6 around (450,
  // 420), so the new circle must be built around the moved centre and not around the place of the
  // click.
  dot.MoveBy(kArea, {400, 400}, {450, 420});
  dot.SetPenThickness(1);
  EXPECT_NEAR(Pixel(dot.GetPoints()[0]).x, 450 + 6, 1e-3);
  EXPECT_NEAR(Pixel(dot.GetPoints()[0]).y, 420, 1e-3);
  // The eraser reaches 30 pixels each way, here from 422 to 482 across, and so covers the whole
  // circle.
  dot.EraseAt(kArea, {452, 420}, 30 / kHeight, nullptr, nullptr);
  EXPECT_TRUE(dot.IsEmpty());
  // A new pen size rebuilds the circle, but it must not bring back a dot that has been erased.
  dot.SetPenThickness(2);
  EXPECT_TRUE(dot.IsEmpty());
}

TEST(FreeStroke, ResamplingFillsWideGapsButNeverTheLastSegment) {
  CFreeStroke stroke(kOne, 0, 1, 0, 0);
  stroke.BeginAt(kArea, {200, 300});
  stroke.MoveTo(kArea, {210, 300});  // under 16 pixels: not taken
  // This move is 100 pixels from the last point taken, 200, because 210 was skipped.
  stroke.MoveTo(kArea, {300, 300});
  stroke.EndAt(kArea, {400, 300});
  // 200, then int(100 / 16) - 1 = 5 points before 300, then 400 with none.
  const AnnoPoints& points = stroke.GetPoints();
  // One start, five fillers, the point at 300 and the end make eight.
  ASSERT_EQ(points.size(), 8u);
  // Five fillers cut the 100 pixels into six steps of 16.67. The last 100 pixels, from 300 to 400,
  // stay one step.
  const float expected[] = {200, 200 + 100.0f / 6, 200 + 200.0f / 6, 250, 200 + 400.0f / 6, 200 + 500.0f / 6, 300, 400};
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_NEAR(Pixel(points[i]).x, expected[i], 1e-2) << i;
}

TEST(FreeStroke, CloseInteriorPointsAreDroppedAndAClickLeavesNothing) {
  CFreeStroke stroke(kOne, 0, 1, 0, 0);
  stroke.BeginAt(kArea, {200, 300});
  stroke.MoveTo(kArea, {220, 300});
  stroke.MoveTo(kArea, {236, 300});
  stroke.MoveTo(kArea, {260, 300});
  // The end is taken although it is 1 pixel from 260; the minimum distance applies to the points
  // between start and end.
  stroke.EndAt(kArea, {261, 300});
  // 220 kept (20 away), 236 dropped (16 from 220 is kept: not below 16).
  ASSERT_EQ(stroke.GetPoints().size(), 5u);

  CFreeStroke click(kOne, 0, 1, 0, 0);
  click.BeginAt(kArea, {200, 300});
  // A free stroke without movement is thrown away, whereas a line keeps its points after a click.
  click.EndAt(kArea, {200, 300});
  EXPECT_TRUE(click.IsEmpty());
}

TEST(AnnoObjects, HitTestsReachSixteenPixelsAroundTheClick) {
  const CLineStroke line = MakeLine({200, 300}, {590, 300});  // a point every 10 pixels
  struct Case {
    POINT click;
    BOOL hit;
  };
  // The test is a square around the click that includes its left and top edges but not its right
  // and bottom ones. A click at y = 316 spans 300 to 332 and takes in the line at 300; one at 284
  // spans 268 to 300 and misses it. Likewise x = 184 ends at 200, just short of the first point,
  // and 185 reaches it.
  const Case cases[] = {{{400, 300}, TRUE},  {{400, 315}, TRUE},  {{400, 316}, TRUE}, {{400, 317}, FALSE},
                        {{400, 284}, FALSE}, {{184, 300}, FALSE}, {{185, 300}, TRUE}};
  for (const Case& c : cases) EXPECT_EQ(line.HitTest(kArea, c.click), c.hit) << c.click.x << "," << c.click.y;

  CFillStroke mask(kOne, 0, 0, 0);
  mask.BeginAt(kArea, {200, 200});
  mask.EndAt(kArea, {300, 260});
  EXPECT_TRUE(mask.HitTest(kArea, {250, 230}));
  // A mask is hit by its inside, without the margin of the strokes: 270 is merely 10 pixels below
  // its lower edge and still misses.
  EXPECT_FALSE(mask.HitTest(kArea, {250, 270}));
  // A mask that was never placed has no area to hit.
  EXPECT_FALSE(CFillStroke(kOne, 0, 0, 0).HitTest(kArea, {250, 230}));
}

TEST(AnnoObjects, ErasingSplitsAStrokeOnceAndCompactJoinsTheSeparators) {
  CLineStroke line = MakeLine({200, 300}, {590, 300});
  int told = 0;
  // Without captures the lambda converts to a plain function pointer, so the counter travels
  // through the context argument.
  auto callback = [](void* context, IAnnoObject*) { ++*static_cast<int*>(context); };
  // The eraser's size is given as a fraction of the height like the points: 30 / 600 = 0.05.
  line.EraseAt(kArea, {400, 300}, 30 / kHeight, callback, &told);
  EXPECT_EQ(told, 1);
  const AnnoPoints erased = line.GetPoints();
  // Erasing overwrites points with separators in place, so the length stays 40 and point i still
  // stands for x = 200 + 10 * i.
  ASSERT_EQ(erased.size(), 40u);
  // The points at 370 ... 420 lie in the square; 360 only touches its edge.
  EXPECT_EQ(SeparatorsIn(erased), 6);
  EXPECT_FALSE(IsAnnoSeparator(erased[16]));  // 360
  EXPECT_TRUE(IsAnnoSeparator(erased[17]));   // 370
  EXPECT_TRUE(IsAnnoSeparator(erased[22]));   // 420
  // The point at 430 lies on the right edge of the square, which does not belong to it.
  EXPECT_FALSE(IsAnnoSeparator(erased[23]));  // 430
  line.EraseAt(kArea, {400, 300}, 30 / kHeight, callback, &told);
  // The callback reports a change, not a call: the second pass over the same place finds nothing
  // to erase.
  EXPECT_EQ(told, 1);  // nothing left to change
  line.Compact();
  // Six separators shrink to one: 40 - 6 + 1 = 35.
  EXPECT_EQ(line.GetPoints().size(), 35u);
  EXPECT_EQ(SeparatorsIn(line.GetPoints()), 1);

  CFillStroke mask(kOne, 0, 0, 0);
  mask.BeginAt(kArea, {200, 200});
  mask.EndAt(kArea, {300, 260});
  // This square spans 120 to 180, short of the corner at (200, 200).
  mask.EraseAt(kArea, {150, 150}, 30 / kHeight, callback, &told);  // no corner inside
  EXPECT_FALSE(mask.IsEmpty());
  // Now the square spans 150 to 210 and holds one corner, which is enough to remove the whole
  // mask. That is the second report after the one for the line.
  mask.EraseAt(kArea, {180, 180}, 30 / kHeight, callback, &told);
  EXPECT_TRUE(mask.IsEmpty());
  EXPECT_EQ(told, 2);
}

TEST(AnnoObjects, ASegmentCrossingTheEraserIsCutThoughItsEndsLieOutside) {
  CFreeStroke stroke(kOne, 0, 1, 0, 0);
  stroke.BeginAt(kArea, {200, 300});
  stroke.MoveTo(kArea, {225, 300});
  stroke.EndAt(kArea, {600, 300});
  ASSERT_EQ(stroke.GetPoints().size(), 3u);  // 350 pixels from the last kept point, but the end is never filled
  // The square spans 370 to 430, between the kept points 225 and 600, so no point lies in it. The
  // cut is made by turning the segment's first point into a separator, while its end at 600
  // remains.
  stroke.EraseAt(kArea, {400, 300}, 30 / kHeight, nullptr, nullptr);
  const AnnoPoints& points = stroke.GetPoints();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_FALSE(IsAnnoSeparator(points[0]));
  EXPECT_TRUE(IsAnnoSeparator(points[1]));
  EXPECT_FALSE(IsAnnoSeparator(points[2]));
}

TEST(AnnoObjects, CompactKeepsOneSeparatorPerRunAndDropsALoneEntry) {
  const AnnoPoint a{0.1f, 0.1f};
  const AnnoPoint b{0.2f, 0.2f};
  const AnnoPoint s = kAnnoSeparator;
  struct Case {
    AnnoPoints before;
    AnnoPoints after;
  };
  // A run at the start or end shrinks to one separator but is not removed. A list that ends up
  // with a single entry, point or separator, becomes empty, since one entry cannot make a line.
  const Case cases[] = {
      {{s, s, a, s, s, s, b, s}, {s, a, s, b, s}},
      {{a, b}, {a, b}},
      {{s, s}, {}},
      {{a}, {}},
  };
  for (const Case& c : cases) {
    // Put in place directly: erasing alone cannot make every such list.
    CFreeStroke stroke(kOne, 0, 1, 0, 0);
    // GetPoints returns a reference to the stroke's own list, so assigning through the cast
    // changes what Compact works on. The stroke itself is not const.
    const_cast<AnnoPoints&>(stroke.GetPoints()) = c.before;
    stroke.Compact();
    EXPECT_EQ(stroke.GetPoints(), c.after) << c.before.size();
  }
}

TEST(AnnoObjects, AnAutoErasingStrokeFadesTenSecondsAfterItsLastChange) {
  FakeAnnoClock clock;
  CFreeStroke stroke(kOne, 1, 1, 0, 1);
  stroke.BeginAt(kArea, {200, 300});
  stroke.EndAt(kArea, {400, 300});
  clock.Advance(5000);
  // The move happens at 5000, so full strength lasts until 15000 and not until 10000.
  stroke.MoveBy(kArea, {0, 0}, {10, 10});  // the deadline starts again
  // Draws once and reads the alpha from the top byte of the last colour. The -1 tells "nothing was
  // drawn" apart from an alpha of 0.
  const auto alphaNow = [&] {
    RecordingLineTool tool;
    // The tool lives on the stack, so the test holds one reference for its whole life and never
    // releases it.
    tool.AddRef();
    stroke.Draw(&tool, kArea, kNoOffset, FALSE, 1.0);
    return tool.draws.empty() ? -1 : static_cast<int>(tool.draws.back().colour >> 24);
  };
  clock.Advance(10000);
  // Time is 15000, the last moment at full strength, which is 192 and not 255.
  EXPECT_EQ(alphaNow(), 192);
  EXPECT_FALSE(stroke.IsExpired());
  clock.Advance(250);
  // A quarter of the one-second fade has passed: 192 * 0.75 = 144.
  EXPECT_EQ(alphaNow(), 144);
  clock.Advance(750);
  EXPECT_EQ(alphaNow(), 0);
  // At 16000 the stroke is invisible but not yet expired; that takes one millisecond more.
  EXPECT_FALSE(stroke.IsExpired());
  clock.Advance(1);
  EXPECT_TRUE(stroke.IsExpired());

  CFreeStroke kept(kOne, 1, 1, 0, 0);
  kept.BeginAt(kArea, {200, 300});
  clock.Advance(60000);
  // Without the auto-erase flag a stroke stays, even after a minute.
  EXPECT_FALSE(kept.IsExpired());
}

TEST(AnnoObjects, AClonedObjectIsIndependentAndStartsItsOwnDeadline) {
  FakeAnnoClock clock;
  CLineStroke line(kOne, 4, 1, 0, 1, 1);
  line.BeginAt(kArea, {200, 300});
  line.EndAt(kArea, {400, 300});
  line.SetSelected(1);
  clock.Advance(9000);
  std::shared_ptr<IAnnoObject> clone;
  line.Clone(clone);
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetKind(), kAnnoToolArrow);
  EXPECT_EQ(clone->IsSelected(), 1);
  EXPECT_EQ(clone->GetPoints(), line.GetPoints());
  // Moving the original must leave the clone's first point at 200, which shows that the points
  // were copied and not shared.
  line.MoveBy(kArea, {0, 0}, {50, 0});
  EXPECT_NE(clone->GetPoints(), line.GetPoints());
  EXPECT_NEAR(Pixel(clone->GetPoints()[0]).x, 200, 1e-3);
  line.RestartTimer();
  clock.Advance(1000);  // 11 s after the original was drawn, but the clone is 2 s old
  // The clone's time starts again at 10000.
  clone->RestartTimer();
  clock.Advance(10500);
  // The clock shows 20500, which is 10.5 seconds after the clone's restart and in the middle of
  // its fade. Counted from the cloning at 9000 it would be 11.5 seconds, and the clone would be
  // gone.
  EXPECT_FALSE(clone->IsExpired());
}

TEST(AnnoObjects, AnAreaWithoutHeightChangesAndDrawsNothing) {
  // Top and bottom are equal, so the height by which positions are divided is 0.
  const RECT flat{100, 50, 900, 50};
  CFreeStroke stroke(kOne, 1, 1, 0, 0);
  stroke.BeginAt(flat, {200, 50});
  stroke.EndAt(flat, {400, 50});
  EXPECT_TRUE(stroke.IsEmpty());
  // Drawn in the normal area, so that the copy has real points that could be spoilt.
  const CLineStroke line = MakeLine({200, 300}, {400, 300});
  CLineStroke copy = line;
  RecordingLineTool tool;
  tool.AddRef();
  // Draw returns 1 when it drew nothing and 0 when it drew.
  EXPECT_EQ(copy.Draw(&tool, flat, kNoOffset, FALSE, 1.0), 1);
  EXPECT_TRUE(tool.draws.empty());
  EXPECT_FALSE(copy.HitTest(flat, {200, 50}));
  copy.MoveBy(flat, {0, 0}, {5, 5});
  copy.EraseAt(flat, {200, 50}, 0.1f, nullptr, nullptr);
  EXPECT_EQ(copy.GetPoints(), line.GetPoints());
  CFillStroke mask(kOne, 0, 0, 0);
  // The area is usable this time; it is the picture's width of 0 that must not be divided by.
  mask.SetFromVideoRect(kArea, kArea, {0, 0, 10, 10}, {0, 1080});
  EXPECT_TRUE(mask.IsEmpty());
}

TEST(FillStroke, AZeroWidthOrHeightIsEmptyAndPresetsLandInTheVideoArea) {
  CFillStroke line(kOne, 0, 0, 0);
  line.BeginAt(kArea, {200, 200});
  line.EndAt(kArea, {200, 260});
  EXPECT_TRUE(line.IsEmpty());

  // A 1920x1080 picture shown in 800x450 at (100, 125).
  CFillStroke mask(kOne, 0, 0, 0);
  // The picture is shown at 800 / 1920 = 0.4167 of its size. The preset's corner (960, 540)
  // becomes (400, 225) and, with the shown picture's corner (100, 125) added, (500, 350).
  mask.SetFromVideoRect(kArea, {100, 125, 900, 575}, {960, 540, 1920, 1080}, {1920, 1080});
  const AnnoPoints& points = mask.GetPoints();
  // Four corners and the first one again; point 2 is the corner opposite the start.
  ASSERT_EQ(points.size(), 5u);
  EXPECT_NEAR(Pixel(points[0]).x, 500, 1e-3);
  EXPECT_NEAR(Pixel(points[0]).y, 350, 1e-3);
  EXPECT_NEAR(Pixel(points[2]).x, 900, 1e-3);
  EXPECT_NEAR(Pixel(points[2]).y, 575, 1e-3);
  EXPECT_EQ(mask.PenWidth(), 8);
  mask.SetPenThickness(2);
  // A mask has no pen of its own, so its width does not follow the thickness.
  EXPECT_EQ(mask.PenWidth(), 8);
}

TEST(AnnoDrawing, StrokesAreDrawnNineTimesWithARimAtSemiTransparentAlpha) {
  CFreeStroke stroke({1.5f, 1.5f}, 1, 2, 1, 0);  // thick at 144 dpi: 18 pixels
  stroke.BeginAt(kArea, {200, 300});
  stroke.EndAt(kArea, {400, 300});
  RecordingLineTool tool;
  tool.AddRef();
  const RECT offset{100, 50, 0, 0};
  // The BOOL chooses the pass: FALSE draws the strokes, TRUE cuts the veil.
  EXPECT_EQ(stroke.Draw(&tool, kArea, offset, FALSE, 1.0), 0);
  // Eight shifted copies form the rim, and the ninth draw is the stroke itself, which has to come
  // last to lie on top.
  ASSERT_EQ(tool.draws.size(), 9u);
  // The shifts go once around the stroke, starting at the upper left.
  const float shifts[8][2] = {{-2, -2}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}, {-2, 2}, {-2, 0}};
  for (int i = 0; i < 8; ++i) {
    // The rim's pen is one pixel narrower than the stroke's 12 * 1.5 = 18.
    EXPECT_EQ(tool.draws[i].width, 17.0f);
    EXPECT_EQ(tool.draws[i].offsetX, shifts[i][0]);
    EXPECT_EQ(tool.draws[i].offsetY, shifts[i][1]);
  }
  EXPECT_EQ(tool.draws[8].width, 18.0f);
  EXPECT_EQ(tool.draws[8].colour, 0x600000FFu);  // red at 96
  EXPECT_FALSE(tool.draws[8].dashed);
  // Positions are from the area's corner, less the layer's offset.
  EXPECT_NEAR(tool.draws[8].points[0].x, 0, 1e-3);
  EXPECT_NEAR(tool.draws[8].points[0].y, 200, 1e-3);
  tool.draws.clear();
  EXPECT_EQ(stroke.Draw(&tool, kArea, offset, TRUE, 1.0), 1);  // strokes stay out of the veil
  EXPECT_TRUE(tool.draws.empty());
}

TEST(AnnoDrawing, RectanglesCutHolesInTheVeilUntilTheEraserCutsThem) {
  CRectStroke rect(kOne, 1, 1, 0, 0, 0);
  rect.BeginAt(kArea, {200, 200});
  rect.EndAt(kArea, {400, 400});
  RecordingLineTool tool;
  tool.AddRef();
  EXPECT_EQ(rect.Draw(&tool, kArea, kNoOffset, TRUE, 1.0), 0);
  ASSERT_EQ(tool.draws.size(), 9u);
  for (const RecordedDraw& draw : tool.draws) {
    // The hole is made by filling with alpha 0, which takes the veil away instead of painting over
    // it.
    EXPECT_EQ(draw.kind, RecordedDraw::kFillAlpha);
    EXPECT_EQ(draw.alpha, 0.0f);
  }
  // The square around (200, 300) breaks the left side. An open outline no longer encloses an area,
  // so the hole disappears from the veil.
  rect.EraseAt(kArea, {200, 300}, 30 / kHeight, nullptr, nullptr);
  tool.draws.clear();
  EXPECT_EQ(rect.Draw(&tool, kArea, kNoOffset, TRUE, 1.0), 1);
  EXPECT_TRUE(tool.draws.empty());
  rect.SetSelected(1);
  // The rest of the cut rectangle is still drawn as a stroke, dashed because it is selected.
  EXPECT_EQ(rect.Draw(&tool, kArea, kNoOffset, FALSE, 1.0), 0);
  EXPECT_TRUE(tool.draws.back().dashed);
}

TEST(AnnoDrawing, PointsAreSoftFilledAndFaintOnesVanish) {
  CDotStroke dot(kOne, 2, 1, 1, 0);
  dot.BeginAt(kArea, {400, 400});
  dot.EndAt(kArea, {400, 400});
  RecordingLineTool tool;
  tool.AddRef();
  EXPECT_EQ(dot.Draw(&tool, kArea, kNoOffset, FALSE, 1.0), 0);
  ASSERT_EQ(tool.draws.size(), 9u);
  // The rim gets half the dot's own alpha, 48 against 96.
  EXPECT_EQ(tool.draws[0].alpha, 48.0f / 256);
  EXPECT_EQ(tool.draws[8].alpha, 96.0f / 256);
  // For a soft fill the alpha is passed separately, so the colour has nothing in its top byte.
  EXPECT_EQ(tool.draws[8].colour, 0x00FF00u);
  tool.draws.clear();
  dot.Draw(&tool, kArea, kNoOffset, FALSE, 0.04);  // 7 halved is 3: below 4
  EXPECT_EQ(tool.draws.back().alpha, 0.0f);
}

TEST(AnnoHelpers, TheEraserAndTheRubberBandDrawTheirOutlines) {
  RecordingLineTool tool;
  tool.AddRef();
  CAnnoEraser eraser({1.5f, 1.5f});
  // The eraser's 30 pixels grow with the scale: 30 * 1.5 = 45.
  EXPECT_EQ(eraser.Radius(), 45.0f);
  eraser.Draw(&tool, kArea, kNoOffset);
  EXPECT_TRUE(tool.draws.empty());  // nowhere yet
  eraser.UpdateAt(kArea, {400, 300});
  eraser.Draw(&tool, kArea, kNoOffset);
  // One white filling, eight rim copies and the outline on top.
  ASSERT_EQ(tool.draws.size(), 10u);
  EXPECT_EQ(tool.draws[0].kind, RecordedDraw::kFill);
  EXPECT_EQ(tool.draws[0].colour, 0xFFFFFFu);
  // The left edge is 400 - 45 = 355, given relative to the area's left edge at 100.
  EXPECT_NEAR(tool.draws[0].points[0].x, 355 - 100, 1e-3);
  // The rim's shift is 1.5 here, where the strokes drawn at the same scale use 2.
  EXPECT_EQ(tool.draws[1].offsetX, -1.5f);
  EXPECT_EQ(tool.draws[1].width, 3.0f);
  EXPECT_EQ(tool.draws[9].width, 4.0f);
  EXPECT_EQ(tool.draws[9].colour, 0xFF823232u);

  tool.draws.clear();
  CAnnoRubberBand band(kArea, {200, 200});
  band.UpdateAt(kArea, {300, 250});
  band.Draw(&tool, kArea, kNoOffset);
  // The rubber band has no filling: eight black copies make the rim, and the white line follows as
  // the last draw, so that it shows on dark and light pictures.
  ASSERT_EQ(tool.draws.size(), 9u);
  EXPECT_EQ(tool.draws[0].colour, 0xFF000000u);
  EXPECT_TRUE(tool.draws[0].dashed);
  EXPECT_EQ(tool.draws[8].colour, 0xFFFFFFFFu);
  EXPECT_EQ(tool.draws[8].width, 4.0f);
  ASSERT_EQ(band.Outline().size(), 5u);
  // Point 2 of the closed outline is the corner under the mouse, (300, 250).
  EXPECT_NEAR(tool.draws[8].points[2].x, 300 - 100, 1e-3);
}

}  // namespace
