/*
 * Tracks background music and sound effects as plain state plus a log of calls, without producing
 * any sound. Each playback, preload or volume call appends a record, and those that change
 * something also update the music name, the playing flag, the effect table or the volumes. The log
 * can then be filtered by operation name to see what was asked for and in what order.
 */
#include "engine/SimpleAudio.h"

#include <algorithm>

namespace engine {

namespace {
SimpleAudio* gAudio = nullptr;
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

SimpleAudio* SimpleAudio::getInstance() {
    if (!gAudio) gAudio = new SimpleAudio();
    return gAudio;
}

// Stops everything but keeps the instance, its log and its volumes, unlike destroyInstance.
// Without an instance it does nothing and creates none.
void SimpleAudio::end() {
    if (!gAudio) return;
    gAudio->record("end");
    gAudio->effects_.clear();
    gAudio->musicPlaying_ = false;
    gAudio->music_.clear();
}

void SimpleAudio::destroyInstance() {
    delete gAudio;
    gAudio = nullptr;
}

void SimpleAudio::record(const std::string& op, const std::string& file, bool loop, unsigned id) {
    calls_.push_back(AudioCall{op, file, loop, id});
}

void SimpleAudio::preloadBackgroundMusic(const std::string& file) {
    record("preloadBackgroundMusic", file);
}

void SimpleAudio::playBackgroundMusic(const std::string& file, bool loop) {
    record("playBackgroundMusic", file, loop);
    music_ = file;
    // An empty name is logged but counts as nothing playing.
    musicPlaying_ = !file.empty();
}

void SimpleAudio::stopBackgroundMusic(bool releaseData) {
    // The record's loop field carries releaseData for this operation.
    record("stopBackgroundMusic", {}, releaseData);
    musicPlaying_ = false;
    // If the data is not released the name stays, so a later resume marks the music as playing
    // again.
    if (releaseData) music_.clear();
}

void SimpleAudio::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    musicPlaying_ = false;
}

void SimpleAudio::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    musicPlaying_ = !music_.empty();
}

void SimpleAudio::rewindBackgroundMusic() {
    record("rewindBackgroundMusic");
}

unsigned SimpleAudio::playEffect(const std::string& file, bool loop) {
    unsigned id = nextId_++;
    // When the counter wraps around it skips 0.
    if (nextId_ == 0) nextId_ = 1;
    record("playEffect", file, loop, id);
    effects_[id] = file;
    return id;
}

void SimpleAudio::stopEffect(unsigned id) {
    auto it = effects_.find(id);
    // The name is looked up before the entry is erased so the record can hold it; an unknown id is
    // logged with an empty name.
    record("stopEffect", it == effects_.end() ? std::string() : it->second, false, id);
    if (it != effects_.end()) effects_.erase(it);
}

void SimpleAudio::pauseEffect(unsigned id) {
    // Only logged: a paused effect stays in the table until it is stopped.
    record("pauseEffect", {}, false, id);
}
void SimpleAudio::resumeEffect(unsigned id) {
    record("resumeEffect", {}, false, id);
}

void SimpleAudio::stopAllEffects() {
    record("stopAllEffects");
    effects_.clear();
}

void SimpleAudio::pauseAllEffects() {
    record("pauseAllEffects");
}
void SimpleAudio::resumeAllEffects() {
    record("resumeAllEffects");
}
void SimpleAudio::preloadEffect(const std::string& file) {
    record("preloadEffect", file);
}
void SimpleAudio::unloadEffect(const std::string& file) {
    record("unloadEffect", file);
}

void SimpleAudio::setBackgroundMusicVolume(float v) {
    record("setBackgroundMusicVolume");
    // Out-of-range volumes are clamped, so 1.5 becomes 1.0; the record does not hold the number.
    musicVolume_ = clamp01(v);
}

void SimpleAudio::setEffectsVolume(float v) {
    record("setEffectsVolume");
    effectsVolume_ = clamp01(v);
}

std::vector<AudioCall> SimpleAudio::callsOf(const std::string& op) const {
    std::vector<AudioCall> out;
    for (const auto& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

}  // namespace engine
