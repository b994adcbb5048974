#include "parameters/ui/parameters_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "parameters/parameter_grids.h"
#include "parameters/ui/parameter_grid.h"

namespace tesselo::parameters {
namespace {

const char* const kCaption = "Matching Parameters";

// One pixel is 1440 / logical DPI twips.
int Pixels(double twips, const QWidget* w) {
    return static_cast<int>(std::lround(twips * w->logicalDpiX() / 1440.0));
}

}  // namespace

namespace {

// A titled similarity grid above its insertion-cost grid, in a splitter.
QSplitter* GridPair(QWidget* parent, QLabel* caption, ParameterGrid* similarities,
                    ParameterGrid* costs, const QString& name) {
    auto* split = new QSplitter(Qt::Vertical, parent);
    split->setObjectName(name + QStringLiteral("Split"));
    split->setChildrenCollapsible(false);
    // The similarity grid carries its caption bar inside its own place, as a titled grid does.
    auto* similarityFrame = new QWidget(split);
    similarityFrame->setObjectName(similarities->objectName() + QStringLiteral("Frame"));
    auto* layout = new QVBoxLayout(similarityFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    caption->setObjectName(similarities->objectName() + QStringLiteral("Caption"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    layout->addWidget(caption);
    layout->addWidget(similarities, 1);
    // The insertion costs keep their narrow column on the left.
    auto* costsRow = new QWidget(split);
    auto* row = new QHBoxLayout(costsRow);
    row->setContentsMargins(0, 0, 0, 0);
    costs->setParent(costsRow);
    costs->setMinimumWidth(Pixels(3015, parent));
    costs->SetWidensToItsColumns(true);
    row->addWidget(costs);
    row->addStretch(1);
    split->addWidget(similarityFrame);
    split->addWidget(costsRow);
    split->setStretchFactor(0, 1);
    split->setSizes({Pixels(4092, parent), Pixels(1935, parent)});
    return split;
}

QPushButton* ActionButton(const QString& caption, const QString& name,
                          const std::function<void()>& action, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setEnabled(static_cast<bool>(action));
    QObject::connect(button, &QPushButton::clicked, parent, [action] {
        if (action) {
            action();
        }
    });
    return button;
}

}  // namespace

ParametersWindow::ParametersWindow(GridTables tables, MelodyActions actions, QWidget* parent)
    : QWidget(parent),
      tables_(tables),
      caption_(new QLabel(QStringLiteral("Similarities"))),
      similarities_(new ParameterGrid(QStringLiteral("DataGrid2"), "SS")),
      costs_(new ParameterGrid(QStringLiteral("DataGrid1"), "SX", this)),
      melodySimilarities_(new ParameterGrid(QStringLiteral("MelodyGrid2"), "SS")),
      melodyCosts_(new ParameterGrid(QStringLiteral("MelodyGrid1"), "SX", this)),
      tabs_(new QTabWidget(this)) {
    setObjectName(QStringLiteral("parms"));
    setWindowTitle(kCaption);
    // The layout in twips is the window's first size; the user may resize it, and the
    // two grids share the height in a splitter.
    resize(Pixels(kWidth, this), Pixels(kHeight, this));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    tabs_->setObjectName(QStringLiteral("ParameterTabs"));
    // No frame around the pages: the grids keep the whole width of the window.
    tabs_->setDocumentMode(true);
    column->addWidget(tabs_);
    QSplitter* neumes = GridPair(tabs_, caption_, similarities_, costs_, QStringLiteral("Grid"));
    tabs_->addTab(neumes, QStringLiteral("Neumes"));

    auto* melody = new QWidget(tabs_);
    melody->setObjectName(QStringLiteral("MelodyTab"));
    auto* melodyColumn = new QVBoxLayout(melody);
    melodyColumn->setContentsMargins(0, 0, 0, 0);
    melodyColumn->addWidget(GridPair(melody, new QLabel(QStringLiteral("Similarities of steps")),
                                     melodySimilarities_, melodyCosts_, QStringLiteral("Melody")),
                            1);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(ActionButton(QStringLiteral("&Open..."), QStringLiteral("MelodyOpen"),
                                    actions.open, melody));
    buttons->addWidget(
        ActionButton(QStringLiteral("&Save"), QStringLiteral("MelodySave"), actions.save, melody));
    buttons->addWidget(ActionButton(QStringLiteral("Save &as..."), QStringLiteral("MelodySaveAs"),
                                    actions.saveAs, melody));
    buttons->addWidget(ActionButton(QStringLiteral("&Restore defaults"),
                                    QStringLiteral("MelodyRestore"), actions.restore, melody));
    buttons->addStretch(1);
    melodyColumn->addLayout(buttons);
    tabs_->addTab(melody, QStringLiteral("Melody"));

    CreateParameterDataSource(tables_.parameters, tables_.catalogue, tables_.corpus);
    if (!tables_.melody.DataSource) {
        CreateMelodicDataSource(tables_.melody, tables_.corpus);
    }
    BindGrids();
}

void ParametersWindow::BindGrids() {
    similarities_->Bind(tables_.parameters.DataSource);
    costs_->Bind(tables_.parameters.DataSource);
    melodySimilarities_->Bind(tables_.melody.DataSource);
    melodyCosts_->Bind(tables_.melody.DataSource);
}

void ParametersWindow::FinishEdits() {
    similarities_->FinishEdit();
    costs_->FinishEdit();
    melodySimilarities_->FinishEdit();
    melodyCosts_->FinishEdit();
}

ParametersWindowHost::ParametersWindowHost(QMdiArea& area, GridTables tables, MelodyActions actions)
    : area_(area), tables_(tables), actions_(std::move(actions)) {}

ParametersWindow* ParametersWindowHost::Window() const {
    return sub_ ? static_cast<ParametersWindow*>(sub_->widget()) : nullptr;
}

ParametersWindow* ParametersWindowHost::Load() {
    if (!sub_) {
        auto* window = new ParametersWindow(tables_, actions_);
        // A resizable border with minimize, maximize and close.
        sub_ =
            area_.addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        sub_->setObjectName(QStringLiteral("parmsFrame"));
        sub_->setAttribute(Qt::WA_DeleteOnClose);
        sub_->setWindowTitle(kCaption);
        // The frame around the window at the window's first size (the twips layout).
        const QSize first(Pixels(ParametersWindow::kWidth, window),
                          Pixels(ParametersWindow::kHeight, window));
        sub_->resize(first + (sub_->sizeHint() - window->sizeHint()));
        sub_->move(Pixels(45, sub_), Pixels(330, sub_));
    }
    return Window();
}

void ParametersWindowHost::Show() {
    Load();
    sub_->show();
    sub_->raise();
}

void ParametersWindowHost::GridsReplaced() {
    Load()->BindGrids();
    sub_->hide();
    sub_->show();
}

void ParametersWindowHost::FinishEdits() {
    if (ParametersWindow* w = Window()) {
        w->FinishEdits();
    }
}

void ParametersWindowHost::SetBusy(bool busy) {
    if (!sub_) {
        return;
    }
    if (busy) {
        sub_->setCursor(Qt::WaitCursor);
    } else {
        sub_->unsetCursor();
    }
}

}  // namespace tesselo::parameters
