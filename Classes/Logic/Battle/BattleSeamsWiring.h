#pragma once
// Hands the home side's battle set-up calls (army icons, the enemy's support soldiers, the army
// bonus rates) to the battle's army-support manager. Run once at launch, after the reset.

namespace BattleSeamsWiring {
void wireAll();
}  // namespace BattleSeamsWiring
