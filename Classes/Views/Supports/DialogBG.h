#pragma once
// Full-screen touch catchers behind a dialog's frame: a tap outside the frame closes the dialog.

#include "Views/Supports/Widget.h"
#include "engine/Layer.h"

class Dialog;
class UnModalDialog;

class DialogBG : public engine::Layer, public Widget {
  public:
    static DialogBG* create();
    bool init() override;

    // A dialog that must not close on a tap outside its frame clears this.
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    DialogBG() = default;

  private:
    Dialog* dialog() const;
    bool enabled = true;
};

class UnModalDialogBG : public engine::Layer, public Widget {
  public:
    static UnModalDialogBG* create();
    bool init() override;

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    UnModalDialogBG() = default;

  private:
    UnModalDialog* dialog() const;
};
