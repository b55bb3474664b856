#pragma once
// Joins the home scene, its HUD, the home dialogs and the home city into one home screen: the
// scene's seams, the HUD's dialog hooks and the city's HUD hooks are all filled here, at launch.
// A piece whose screen is not built stays empty and logs once when it is asked for.

namespace HomeWiring {
void wireAll();
}
