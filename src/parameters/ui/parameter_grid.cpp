#include "parameters/ui/parameter_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>

#include "corpus/my_sss.h"
#include "corpus/ui/my_sss_model.h"

namespace tesselo::parameters {
namespace {

constexpr int kNarrowest = 72;
constexpr int kWidest = 180;

}  // namespace

ParameterGrid::ParameterGrid(const QString& objectName, std::string dataMember, QWidget* parent)
    : QTableView(parent), dataMember_(std::move(dataMember)) {
    setObjectName(objectName);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    horizontalHeader()->setDefaultSectionSize(kNarrowest);
    verticalHeader()->setDefaultSectionSize(20);
}

void ParameterGrid::Bind(const std::shared_ptr<corpus::MySSS>& source) {
    // The old model and its selection go with the binding; the model keeps its
    // data source alive until then.
    QAbstractItemModel* oldModel = model();
    QItemSelectionModel* oldSelection = selectionModel();
    setModel(new corpus::MySSSModel(source, dataMember_, this));
    delete oldSelection;
    delete oldModel;
    // Each column as wide as its heading and cells need (a type's full name), within
    // limits, so that no heading is cut off.
    for (int column = 0; column < model()->columnCount(); ++column) {
        resizeColumnToContents(column);
        setColumnWidth(column, std::clamp(columnWidth(column), kNarrowest, kWidest));
    }
    if (widens_) {
        int width = verticalHeader()->sizeHint().width() + verticalScrollBar()->sizeHint().width() +
                    2 * frameWidth();
        for (int column = 0; column < model()->columnCount(); ++column) {
            width += columnWidth(column);
        }
        setMinimumWidth(std::max(minimumWidth(), width));
    }
}

const corpus::MySSS* ParameterGrid::Source() const {
    const auto* m = dynamic_cast<const corpus::MySSSModel*>(model());
    return m != nullptr ? m->Source().get() : nullptr;
}

void ParameterGrid::FinishEdit() {
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    // The delegate's editors are the viewport's children.
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!editor->isHidden()) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
}

}  // namespace tesselo::parameters
