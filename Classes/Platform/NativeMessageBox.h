#pragma once
// The engine's native message box (a system alert over the game). Headless: each box is logged
// and kept in order, so the host's transcript and the tests can read what the player was shown.

#include <string>
#include <vector>

struct NativeMessage {
    std::string text;
    std::string title;
};

class NativeMessageBox {
  public:
    static void show(const std::string& text, const std::string& title);
    // Every box shown since the last clear, oldest first.
    static const std::vector<NativeMessage>& shown();
    static void clear();
};
