#include "common/text_folding.h"

namespace tesselo {

QString FoldedForMatching(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            folded += c.toCaseFolded();
        }
    }
    return folded;
}

std::string FoldedWord(std::string_view utf8) {
    const QString folded =
        FoldedForMatching(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    QString kept;
    kept.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isLetterOrNumber()) {
            kept += c;
        }
    }
    return kept.toStdString();
}

}  // namespace tesselo
