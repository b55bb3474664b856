#pragma once
// Typed text. An edit field attaches itself while it has focus; typed text goes to the attached
// field only. A delegate detaches itself when destroyed.

#include <string>

namespace engine {

class ImeDelegate {
  public:
    virtual ~ImeDelegate();
    // Called with the UTF-8 text typed while attached.
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() {}
    // The keyboard is about to go away (enter pressed or another field took focus).
    virtual void didDetachWithIme() {}
    virtual void didAttachWithIme() {}
};

class ImeDispatcher {
  public:
    static ImeDispatcher& instance();

    // Gives `delegate` the focus; the previous one is told it was detached.
    void attach(ImeDelegate* delegate);
    void detach(ImeDelegate* delegate);
    ImeDelegate* attached() const { return attached_; }
    // False when no field has focus.
    bool insertText(const std::string& text);
    bool deleteBackward();
    void reset() { attached_ = nullptr; }

  private:
    ImeDelegate* attached_ = nullptr;
};

}  // namespace engine
