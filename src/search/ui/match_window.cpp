#include "search/ui/match_window.h"

#include <QAction>
#include <QEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "notation/canvas_sizes.h"
#include "notation/ui/canvas_strip.h"
#include "notation/ui/canvas_zoom.h"

namespace tesselo::search::ui {
namespace {

// The window's size and the places of its controls, in twips.
constexpr double kWindowWidth = 4488;
constexpr double kWindowHeight = 3900;

int Pixels(double twips, const QWidget* widget) {
    return static_cast<int>(std::lround(twips * widget->logicalDpiX() / 1440.0));
}

QRect Place(double left, double top, double width, double height, const QWidget* widget) {
    return {Pixels(left, widget), Pixels(top, widget), Pixels(width, widget),
            Pixels(height, widget)};
}

}  // namespace

MatchWindow::MatchWindow(const corpus::NeumeCatalogue& catalogue, SearchState& search, Ui& ui,
                         QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), search_(search) {
    setObjectName("match");
    setWindowTitle("Find Match");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menus = new QMenuBar(this);
    menus->setNativeMenuBar(false);
    layout->setMenuBar(menus);

    // The layout in twips is the editor's first and smallest size; a larger window gives
    // the neume list the room (LayOutControls).
    area_ = new QWidget(this);
    QWidget* area = area_;
    area->setMinimumSize(Pixels(kWindowWidth, this), Pixels(kWindowHeight, this));
    area->resize(area->minimumSize());
    area->installEventFilter(this);
    layout->addWidget(area, 1);

    picture1_ = new notation::ui::CanvasStrip(notation::kEditorStripWidth,
                                              notation::kEditorStripHeight, area);
    picture1_->setObjectName("Picture1");
    picture1_->move(0, 0);

    neumeList_ = new QListWidget(area);
    neumeList_->setObjectName("NeumeList");
    // Two columns: the names run down the first column and on into the second.
    neumeList_->setFlow(QListView::TopToBottom);
    neumeList_->setWrapping(true);
    neumeList_->setUniformItemSizes(true);
    neumeList_->setResizeMode(QListView::Adjust);
    neumeList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    neumeList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    ok_ = new QPushButton("OK", area);
    ok_->setObjectName("OK");
    ok_->setAutoDefault(false);
    LayOutControls();

    editor_ = std::make_unique<PatternEditor>(catalogue_, *picture1_, ui);

    // The load: an empty list filled with the catalogue's names, an empty editor.
    neumeList_->clear();
    for (const std::string& name : NeumeListNames(catalogue_)) {
        neumeList_->addItem(QString::fromStdString(name));
    }
    editor_->Load();

    auto command = [&](const char* name, const char* caption, auto handler) {
        QAction* action = menus->addAction(QString::fromUtf8(caption));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
    };
    command("MnuClear", "&Clear ", [this] { editor_->MnuClearClick(); });
    command("MnuRedisplay", "&Redisplay", [this] { editor_->MnuRedisplayClick(); });
    command("MnuInsert", "&Insert", [this] { editor_->MnuInsertClick(SelectedListItem()); });
    command("MnuDelete", "&Delete", [this] { editor_->MnuDeleteClick(); });

    connect(neumeList_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { editor_->NeumeListDblClick(neumeList_->row(item)); });
    connect(picture1_, &notation::ui::CanvasStrip::mousePressed, this,
            [this](float x, float y) { editor_->Picture1MouseDown(x, y); });
    connect(ok_, &QPushButton::clicked, this, &MatchWindow::OkClicked);

    new notation::ui::ZoomControls(
        *this, *picture1_, [this](int steps) { SetZoom(notation::ui::SteppedZoom(Zoom(), steps)); },
        [this] { SetZoom(DefaultZoom()); });

    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(sizeHint());
}

double MatchWindow::Zoom() const { return picture1_->Zoom(); }

double MatchWindow::DefaultZoom() const {
    return notation::ui::DefaultZoom(font(), notation::ui::kTypicalNeumeHeight);
}

void MatchWindow::SetZoom(double zoom) {
    zoom = std::clamp(zoom, notation::ui::kSmallestZoom, notation::ui::kLargestZoom);
    if (zoom == Zoom()) {
        return;
    }
    picture1_->SetZoom(zoom);
    area_->setMinimumSize(std::max(Pixels(kWindowWidth, this), picture1_->width()),
                          Pixels(kWindowHeight, this) + StripGrowth());
    LayOutControls();
    emit zoomChanged(zoom);
}

int MatchWindow::StripGrowth() const {
    return picture1_->height() - Pixels(notation::kEditorStripHeight, this);
}

void MatchWindow::LayOutControls() {
    const QSize extra = area_->size() - area_->minimumSize();
    const int grow = std::max(0, extra.width());
    const int down = std::max(0, extra.height());
    const int below = StripGrowth();  // the controls stand under the strip at any zoom
    neumeList_->setGeometry(
        Place(360, 840, 2652, 2790, this).adjusted(0, 0, grow, down).translated(0, below));
    ok_->setGeometry(Place(3480, 960, 732, 492, this).translated(grow, below));
    // Two columns at the first size; more as the list widens.
    const int rowHeight = neumeList_->fontMetrics().height() + 2;
    const int columnWidth = (Pixels(2652, this) - 2 * neumeList_->frameWidth()) / 2;
    neumeList_->setGridSize(QSize(columnWidth, rowHeight));
}

bool MatchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) {
        LayOutControls();
    }
    return QDialog::eventFilter(watched, event);
}

MatchWindow::~MatchWindow() = default;

QAction* MatchWindow::Action(const std::string& name) const {
    return findChild<QAction*>(QString::fromStdString(name));
}

int MatchWindow::SelectedListItem() const {
    const QListWidgetItem* item = neumeList_->currentItem();
    return item != nullptr && item->isSelected() ? neumeList_->row(item) : -1;
}

void MatchWindow::OkClicked() {
    editor_->OkClick(search_);
    accept();
}

void MatchWindow::showEvent(QShowEvent* event) {
    // Centred on the main window (or on the screen without one).
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    QRect frame = frameGeometry();
    if (owner != nullptr) {
        frame.moveCenter(owner->frameGeometry().center());
    } else if (const QScreen* s = screen()) {
        frame.moveCenter(s->availableGeometry().center());
    }
    move(frame.topLeft());
    QDialog::showEvent(event);
}

}  // namespace tesselo::search::ui
