#pragma once
// The one place where the framework's seams meet the managers behind them. The application wires
// them at launch; a seam whose manager has not been built yet gets a stand-in that says so in the
// log the first time it is used, so a forgotten wiring shows instead of failing silently.

namespace StartupSeams {

// Wires every seam and registers the scene classes that exist. Safe to call again.
void wireAll();

}  // namespace StartupSeams
