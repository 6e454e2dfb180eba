#pragma once
// The screen-space canvas toolkit: rectangles laid out by anchors, canvases and canvas groups,
// images and text labels, buttons, toggles, sliders, text fields, layout groups, scroll views, and
// the routing of the primary pointer to the topmost control that takes it.
//
// Canvas units: a canvas has a reference size (1080 x 1920, portrait) and a scale factor that
// fits it to the screen; world positions of canvas objects are screen pixels (x right, y up).

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/pulse.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
