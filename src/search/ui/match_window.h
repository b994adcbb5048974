#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "common/ui.h"
#include "search/pattern_editor.h"
#include "search/search_state.h"

class QAction;
class QListWidget;
class QPushButton;

namespace tesselo::notation::ui {
class CanvasStrip;
}

namespace tesselo::search::ui {

// The pattern editor `match` ("Find Match"): the strip Picture1 along the top with
// the pattern being built, the list NeumeList of the catalogue's neume names in two
// columns, the OK button and the menu bar commands Clear, Redisplay, Insert and
// Delete. Its editor state is made when the window is made (the load) and goes
// with it. OK sets the SearchPattern and closes; closing by the frame changes nothing.
class MatchWindow : public QDialog {
    Q_OBJECT

public:
    MatchWindow(const corpus::NeumeCatalogue& catalogue, SearchState& search, Ui& ui,
                QWidget* parent = nullptr);
    ~MatchWindow() override;

    notation::ui::CanvasStrip& Picture1() { return *picture1_; }
    QListWidget& NeumeList() { return *neumeList_; }
    QPushButton& OkButton() { return *ok_; }
    // The menu bar command with the given object name (MnuClear, ...), or nullptr.
    QAction* Action(const std::string& name) const;
    const PatternEditor& Editor() const { return *editor_; }

    // The strip can be shown larger or smaller, as the canvas windows can (Ctrl+plus,
    // Ctrl+minus, Ctrl+0, Ctrl+wheel); the list and the button move down under it.
    double Zoom() const;
    void SetZoom(double zoom);
    // A neume about as tall as a line of the window's text.
    double DefaultZoom() const;

signals:
    void zoomChanged(double zoom);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Places the neume list and the OK button for the window's size.
    void LayOutControls();
    // NeumeList's selected item counted from 0, or -1 when none is selected.
    int SelectedListItem() const;
    void OkClicked();
    // How much taller the strip is than at its first size (pixels).
    int StripGrowth() const;

    const corpus::NeumeCatalogue& catalogue_;
    SearchState& search_;
    QWidget* area_ = nullptr;
    notation::ui::CanvasStrip* picture1_ = nullptr;
    QListWidget* neumeList_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::unique_ptr<PatternEditor> editor_;
};

}  // namespace tesselo::search::ui
