#pragma once
// Joins the battle screens to the client at launch: the loading scene and the battle scene under
// their scene names. The HUD, the result dialog and the managers' later steps go through
// BattleSceneSeams, filled here once their classes are built.

namespace BattleWiring {
void wireAll();
}
