/*
 * Ties each skin class name to its window procedure. The single functions pass both to
 * skin::RegisterSkinClass, which adds the common class settings, and hand back its 1 or 0.
 * RegisterSkinControls runs all seven for a program that wants the whole set.
 */
#include "skin_controls.h"
#include "skin_gdi.h"

int RegisterStaticClass(HINSTANCE instance) {
  return skin::RegisterSkinClass(instance, SKIN_CLASS_STATIC, __static__WindowProc);
}
int RegisterStatusClass(HINSTANCE instance) {
  return skin::RegisterSkinClass(instance, SKIN_CLASS_STATUS, __status__WindowProc);
}
int RegisterImageButtonClass(HINSTANCE instance) {
  return skin::RegisterSkinClass(instance, SKIN_CLASS_IMAGE_BUTTON, __image_button__WindowProc);
}
int RegisterEditClass(HINSTANCE instance) {
  return skin::RegisterSkinClass(instance, SKIN_CLASS_EDIT, __edit__WindowProc);
}
int RegisterSliderClass(HINSTANCE instance) {
  return skin::RegisterSkinClass(instance, SKIN_CLASS_SLIDER, __slider__WindowProc);
}
int RegisterImageRadioButtonClass(HINSTANCE instance) {
  return skin::RegisterSkinClass(instance, SKIN_CLASS_IMAGE_RADIO_BUTTON,
                                 __image_radio_button__WindowProc);
}
int RegisterPsClass(HINSTANCE instance) {
  return skin::RegisterSkinClass(instance, SKIN_CLASS_PS, __ps__WindowProc);
}

// The order is free, since no registration needs another. A failure shows only later, when a
// window of that class cannot be created; call the single function where the result matters.
void RegisterSkinControls(HINSTANCE instance) {
  RegisterStaticClass(instance);
  RegisterStatusClass(instance);
  RegisterImageButtonClass(instance);
  RegisterEditClass(instance);
  RegisterSliderClass(instance);
  RegisterImageRadioButtonClass(instance);
  RegisterPsClass(instance);
}
