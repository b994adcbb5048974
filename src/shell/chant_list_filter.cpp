#include "shell/chant_list_filter.h"

#include <QItemSelectionModel>

#include "common/text_folding.h"

namespace tesselo::shell {

ChantListColumns::ChantListColumns(std::shared_ptr<corpus::MySSS> source,
                                   const corpus::Corpus& corpus, QObject* parent)
    : corpus::MySSSModel(std::move(source), "ChantNames", parent),
      named_(corpus::MySSSModel::columnCount()) {
    more_.reserve(corpus.Chants.size());
    for (const corpus::ChantRecord& chant : corpus.Chants) {
        more_.push_back(
            {QString::fromStdString(chant.Mode), QString::fromStdString(chant.OfficePart)});
    }
}

int ChantListColumns::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || Table() == nullptr ? 0 : named_ + 2;
}

QVariant ChantListColumns::data(const QModelIndex& index, int role) const {
    if (index.column() < named_) {
        return corpus::MySSSModel::data(index, role);
    }
    const auto row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || index.column() >= named_ + 2 || row >= more_.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return more_[row][static_cast<std::size_t>(index.column() - named_)];
}

Qt::ItemFlags ChantListColumns::flags(const QModelIndex& index) const {
    if (index.column() < named_) {
        return corpus::MySSSModel::flags(index);
    }
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant ChantListColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < named_ || role != Qt::DisplayRole) {
        return corpus::MySSSModel::headerData(section, orientation, role);
    }
    return section == named_       ? QString(kModeColumn)
           : section == named_ + 1 ? QString(kOfficePartColumn)
                                   : QVariant();
}

ChantListFilter::ChantListFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortCaseSensitivity(Qt::CaseInsensitive);
    setSortLocaleAware(true);
}

void ChantListFilter::SetFilterText(const QString& text) {
    needle_ = FoldedForMatching(text.trimmed());
    invalidateFilter();
}

QVariant ChantListFilter::data(const QModelIndex& index, int role) const {
    if (role == Qt::ToolTipRole) {
        return QSortFilterProxyModel::data(index, Qt::DisplayRole);
    }
    return QSortFilterProxyModel::data(index, role);
}

bool ChantListFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (needle_.isEmpty() || sourceModel() == nullptr) {
        return true;
    }
    for (int column = 0; column < sourceModel()->columnCount(sourceParent); ++column) {
        const QString text =
            sourceModel()->data(sourceModel()->index(sourceRow, column, sourceParent)).toString();
        if (FoldedForMatching(text).contains(needle_)) {
            return true;
        }
    }
    return false;
}

std::vector<int> SelectedChantRows(const QItemSelectionModel& selection,
                                   const ChantListFilter& filter) {
    std::vector<int> rows;
    for (const QModelIndex& index : selection.selectedRows()) {
        rows.push_back(filter.mapToSource(index).row() + 1);
    }
    return rows;
}

}  // namespace tesselo::shell
