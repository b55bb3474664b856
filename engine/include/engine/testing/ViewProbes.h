#pragma once
// Test-driver additions for the visual nodes: read what a node would show, type into edit boxes,
// read the recorded audio calls and fire armature events without waiting for the clock.

#include <string>
#include <vector>

#include "engine/Armature.h"
#include "engine/EditBox.h"
#include "engine/SimpleAudio.h"
#include "engine/testing/Driver.h"

namespace engine::testing {

// Text of a TrueType or bitmap-font label, or of an edit box (its typed text); "" for other nodes.
std::string labelText(const Node* node);
// Frame name shown by a sprite (or a nine-slice sprite, or the shown image of a sprite menu item).
std::string spriteFrameName(const Node* node);
// Percentage of a progress timer; -1 for other nodes.
float progressPercentage(const Node* node);
// Every label text under root (the running scene when null), depth first.
std::vector<std::string> allLabelTexts(Driver& driver, Node* root = nullptr);
// The first node under root whose label text equals text, or null.
Node* findLabel(Driver& driver, const std::string& text, Node* root = nullptr);

// Taps the box (giving it the typed-text focus through its touch, at its centre) and types the
// text; false when the box did not take the focus.
bool typeInto(Driver& driver, EditBox* box, const std::string& text);

const std::vector<AudioCall>& audioCalls();
std::vector<AudioCall> audioCallsOf(const std::string& op);
void clearAudioCalls();

// Fire events at once, with the armature's handlers, as the clock would.
void fireFrameEvent(Armature* armature, const std::string& eventName, const std::string& boneName = "");
void fireMovementEvent(Armature* armature, MovementEventType type);
// Steps the driver until the armature's current movement completes (or maxFrames pass).
bool stepUntilMovementComplete(Driver& driver, Armature* armature, int maxFrames = 600);

}  // namespace engine::testing
