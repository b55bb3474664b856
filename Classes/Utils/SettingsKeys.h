#pragma once
// Keys of the stored settings. Every reader and writer goes through these names: the stored
// files of earlier builds use exactly these texts.

namespace SettingsKeys {

// Remembered account name, Base64-encoded in the settings store.
inline constexpr const char* kAccountName = "gqjgfybycr";
// Account password: kept in the protected credential store under this name; an older build left
// it Base64-encoded in the settings store under the same key.
inline constexpr const char* kPassword = "Tbngcrfqbxheu";
// 1 once the intro video has been seen, Base64-encoded decimal.
inline constexpr const char* kIntroVideoSeen = "yrqfqieiv";
// Plain (unencoded) settings of the resource update.
inline constexpr const char* kCurrentVersionCode = "current-version-code";
inline constexpr const char* kUpdateUrl = "updateUrl";

}  // namespace SettingsKeys
