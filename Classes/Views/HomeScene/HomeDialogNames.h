#pragma once
// Names of dialogs that both the home scene and its HUD open.

inline constexpr const char* kActivityDialog = "ActivityDialog";
inline constexpr const char* kHomePayStoreDialog = "HomePayStoreDialog";
