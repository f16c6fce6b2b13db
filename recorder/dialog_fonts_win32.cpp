/*
 * Builds the two dialog fonts from one description in which only the weight differs.
 */
#include "dialog_fonts.h"

#include <cstring>

const char kDialogFontFace[] = "Tahoma";

namespace {

HFONT MakeDialogFont(LONG weight) {
  LOGFONTA lf;
  std::memset(&lf, 0, sizeof lf);
  // Positive, so it is the cell height and not the character height.
  lf.lfHeight = 14;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEVICE_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = ANTIALIASED_QUALITY;
  lf.lfPitchAndFamily = 0;
  // Copies at most 31 characters; the zeroed struct supplies the terminator.
  std::strncpy(lf.lfFaceName, kDialogFontFace, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

}  // namespace

void CreateDialogFonts(HFONT* normal, HFONT* bold) {
  *normal = MakeDialogFont(FW_NORMAL);
  *bold = MakeDialogFont(FW_BOLD);
}
