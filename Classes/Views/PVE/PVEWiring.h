#pragma once
// Joins the campaign map and the level dialog to the home scene: the scene's campaign seams are
// filled here and the level dialog is registered under its name. Called once at launch, beside
// the home screen's own wiring.

class Dialog;

namespace PVEWiring {
void wireAll();
// The level dialog's lists drawn again from the managers (for the level information reply, which
// shows the dialog first); a dialog of another class is logged and left.
void refreshLevelDialog(Dialog* dialog);
}  // namespace PVEWiring
