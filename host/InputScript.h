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
//   6.8  tap-highlight        a tap at the centre of the tutorial's highlighted target (of its
//                             first button when it highlights a row of them)
//   7.0  drag 600 400 300 400  a finger drawn from one world point to another
//   4.5  skip-if-scene HomeScene campaign   when that scene runs, the actions up to the label
//                                  of that name are skipped (later times count from the label's)
//   9.0  label campaign       a mark for skip-if-scene; plays nothing
//   9.5  snapshot army-top    with --snapshot, a picture of the screen now, under that name
//   8.0  wait-scene HomeScene 30   the script holds until that scene runs ...
//   8.0  wait-node PveInfoPlay 30  ... or a node of that name is visible, or
//   8.0  wait-line dialog shown: X 30   a transcript line holds that text (the last word is
//                                  the time-out in seconds). Later actions then come that much
//                                  later: their times count as if the wait had ended at once.
//                                  A wait that times out ends the run; with a '?' after its
//                                  verb (wait-line? ...) the run goes on, which lets one road
//                                  serve a player with and one without the tutorial.

#include <string>
#include <vector>

namespace host {

struct InputAction {
    double time = 0;
    std::string verb;  // tap, tap-node, type, drag, back, background, foreground, surface, snapshot, wait-*
    float x = 0, y = 0;
    float toX = 0, toY = 0;  // drag
    double timeout = 0;      // wait-*
    bool optional = false;   // wait-*? : a time-out only notes itself
    std::string node;
    std::string text;
    int line = 0;
};

struct InputScript {
    std::vector<InputAction> actions;  // in time order
    std::string error;                 // the first bad line; empty when all parsed

    static InputScript parse(const std::string& text);
    // The index of the label of that name at or after `from`; actions.size() when there is none.
    size_t findLabel(const std::string& name, size_t from) const;
    static InputScript load(const std::string& path);
};

// Plays one action on the running scene; a short description of what happened (for the
// transcript), or of why it could not be played.
std::string playInput(const InputAction& action);

inline bool isWait(const InputAction& action) {
    return action.verb.rfind("wait-", 0) == 0;
}
// Whether a wait-node condition holds on the running scene (wait-scene and wait-line are the
// host's: they read the transcript).
bool waitHolds(const InputAction& action);

}  // namespace host
