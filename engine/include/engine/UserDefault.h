#pragma once
// The persistent key-value store: a JSON object in "UserDefault.json" inside the writable
// folder. set* change memory; flush() writes the file (via a temporary file and a rename, so a
// crash mid-write keeps the old file). A file that cannot be parsed is kept aside as
// "UserDefault.json.bad" and the store starts empty. Reading a key of another type gives the
// default.

#include <cstdint>
#include <string>

#include <json/value.h>

namespace engine {

class UserDefault {
  public:
    static UserDefault* getInstance();
    // Drops the instance without flushing; the next getInstance() reads the file again.
    static void destroyInstance();

    std::string getStringForKey(const std::string& key, const std::string& def = "") const;
    int getIntegerForKey(const std::string& key, int def = 0) const;
    int64_t getInt64ForKey(const std::string& key, int64_t def = 0) const;
    bool getBoolForKey(const std::string& key, bool def = false) const;
    float getFloatForKey(const std::string& key, float def = 0) const;
    double getDoubleForKey(const std::string& key, double def = 0) const;

    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setInt64ForKey(const std::string& key, int64_t value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    bool hasKey(const std::string& key) const;
    void deleteValueForKey(const std::string& key);

    // True when the file was written.
    bool flush();
    const std::string& getFilePath() const { return path_; }

  private:
    UserDefault();
    void load();
    std::string path_;
    Json::Value values_;
};

}  // namespace engine
