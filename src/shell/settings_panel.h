#pragma once

#include <QWidget>
#include <utility>
#include <vector>

#include "common/panel_settings.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace tesselo::shell {

class SpinControl;

// The settings panel `Picture1` along the top of the main window: metric, units,
// report choices, the three cutoffs and the search pattern strip, then the basis
// (Neumes or Melody) and the text a search keeps to. No control
// handles an event of its own (but the two labels follow their spin controls);
// commands read the panel through Snapshot() when they run.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent = nullptr);

    PanelSettings Snapshot() const;
    // The three Metric options, which the busy state disables.
    void SetMetricEnabled(bool enabled);
    // Puts the pattern strip (Picture2) in its place on the panel.
    void SetPatternStrip(QWidget* strip);
    // Keeps the controls' values for the next run, and takes back those of the last.
    void Remember() const;
    void Restore();

    QRadioButton* Subseq;
    QRadioButton* Align_all;
    QRadioButton* FreeEnd;
    QRadioButton* Chant;
    QRadioButton* Verse;
    QRadioButton* Phrase;
    QCheckBox* allsub;
    QCheckBox* repsub;
    QCheckBox* Alignprint;
    QCheckBox* matches;
    QCheckBox* MatchPhrases;
    QCheckBox* MergeOverlaps;  // under Subsequences, before duplicate marking
    SpinControl* SimilarCut;
    QLabel* SimLabel;
    SpinControl* ClusterLim;
    QLabel* ClusterLab;
    QSlider* FindCutoff;
    QLabel* Label1;
    QWidget* Picture2 = nullptr;
    QRadioButton* Neumes;  // "Basis": what the search and the analysis align
    QRadioButton* Melody;
    QLabel* TextLabel;
    QLineEdit* SearchText;  // "Text": words the matches must lie under

private:
    // The option buttons and check boxes with the names their values are kept under.
    std::vector<std::pair<const char*, QAbstractButton*>> Switches() const;
};

}  // namespace tesselo::shell
