#pragma once
// Small value types shared by the column grid model and its view: text
// placement, colours, grid options, rectangles and navigation keys.
#include <cstdint>

namespace kelbrin {

// Horizontal placement of text in a cell.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Vertical placement of text in a cell.
enum TArrangement { arTop, arCenter, arBottom };

// A colour: 0x00BBGGRR for a plain colour, or a system colour (high bit set,
// the low byte naming the system colour). The view resolves system colours to
// the desktop palette.
using TColor = std::uint32_t;

inline constexpr TColor clSystemColor = 0x80000000u;

// System colours.
inline constexpr TColor clWindowText = clSystemColor | 0x08u;    // text of windows
inline constexpr TColor clWindow = clSystemColor | 0x05u;        // window background
inline constexpr TColor clBtnFace = clSystemColor | 0x0Fu;       // face of buttons, fixed cells
inline constexpr TColor clHighlight = clSystemColor | 0x0Du;     // background of selected items
inline constexpr TColor clHighlightText = clSystemColor | 0x0Eu; // text of selected items
inline constexpr TColor clBtnShadow = clSystemColor | 0x10u;     // shadow of raised edges
inline constexpr TColor clBtnHighlight = clSystemColor | 0x14u;  // light of raised edges

// Plain colours (0x00BBGGRR).
inline constexpr TColor clBlack = 0x00000000u;
inline constexpr TColor clMaroon = 0x00000080u;
inline constexpr TColor clGreen = 0x00008000u;
inline constexpr TColor clNavy = 0x00800000u;
inline constexpr TColor clGray = 0x00808080u;
inline constexpr TColor clSilver = 0x00C0C0C0u;
inline constexpr TColor clRed = 0x000000FFu;
inline constexpr TColor clLime = 0x0000FF00u;
inline constexpr TColor clBlue = 0x00FF0000u;
inline constexpr TColor clYellow = 0x0000FFFFu;
inline constexpr TColor clAqua = 0x00FFFF00u;
inline constexpr TColor clWhite = 0x00FFFFFFu;

// True for a system colour (high bit set).
constexpr bool IsSystemColor(TColor c) { return (c & clSystemColor) != 0; }
// The red, green and blue parts of a plain colour.
constexpr int ColorRed(TColor c) { return static_cast<int>(c & 0xFFu); }
constexpr int ColorGreen(TColor c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int ColorBlue(TColor c) { return static_cast<int>((c >> 16) & 0xFFu); }
constexpr TColor RGBColor(int r, int g, int b)
{
    return static_cast<TColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

// Grid options, combined as bit flags into TGridOptions. The model itself
// uses goRowSelect, goEditing and goAlwaysShowEditor (and goTabs for the Tab
// key); the other flags are display options that the view reads.
enum TGridOption : std::uint32_t {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = std::uint32_t;

inline constexpr TGridOptions kDefaultGridOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;

// A rectangle of cells, both corners included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// Navigation keys the model handles for the view (TStrColGrid::KeyDown).
enum class TGridKey {
    Up,
    Down,
    Left,
    Right,
    PageUp,   // up by the page size given to KeyDown
    PageDown, // down by the page size given to KeyDown
    Home,     // first data column of the row
    End,      // last column of the row
    CtrlHome, // first data cell of the grid
    CtrlEnd,  // last cell of the grid
    Tab,      // next cell (only with goTabs)
    ShiftTab, // previous cell (only with goTabs)
};

} // namespace kelbrin
