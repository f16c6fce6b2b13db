// Control messages and style values of the skinned controls. Plain numbers, so that the layout
// arithmetic (and its tests) can use them on every build.
#pragma once

// WM_USER + 0x1000 + n. The values 0x1401, 0x1402 and 0x1409 are not used.
enum : unsigned {
  SKM_SETBKCOLOR = 0x1400,   // lParam COLORREF
  SKM_TILEBKIMAGE = 0x1403,  // wParam const RECT* source, lParam HDC
  SKM_SETSTYLE = 0x1404,     // lParam style value of the class (low 8 bits kept)
  SKM_SETIMAGE = 0x1405,     // wParam slot, lParam HDC
  SKM_SETIMAGERECT = 0x1406, // wParam slot, lParam const RECT*
  SKM_SETTOOLTIP = 0x1407,   // lParam const char*; an empty text removes the tooltip
  SKM_ADDPAGE = 0x1408,      // lParam SkinPageInfo*
  SKM_CLEARPAGES = 0x140A,
  SKM_GETTEXTWIDTH = 0x140B,  // answers the width in pixels given to the text; 0: none is shown
};

// Property sheet.
enum : unsigned {
  SKPS_CENTERTABS = 2,
  SKPS_RIGHTTABS = 4,  // wins over centring
  SKPS_TILEDSTRIP = 8,
};

// Image button.
enum : unsigned {
  SKBS_IMAGE = 1,
  SKBS_TEXT = 2,
  SKBS_SELECTED = 4,
  SKBS_UNSELECTED = 8,
};

// Edit.
enum : unsigned {
  SKES_READONLY = 1,
  SKES_FRAME = 2,
};

// Status lamp.
enum : unsigned {
  SKST_IMAGE0 = 1,
  SKST_IMAGE1 = 2,
  SKST_IMAGE2 = 4,
  SKST_IMAGE4 = 8,
  SKST_BLINK = 0x80,
};

// Static.
enum : unsigned {
  SKSS_VCENTER = 1,
  SKSS_CENTER = 2,
  SKSS_INDENT = 4,
  SKSS_RIGHT = 8,
  SKSS_SINGLELINE = 16,
  SKSS_FRAME = 32,
};

// Image radio button style bits (its style stays 5).
enum : unsigned {
  SKRS_VCENTER = 1,
  SKRS_CENTER = 2,
  SKRS_IMAGELEFT = 4,
  SKRS_RIGHT = 8,
};

// Slot counts of the classes; a slot at or above the count is ignored.
enum : int {
  kPsSlots = 7,
  kImageButtonSlots = 9,
  kRadioSlots = 4,
  kSliderSlots = 5,
  kStatusSlots = 5,
  kPsMaxPages = 20,
};

// Colours (COLORREF 0xBBGGRR).
enum : unsigned {
  kSkinPsBackground = 0xEFB967,
  kSkinButtonBackground = 0xEFB967,
  kSkinButtonText = 0x14304F,
  kSkinRadioBackground = 0x808080,
  kSkinText = 0x14304F,
  kSkinDimmedText = 0x7E633A,
  kSkinStaticBackground = 0xFFFFFF,
  kSkinEditEnabled = 0xFDF1D0,
  kSkinEditDisabled = 0xF5D08E,
  kSkinDialogBackground = 0xEAA438,
};
