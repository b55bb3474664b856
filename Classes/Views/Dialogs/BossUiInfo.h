#pragma once
// One boss card of the world-boss list: the nodes its state changes. The nodes belong to the
// card; the record only points at them.

class Button;
namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine

struct BossUiInfo {
    long long bossId = 0;
    engine::Sprite* picture = nullptr;
    Button* enterButton = nullptr;
    Button* rankButton = nullptr;
    engine::LabelTTF* notStartedLabel = nullptr;
    engine::Sprite* defeatedMark = nullptr;
};
