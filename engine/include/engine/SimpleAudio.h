#pragma once
// Audio engine stand-in: nothing is heard; every call is recorded so tests can read what the game
// asked for, in order.

#include <map>
#include <string>
#include <vector>

namespace engine {

struct AudioCall {
    std::string op;    // "playBackgroundMusic", "playEffect", "stopEffect", ...
    std::string file;  // "" for calls without a file
    bool loop = false;
    unsigned id = 0;  // effect id given or used; 0 when none
    bool operator==(const AudioCall& o) const {
        return op == o.op && file == o.file && loop == o.loop && id == o.id;
    }
};

class SimpleAudio {
  public:
    static SimpleAudio* getInstance();
    // Ends the engine: the recorded calls stay readable until the next getInstance() after end.
    static void end();
    static void destroyInstance();

    void preloadBackgroundMusic(const std::string& file);
    void playBackgroundMusic(const std::string& file, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    const std::string& getBackgroundMusic() const { return music_; }

    // Returns a new effect id (never 0).
    unsigned playEffect(const std::string& file, bool loop = false);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);
    // Effects started and not stopped (loops, or one-shots not yet stopped), id -> file.
    const std::map<unsigned, std::string>& getPlayingEffects() const { return effects_; }

    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }

    const std::vector<AudioCall>& calls() const { return calls_; }
    std::vector<AudioCall> callsOf(const std::string& op) const;
    void clearCalls() { calls_.clear(); }

  private:
    SimpleAudio() = default;
    void record(const std::string& op, const std::string& file = {}, bool loop = false, unsigned id = 0);

    std::vector<AudioCall> calls_;
    std::map<unsigned, std::string> effects_;
    std::string music_;
    bool musicPlaying_ = false;
    unsigned nextId_ = 1;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
