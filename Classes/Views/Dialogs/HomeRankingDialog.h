#pragma once
// The player ranking RankingManager holds, drawn once when built: the top fifty by ranking with
// blank strips at the separators, then the last rankings of the list in rising order; the
// player's own row on the highlighted strip.

#include "Views/Supports/Dialog.h"

class ScrollView;
class ScrollViewPanel;

inline constexpr const char* kHomeRankingDialogName = "HomeRankingDialog";

class HomeRankingDialog : public Dialog {
  public:
    static constexpr float kViewWidth = 711;
    static constexpr float kViewHeight = 460;

    static HomeRankingDialog* create();
    using Dialog::init;
    bool init() override;
    void setRankingList();

    ScrollView* getListView() const { return view_; }
    ScrollViewPanel* getListPanel() const { return panel_; }

  private:
    ScrollViewPanel* panel_ = nullptr;
    ScrollView* view_ = nullptr;
    int tailCounter_ = -1;
};
