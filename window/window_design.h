// The window's design, once for both toolkits (app/ draws it with Qt,
// app_win32/ with the Win32 API): its caption and place, the font it was laid
// out in, and the place and size of every control in the client area at 96
// pixels per inch. What each edit holds, and its caption, is the settings
// table's (page/settings_table.h).
#pragma once

#include <algorithm>
#include <array>

namespace window {

struct Rect {
  int left, top, width, height;
};

struct Size {
  int width, height;
};

inline constexpr const char* kCaption = "Lumtabra 2.0";
// The application's title: the task-bar button's text, and every error box's caption.
inline constexpr const char* kApplicationTitle = "Lumtabra";
// On the screen, frame and title bar included.
inline constexpr Rect kOuter{192, 114, 435, 384};

// 8 points of "MS Sans Serif": an 11-pixel character height.
inline constexpr const char* kFontFamily = "MS Sans Serif";
inline constexpr int kFontPixels = 11;

struct Button {
  const char* name;     // the component's name
  const char* caption;  // UTF-8 here, Windows-1251 on the screen
  Rect bounds;
};

// In tab order, which runs through the buttons first and then through the edits.
inline constexpr std::array<Button, 4> kButtons{{
    {"Button1", "Генерировать", {208, 288, 105, 25}},
    {"Button2", "Просмотреть", {320, 288, 97, 25}},
    {"Button3", "Очистить всё", {200, 320, 81, 25}},
    {"BitBtn1", "Выход", {288, 320, 121, 25}},
}};

// Each edit's caption label stands above it, its left edge on the edit's: a
// 13-pixel label and a 3-pixel gap.
inline constexpr int kLabelHeight = 13;
inline constexpr int kLabelSpacing = 3;

struct EditPlace {
  Rect bounds;
  int label_width;  // the caption's width in the design's font
};

// By the edit's index (0 is LE1).
inline constexpr std::array<EditPlace, 15> kEdits{{
    {{8, 64, 185, 21}, 85},      // LE1
    {{8, 24, 185, 21}, 54},      // LE2
    {{8, 264, 185, 21}, 96},     // LE3
    {{8, 304, 185, 21}, 139},    // LE4
    {{8, 104, 185, 21}, 77},     // LE5
    {{208, 264, 209, 21}, 129},  // LE6
    {{208, 24, 209, 21}, 106},   // LE7
    {{208, 104, 209, 21}, 121},  // LE8
    {{208, 184, 209, 21}, 208},  // LE9
    {{208, 224, 209, 21}, 148},  // LE10
    {{208, 64, 209, 21}, 39},    // LE11
    {{8, 224, 185, 21}, 30},     // LE12
    {{8, 184, 185, 21}, 145},    // LE13
    {{208, 144, 209, 21}, 119},  // LE14
    {{8, 144, 185, 21}, 127},    // LE15
}};

// The context menu's one item, which shows the about box.
inline constexpr const char* kAboutItem = "О...";

constexpr Rect LabelBounds(const EditPlace& edit) {
  return {edit.bounds.left, edit.bounds.top - kLabelHeight - kLabelSpacing, edit.label_width, kLabelHeight};
}

// How far the controls reach, labels included: past it the client area scrolls.
constexpr Size Extent() {
  Size extent{0, 0};
  const auto cover = [&extent](const Rect& r) {
    extent.width = std::max(extent.width, r.left + r.width);
    extent.height = std::max(extent.height, r.top + r.height);
  };
  for (const Button& button : kButtons) cover(button.bounds);
  for (const EditPlace& edit : kEdits) {
    cover(edit.bounds);
    cover(LabelBounds(edit));
  }
  return extent;
}

}  // namespace window
