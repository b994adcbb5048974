#pragma once

#include <QTableView>
#include <memory>
#include <string>

namespace tesselo::corpus {
class MySSS;
}

namespace tesselo::parameters {

// An editable grid bound to one table of a grid data source by data member name.
class ParameterGrid : public QTableView {
public:
    ParameterGrid(const QString& objectName, std::string dataMember, QWidget* parent = nullptr);

    // Binds the grid to the data member of a data source (nullptr shows nothing).
    void Bind(const std::shared_ptr<corpus::MySSS>& source);
    // The data source the grid shows; nullptr when unbound.
    const corpus::MySSS* Source() const;
    // Ends an edit still open in the grid: its text goes to the data source when
    // it is a number, and the editor closes.
    void FinishEdit();
    // A grid of a few columns widens itself, when bound, to show them whole.
    void SetWidensToItsColumns(bool widens) { widens_ = widens; }

private:
    std::string dataMember_;
    bool widens_ = false;
};

}  // namespace tesselo::parameters
