#pragma once
// One battle frame: the engine, then every battle-side manager, in the battle's fixed order.
// The battle advances only in frames of kFrameSeconds; running faster than real time means more
// frames per second of wall time, never longer frames.

namespace BattleLoop {

constexpr float kFrameSeconds = 1.0f / 60.0f;

void runFrame(float dt);

}  // namespace BattleLoop
