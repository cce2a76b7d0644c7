// A word file the learner imports: plain text, Anki or TSV rows, in UTF-8 or GB18030.
#include "vocabulary/wordimport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString refusal = kzw::whyNotText(bytes);
    const QStringList words = kzw::importedWords(bytes);
    for (const QString& word : words)
        if (word.isEmpty() || word.contains(u'\n') || word.contains(QChar(0)))
            __builtin_trap();
    (void)refusal;
    return 0;
}
