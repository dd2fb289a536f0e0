#include "ui/ez_text.h"

#include <QString>

namespace {
bool IsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}
}  // namespace

void EZ_FOLDTEXT(std::string_view text, std::string& folded) {
    folded.clear();
    if (IsAscii(text)) {
        folded.reserve(text.size());
        for (const char c : text) {
            folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return;
    }
    const QString decomposed = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                                   .normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    // Accents are the non-spacing marks; a spacing mark (a vowel sign of an
    // Indic script) is a letter's part and stays.
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) {
            bare += c;
        }
    }
    // Upper case first takes the full rules (ß gives SS), which plain folding
    // to lower case leaves out.
    folded = bare.toUpper().toCaseFolded().toStdString();
}
