#pragma once
// File lookup and whole-file access.
//
// A relative name is looked up in each search path in order; the first path holding the file
// wins. Relative search paths resolve against the resource root; absolute ones (the writable
// folder's "downloads/...") are used as they are; the resource root itself is tried last. Absolute
// file names pass through. Lookups are cached; changing the paths or the root clears the cache.
// The resource root starts as $GAME_RESOURCE_ROOT when set. Main thread only.

#include <map>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils* getInstance();
    static void destroyInstance();

    void setResourceRoot(const std::string& dir);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    void setSearchPaths(const std::vector<std::string>& paths);
    // Appended, or put in front when `front` is set.
    void addSearchPath(const std::string& path, bool front = false);
    void prependSearchPath(const std::string& path) { addSearchPath(path, true); }
    // As given (each ends with '/').
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of the first match; empty when no search path holds the file.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    bool isDirectoryExist(const std::string& path) const;

    // Whole file as bytes; empty with ok = false when it cannot be read (logged).
    std::string getFileData(const std::string& filename, bool* ok = nullptr) const;
    std::string getStringFromFile(const std::string& filename) const { return getFileData(filename); }
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;

    // The host-chosen writable folder, ending with '/'. Default: $GAME_WRITABLE_PATH, else a folder
    // per process under the system temp folder. Created when missing.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    // Creates the folder and its parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool removeDirectory(const std::string& path) const;

    void purgeCachedEntries() { cache_.clear(); }

  private:
    FileUtils();
    std::string resolveDir(const std::string& searchPath) const;

    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
    mutable std::map<std::string, std::string> cache_;
};

}  // namespace engine
