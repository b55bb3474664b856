/*
 * Logs each message box, title first, and appends it to one process-wide list. The list grows
 * until clear or the registered reset empties it, and shown returns that live list.
 */
#include "Platform/NativeMessageBox.h"

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"

namespace {
std::vector<NativeMessage>& boxes() {
    static std::vector<NativeMessage> list;
    return list;
}
}  // namespace

GAME_JOIN_RESET("NativeMessageBox", [] { NativeMessageBox::clear(); });

void NativeMessageBox::show(const std::string& text, const std::string& title) {
    gLogAlwaysf("MessageBox: {} | {}", title, text);
    boxes().push_back({text, title});
}

const std::vector<NativeMessage>& NativeMessageBox::shown() {
    return boxes();
}

void NativeMessageBox::clear() {
    boxes().clear();
}
