#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableView>
#include <array>
#include <memory>
#include <span>

#include "corpus/chant_file.h"
#include "corpus/gabc_import.h"
#include "corpus/my_sss.h"
#include "notation/ui/chant_window.h"
#include "shell/chant_list_filter.h"
#include "shell_fixture.h"

namespace tesselo::shell {
namespace {

TEST(ChantListFilter, KeepsTheRowsWhoseNamesHoldTheTextCaseAndAccentsAside) {
    QStandardItemModel names;
    for (const char* name : {"Ave María", "Ecce ancilla", "Alleluia", "Salve Regina"}) {
        names.appendRow(new QStandardItem(QString::fromUtf8(name)));
    }
    ChantListFilter filter;
    filter.setSourceModel(&names);
    const auto visible = [&] {
        QStringList rows;
        for (int r = 0; r < filter.rowCount(); ++r) {
            rows << filter.index(r, 0).data().toString();
        }
        return rows;
    };
    EXPECT_EQ(filter.rowCount(), 4);
    filter.SetFilterText("maria");
    EXPECT_EQ(visible(), QStringList{QString::fromUtf8("Ave María")}) << "accents and case aside";
    filter.SetFilterText("  LL ");
    EXPECT_EQ(visible(), (QStringList{"Ecce ancilla", "Alleluia"}));
    filter.SetFilterText("");
    EXPECT_EQ(filter.rowCount(), 4);
    EXPECT_EQ(filter.index(1, 0).data(Qt::ToolTipRole).toString(), "Ecce ancilla")
        << "the full name as a tooltip";
}

TEST(ChantListColumns, ShowsEachChantsModeAndOfficePartSortableAndFiltered) {
    corpus::Corpus chants;
    for (const auto& [name, mode, part] : {std::array<const char*, 3>{"Ad te levavi", "8", "in"},
                                           {"Kyrie", "", ""},
                                           {"Alleluia", "2", "al"}}) {
        corpus::ChantRecord chant;
        chant.FullName = name;
        chant.Mode = mode;
        chant.OfficePart = part;
        chants.Chants.push_back(chant);
    }
    const corpus::NeumeCatalogue catalogue;
    auto source = std::make_shared<corpus::MySSS>(catalogue, std::span<const double>(),
                                                  std::span<const double>(), chants);
    ChantListColumns columns(source, chants);
    ASSERT_EQ(columns.columnCount(), 3);
    EXPECT_EQ(columns.headerData(0, Qt::Horizontal).toString(), "Chant");
    EXPECT_EQ(columns.headerData(1, Qt::Horizontal).toString(), kModeColumn);
    EXPECT_EQ(columns.headerData(2, Qt::Horizontal).toString(), kOfficePartColumn);
    const auto row = [&](const QAbstractItemModel& m, int r) {
        return m.index(r, 0).data().toString() + "|" + m.index(r, 1).data().toString() + "|" +
               m.index(r, 2).data().toString();
    };
    EXPECT_EQ(row(columns, 0), "Ad te levavi|8|in");
    EXPECT_EQ(row(columns, 1), "Kyrie||") << "a chant of a chant file has neither";
    EXPECT_FALSE(columns.flags(columns.index(0, 1)) & Qt::ItemIsEditable);

    ChantListFilter filter;
    filter.setSourceModel(&columns);
    filter.sort(1, Qt::AscendingOrder);
    EXPECT_EQ(row(filter, 0), "Kyrie||");
    EXPECT_EQ(row(filter, 1), "Alleluia|2|al");
    EXPECT_EQ(row(filter, 2), "Ad te levavi|8|in");
    filter.sort(2, Qt::DescendingOrder);
    EXPECT_EQ(row(filter, 0), "Ad te levavi|8|in");
    // The filter box finds a chant by its office part too; the rows stay the corpus's.
    filter.SetFilterText("IN");
    ASSERT_EQ(filter.rowCount(), 1);
    EXPECT_EQ(filter.mapToSource(filter.index(0, 2)).row(), 0);
}

// The caption of the chant window's frame.
QString ChantWindowTitle(MainWindow& w) {
    auto* frame = qobject_cast<QMdiSubWindow*>(w.chantWindow()->parentWidget());
    return frame != nullptr ? frame->windowTitle() : QString();
}

class ChantListTest : public ShellTest {
protected:
    MainWindow& Opened() {
        MainWindow& w = Window();
        EXPECT_TRUE(w.Startup());
        ui.ExpectOpenFile(corpus::kChantFileFilter,
                          (program.path() / "samples" / "antiphons.cht").string());
        w.Action("MnuOpen")->trigger();
        return w;
    }
    // The names in the list as it is shown.
    static QStringList Shown(const QTableView& list) {
        QStringList rows;
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            rows << list.model()->index(r, 0).data().toString();
        }
        return rows;
    }
};

TEST_F(ChantListTest, AClickOnTheHeaderSortsTheListAndCommandsStillTakeTheChantsChosen) {
    MainWindow& w = Opened();
    QTableView& list = *w.chantList();
    ASSERT_EQ(Shown(list).front().toStdString(), w.workspace().corpus.Chant(1).FullName)
        << "the corpus order until a header is clicked";
    list.sortByColumn(0, Qt::DescendingOrder);
    const QStringList sorted = Shown(list);
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_GT(sorted.front().toLower(), sorted.back().toLower());

    // The first row shown is a chant further down the corpus: Display draws that one.
    list.selectRow(0);
    w.Action("MnuDisplay")->trigger();
    EXPECT_EQ(ChantWindowTitle(w), sorted.front());
}

TEST_F(ChantListTest, TheFilterBoxNarrowsTheListAndASelectionInItIsTheChantsShown) {
    MainWindow& w = Opened();
    auto* box = w.findChild<QLineEdit*>("ChantFilter");
    ASSERT_NE(box, nullptr);
    const std::string third =
        w.workspace().corpus.Chant(3).FullName;  // "Alleluia (antiphon, mode 8)"
    box->setText("alleluia");
    ASSERT_EQ(Shown(*w.chantList()), QStringList{QString::fromStdString(third)});
    w.chantList()->selectRow(0);
    w.Action("MnuDisplay")->trigger();
    EXPECT_EQ(ChantWindowTitle(w).toStdString(), third);
    box->clear();
    EXPECT_EQ(w.chantList()->model()->rowCount(), 4);
}

TEST_F(ChantListTest, ImportedGabcChantsShowTheirModeAndOfficePartAndSortByThem) {
    MainWindow& w = Opened();
    const std::string ad = documents.Write(
        "ad.gabc", "name:Ad te levavi;\noffice-part:in;\nmode:8;\n%%\n(c4) AD(f)te(fg)");
    const std::string al =
        documents.Write("al.gabc", "name:Alleluia;\noffice-part:al;\nmode:2;\n%%\n(c4) A(f)");
    ui.ExpectQuestion(corpus::kRetainQuestion, Answer::Yes);
    ui.ExpectOpenFiles(corpus::kGabcFilter, {ad, al});
    w.Action("MnuImportGabc")->trigger();
    QTableView& list = *w.chantList();
    ASSERT_EQ(list.model()->columnCount(), 3);
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), kModeColumn);
    ASSERT_EQ(list.model()->rowCount(), 6);
    EXPECT_EQ(list.model()->index(4, 1).data().toString(), "8");
    EXPECT_EQ(list.model()->index(5, 2).data().toString(), "al");
    EXPECT_EQ(list.model()->index(0, 1).data().toString(), "") << "a chant of a chant file";
    list.sortByColumn(1, Qt::DescendingOrder);
    EXPECT_EQ(list.model()->index(0, 0).data().toString(), "Ad te levavi (in, mode 8)");
    EXPECT_EQ(list.model()->index(1, 0).data().toString(), "Alleluia (al, mode 2)");
}

}  // namespace
}  // namespace tesselo::shell
