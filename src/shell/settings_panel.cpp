#include "shell/settings_panel.h"

#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>

#include "shell/spin_control.h"
#include "shell/twips.h"
#include "shell/window_memory.h"

namespace tesselo::shell {
namespace {

template <typename W>
W* Place(W* widget, const char* name, double left, double top, double width, double height) {
    widget->setObjectName(name);
    widget->setGeometry(TwipsRect(left, top, width, height));
    return widget;
}

QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, double l, double t,
                 double w, double h) {
    return Place(new QGroupBox(caption, parent), name, l, t, w, h);
}

}  // namespace

SettingsPanel::SettingsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("Picture1");
    setFixedHeight(TwipsToPixels(2652));
    setMinimumWidth(TwipsToPixels(9504));
    setAutoFillBackground(true);
    // The layout is fixed in twips; a small sans-serif face keeps every caption inside
    // its control.
    QFont small("Helvetica");
    small.setPointSizeF(8);
    setFont(small);

    QGroupBox* frame1 = Frame(this, "Frame1", "Metric", 120, 120, 1572, 1452);
    Subseq = Place(new QRadioButton("Subseqences", frame1), "Subseq", 120, 240, 1332, 372);
    Align_all = Place(new QRadioButton("Align all", frame1), "Align_all", 120, 600, 1332, 372);
    FreeEnd = Place(new QRadioButton("Free end", frame1), "FreeEnd", 120, 960, 1332, 372);
    Subseq->setChecked(true);

    QGroupBox* frame2 = Frame(this, "Frame2", "Units", 1680, 120, 1092, 1452);
    Chant = Place(new QRadioButton("Chant", frame2), "Chant", 120, 240, 852, 372);
    Verse = Place(new QRadioButton("Verse", frame2), "Verse", 120, 600, 852, 372);
    Phrase = Place(new QRadioButton("Phrase", frame2), "Phrase", 120, 960, 852, 372);
    Chant->setChecked(true);

    allsub = Place(new QCheckBox("All cluster members", this), "allsub", 2880, 120, 2532, 372);
    repsub = Place(new QCheckBox("Representative members", this), "repsub", 2880, 480, 2532, 372);
    Alignprint =
        Place(new QCheckBox("Aligned subsequences", this), "Alignprint", 2880, 840, 2532, 372);
    matches = Place(new QCheckBox("Matches", this), "matches", 2880, 1200, 2532, 372);
    for (QCheckBox* box : {allsub, repsub, Alignprint, matches}) {
        box->setChecked(true);
    }

    QGroupBox* simFrame = Frame(this, "SimFrame", "Similarity Cutoff", 5400, 120, 1332, 972);
    SimilarCut = Place(new SpinControl(15, 0, 100, 1, simFrame), "SimilarCut", 720, 360, 240, 492);
    SimLabel = Place(new QLabel("15", simFrame), "SimLabel", 240, 480, 372, 372);
    connect(SimilarCut, &SpinControl::valueChanged, SimLabel,
            [this](int v) { SimLabel->setNum(v); });

    MatchPhrases =
        Place(new QCheckBox("Match phrase ends", this), "MatchPhrases", 5520, 1200, 2532, 372);
    MergeOverlaps = Place(new QCheckBox("Merge overlapping stretches", this), "MergeOverlaps", 7800,
                          1200, 3012, 372);

    QGroupBox* clusFrame = Frame(this, "ClusFrame", "Cluster Limit", 6720, 120, 1092, 972);
    ClusterLim = Place(new SpinControl(80, 0, 100, 1, clusFrame), "ClusterLim", 600, 360, 240, 492);
    ClusterLab = Place(new QLabel("80", clusFrame), "ClusterLab", 120, 480, 252, 372);
    connect(ClusterLim, &SpinControl::valueChanged, ClusterLab,
            [this](int v) { ClusterLab->setNum(v); });

    QGroupBox* findFrame = Frame(this, "FindFRame", " FindCutoff %", 7800, 120, 1452, 972);
    FindCutoff = Place(new QSlider(Qt::Horizontal, findFrame), "FindCutoff", 120, 360, 1212, 492);
    FindCutoff->setRange(0, 100);
    FindCutoff->setValue(15);
    FindCutoff->setPageStep(5);
    FindCutoff->setToolTip("15 %");
    connect(FindCutoff, &QSlider::valueChanged, FindCutoff,
            [this](int v) { FindCutoff->setToolTip(QString::number(v) + " %"); });

    Label1 = Place(new QLabel("Search pattern", this), "Label1", 120, 1920, 1092, 252);
    SetPatternStrip(new QWidget(this));

    // What the search and the analysis align, and the words a search keeps to.
    QGroupBox* basisFrame = Frame(this, "BasisFrame", "Basis", 9360, 120, 1212, 972);
    Neumes = Place(new QRadioButton("Neumes", basisFrame), "Neumes", 120, 240, 1000, 300);
    Melody = Place(new QRadioButton("Melody", basisFrame), "Melody", 120, 560, 1000, 300);
    Neumes->setChecked(true);
    TextLabel = Place(new QLabel("Text", this), "TextLabel", 9360, 1680, 1212, 252);
    SearchText = Place(new QLineEdit(this), "SearchText", 9360, 1920, 2400, 372);
    SearchText->setPlaceholderText("words to search for");
}

void SettingsPanel::SetPatternStrip(QWidget* strip) {
    if (Picture2 != nullptr && Picture2 != strip) {
        Picture2->deleteLater();
    }
    strip->setParent(this);
    Picture2 = Place(strip, "Picture2", 1320, 1680, 7932, 852);
    strip->show();
}

PanelSettings SettingsPanel::Snapshot() const {
    PanelSettings s;
    s.metric = Align_all->isChecked() ? Metric::AlignAll
               : FreeEnd->isChecked() ? Metric::FreeEnd
                                      : Metric::Subsequences;
    s.units = Verse->isChecked()    ? Units::Verse
              : Phrase->isChecked() ? Units::Phrase
                                    : Units::Chant;
    s.allsub = allsub->isChecked();
    s.repsub = repsub->isChecked();
    s.Alignprint = Alignprint->isChecked();
    s.matches = matches->isChecked();
    s.MatchPhrases = MatchPhrases->isChecked();
    s.MergeOverlaps = MergeOverlaps->isChecked();
    s.SimilarCut = SimilarCut->value();
    s.ClusterLim = ClusterLim->value();
    s.FindCutoff = FindCutoff->value();
    s.basis = Melody->isChecked() ? Basis::Melody : Basis::Neumes;
    s.text = SearchText->text().toStdString();
    return s;
}

namespace {

constexpr const char* kPanelGroup = "panel";

}  // namespace

std::vector<std::pair<const char*, QAbstractButton*>> SettingsPanel::Switches() const {
    return {{"Subseq", Subseq},
            {"Align_all", Align_all},
            {"FreeEnd", FreeEnd},
            {"Chant", Chant},
            {"Verse", Verse},
            {"Phrase", Phrase},
            {"allsub", allsub},
            {"repsub", repsub},
            {"Alignprint", Alignprint},
            {"matches", matches},
            {"MatchPhrases", MatchPhrases},
            {"MergeOverlaps", MergeOverlaps},
            {"Neumes", Neumes},
            {"Melody", Melody}};
}

void SettingsPanel::Remember() const {
    const auto settings = ProgramSettings();
    settings->beginGroup(kPanelGroup);
    for (const auto& [key, button] : Switches()) {
        settings->setValue(key, button->isChecked());
    }
    settings->setValue("SimilarCut", SimilarCut->value());
    settings->setValue("ClusterLim", ClusterLim->value());
    settings->setValue("FindCutoff", FindCutoff->value());
    settings->setValue("SearchText", SearchText->text());
    settings->endGroup();
}

void SettingsPanel::Restore() {
    const auto settings = ProgramSettings();
    settings->beginGroup(kPanelGroup);
    for (const auto& [key, button] : Switches()) {
        // Only a checked option is set: the others of its group follow.
        const QVariant value = settings->value(key);
        if (!value.isValid()) {
            continue;
        }
        if (value.toBool() || !button->autoExclusive()) {
            button->setChecked(value.toBool());
        }
    }
    const auto number = [&](const char* key, auto* control) {
        bool ok = false;
        const int v = settings->value(key).toInt(&ok);
        if (ok && v >= control->minimum() && v <= control->maximum()) {
            control->setValue(v);
        }
    };
    number("SimilarCut", SimilarCut);
    number("ClusterLim", ClusterLim);
    number("FindCutoff", FindCutoff);
    SearchText->setText(settings->value("SearchText").toString());
    settings->endGroup();
}

void SettingsPanel::SetMetricEnabled(bool enabled) {
    for (QRadioButton* option : {Align_all, FreeEnd, Subseq}) {
        option->setEnabled(enabled);
    }
}

}  // namespace tesselo::shell
