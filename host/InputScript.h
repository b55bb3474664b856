#pragma once
// Scripted input for a run: one action per line at a time of play (seconds), played when the
// clock reaches it. Blank lines and lines starting with '#' are skipped.
//
//   2.5  tap 512 384          a tap at a world point
//   3.0  tap-node StartButton a tap at the centre of the visible node of that name
//   3.5  type AccountBox alice   text typed into the edit box of that name
//   4.0  back                 the device's back key
//   5.0  background           the app goes to the background ...
//   6.0  foreground           ... and comes back
//   6.5  surface              the GL surface is re-created (a lost context)
//   0.0  plugin-login-fails 5  the platform answers the next plug-in login with that code

#include <string>
#include <vector>

namespace host {

struct InputAction {
    double time = 0;
    std::string verb;  // tap, tap-node, type, back, background, foreground, surface
    float x = 0, y = 0;
    std::string node;
    std::string text;
    int line = 0;
};

struct InputScript {
    std::vector<InputAction> actions;  // in time order
    std::string error;                 // the first bad line; empty when all parsed

    static InputScript parse(const std::string& text);
    static InputScript load(const std::string& path);
};

// Plays one action on the running scene; a short description of what happened (for the
// transcript), or of why it could not be played.
std::string playInput(const InputAction& action);

}  // namespace host
