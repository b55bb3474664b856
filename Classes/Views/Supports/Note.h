#pragma once
// Tooltip bubble: one per layer or dialog, shown beside a control while it is held.

#include <string>

#include "engine/Geometry.h"
#include "engine/LabelTTF.h"
#include "engine/Scale9Sprite.h"

enum NoteLocation {
    eNoteLocationNone = -1,
    eNoteLocationTop = 0,
    eNoteLocationBottom = 1,
    eNoteLocationLeft = 2,
    eNoteLocationRight = 3,
};

inline constexpr const char* kNoteFrameName = "commonFrame/frame_042.png";
inline constexpr const char* kDefaultFontName = "LiHei Pro.ttf";

class Note;

// What a touchable label or sprite shows in its layer's bubble while it is held.
struct NoteInfo {
    engine::WeakRef<Note> note;
    std::string text;
    engine::Size size;
    NoteLocation location = eNoteLocationNone;
    engine::Color3B colour;

    void set(Note* n, const std::string& t, const engine::Size& s, NoteLocation l, const engine::Color3B& c);
    // Fills the bubble and shows it beside target; nothing without a bubble.
    void show(engine::Node* target) const;
    void hide() const;
};

class Note : public engine::Scale9Sprite {
  public:
    static Note* createNote();
    bool init() override;

    void setContent(const std::string& text, const engine::Size& size, NoteLocation location,
                    const engine::Color3B& colour);
    void setLocation(NoteLocation value) { location = value; }
    NoteLocation getLocation() const { return location; }
    engine::LabelTTF* getTextLabel() const { return textLabel; }

    void showNote(engine::Node* target);
    void hideNote();

    Note() = default;

  private:
    // The bubble art; without it the bubble still works as an empty plate.
    void initBubble();

    engine::LabelTTF* textLabel = nullptr;
    NoteLocation location = eNoteLocationNone;
};
