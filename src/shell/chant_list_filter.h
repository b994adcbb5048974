#pragma once

#include <QSortFilterProxyModel>
#include <array>
#include <memory>
#include <vector>

#include "corpus/records.h"
#include "corpus/ui/my_sss_model.h"

class QItemSelectionModel;

namespace tesselo::shell {

inline constexpr const char* kModeColumn = "Mode";
inline constexpr const char* kOfficePartColumn = "Office part";

// The rows of the chant list: the "ChantNames" table of the data source, then each
// chant's mode and office part (from its GABC header; empty for the chants of other
// files), as the corpus holds them when the list is bound.
class ChantListColumns : public corpus::MySSSModel {
public:
    ChantListColumns(std::shared_ptr<corpus::MySSS> source, const corpus::Corpus& corpus,
                     QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    int named_ = 0;                             // the columns of the table
    std::vector<std::array<QString, 2>> more_;  // per chant: mode, office part
};

// The chant list as the user sees it: narrowed to the names that hold the filter text
// (case and accents aside), sorted by a click on a header, each full name in a tooltip.
// The chants and their numbers stay those of the corpus.
class ChantListFilter : public QSortFilterProxyModel {
public:
    explicit ChantListFilter(QObject* parent = nullptr);

    void SetFilterText(const QString& text);
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString needle_;
};

// The 1-based corpus rows of the rows selected through the filter, in the order the
// selection model reports them.
std::vector<int> SelectedChantRows(const QItemSelectionModel& selection,
                                   const ChantListFilter& filter);

}  // namespace tesselo::shell
