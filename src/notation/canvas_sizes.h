#pragma once

namespace tesselo::notation {

// Initial sizes (twips) of the program's window canvases.
inline constexpr float kChantWindowWidth = 9930;  // `report`
inline constexpr float kChantWindowHeight = 19650;
inline constexpr float kTextReportWidth = 9924;  // the four `report1` windows
inline constexpr float kTextReportHeight = 9636;
inline constexpr float kEditorStripWidth = 4488;  // `Picture1` of the pattern editor
inline constexpr float kEditorStripHeight = 588;
inline constexpr float kPatternStripWidth = 7932;  // `Picture2` of the settings panel
inline constexpr float kPatternStripHeight = 852;

// The page of a PDF print: A4 portrait (595 x 842 points, as Qt takes it) with
// a margin of 14 points on every side; positions start at the top-left corner
// of the printable area, which is 11340 x 16280 twips.
inline constexpr float kPdfPaperWidth = 11900;
inline constexpr float kPdfPaperHeight = 16840;
inline constexpr float kPdfMargin = 280;
inline constexpr float kPdfPrintableWidth = kPdfPaperWidth - 2 * kPdfMargin;
inline constexpr float kPdfPrintableHeight = kPdfPaperHeight - 2 * kPdfMargin;

// The report lines' neumes stand this far apart (twips), or further where a label
// written under a neume is wider: then the next neume starts a gap after the label.
inline constexpr float kReportNeumeStep = 400;
inline constexpr float kReportLabelGap = 80;
inline float ReportNeumeStep(float labelWidth) {
    return labelWidth > 0 && labelWidth + kReportLabelGap > kReportNeumeStep
               ? labelWidth + kReportLabelGap
               : kReportNeumeStep;
}

}  // namespace tesselo::notation
