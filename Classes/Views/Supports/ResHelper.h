#pragma once
// Loads and unloads skeletal animations by name. The files of animation N live in
// "1024_768/ani/N/": sheets N0.plist/N0.png, N1.plist/N1.png, ... numbered without gaps, and N.ExportJson.

#include <string>

#include "Utils/Singleton.h"

class ResHelper : public Singleton<ResHelper> {
  public:
    ResHelper() = default;
    ~ResHelper() = default;

    // Registers every sheet from 0 up to the first missing number with the armature data
    // manager. Returns the number of sheets registered (0: the animation does not exist).
    int loadAniResByName(std::string name);
    // Forgets what loadAniResByName registered for this name.
    void removeAniResByName(std::string name);

    // "1024_768/ani/N/N": the stem every file of animation N starts with.
    static std::string aniPathStem(const std::string& name);

    static void end();
};
