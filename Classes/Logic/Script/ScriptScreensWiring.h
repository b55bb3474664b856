#pragma once
// Answers the tutorial script's questions to the screens (ScriptScreens): the tap targets of the
// battle HUD, the campaign layer and its dialogs, the hero roster and information dialog, the
// scrolling switches, the battle map's scripted move and drag hint, and the battle HUD's visibility. Each
// answer looks the screen up when asked, so a screen that is not showing answers "not there".

namespace ScriptScreensWiring {
void wireAll();
}
