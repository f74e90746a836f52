#include "platform/ScreenScale.h"

#include <gtest/gtest.h>

namespace {

// Device pixels to Qt's logical ones: each screen keeps its top-left corner
// and divides the distance from there by its factor, rounding down, so that
// every device pixel of a logical pixel gives that pixel.
TEST(ScreenScale, DevicePointsLandOnTheLogicalPixelThatCoversThem) {
  // Two monitors of 1920 × 1080 device pixels side by side.
  const std::vector<TScreenScale> Double = {{{0, 0, 960, 540}, 2.0}, {{1920, 0, 960, 540}, 2.0}};
  const std::vector<TScreenScale> Mixed = {{{0, 0, 1920, 1080}, 1.0}, {{1920, 0, 1280, 720}, 1.5}};
  const std::vector<TScreenScale> Single = {{{0, 0, 1920, 1080}, 1.0}};
  struct {
    const std::vector<TScreenScale>* Screens;
    QPoint Device, Logical;
  } Cases[] = {
      {&Double, {0, 0}, {0, 0}},           {&Double, {1, 1}, {0, 0}},
      {&Double, {2, 0}, {1, 0}},           {&Double, {513, 157}, {256, 78}},
      {&Double, {1919, 1079}, {959, 539}}, {&Double, {1920, 0}, {1920, 0}},
      {&Double, {1923, 5}, {1921, 2}},     {&Double, {3839, 0}, {2879, 0}},
      {&Mixed, {1919, 500}, {1919, 500}},  {&Mixed, {1921, 2}, {1920, 1}},
      {&Mixed, {1922, 3}, {1921, 2}},      {&Mixed, {3839, 1079}, {3199, 719}},
      {&Single, {-5, 7}, {-5, 7}},         {&Single, {2500, 7}, {2500, 7}},
  };
  for (const auto& Case : Cases)
    EXPECT_EQ(DeviceToLogical(Case.Device, *Case.Screens), Case.Logical)
        << Case.Device.x() << "," << Case.Device.y();
  // Without screens (no display) the point stays as it is.
  EXPECT_EQ(DeviceToLogical({17, 9}, {}), QPoint(17, 9));
}

}  // namespace
