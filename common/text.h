#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

namespace kzw {

// Removes leading and trailing characters with a code of 32 or below (blanks and controls), as the
// letter box and the address box trim what is typed.
inline QString trimControls(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// Sets `target` to the UTF-8 `text` (malformed bytes become replacement characters, as with
// QString::fromUtf8), decoding into the buffer `target` already has when no one else shares it and it
// is large enough: refilling the same strings row after row then allocates nothing. ASCII, nearly
// every English word, is widened byte by byte; the first other byte hands the rest to the decoder.
inline void assignUtf8(QString& target, QByteArrayView text) {
    target.resize(text.size()); // detaches a shared buffer; keeps its own
    QChar* out = target.data();
    qsizetype ascii = 0;
    for (; ascii < text.size() && uchar(text[ascii]) < 0x80; ++ascii)
        out[ascii] = QChar(uchar(text[ascii]));
    if (ascii == text.size())
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView rest = text.sliced(ascii);
    target.resize(ascii + decoder.requiredSpace(rest.size()));
    const QChar* end = decoder.appendToBuffer(target.data() + ascii, rest);
    target.truncate(end - target.constData());
}

// Whether `c` is an ASCII letter or digit: the characters of names we write ourselves (columns,
// file names), whatever other scripts count as letters.
inline bool isAsciiLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The longest selection that is still looked up as a word.
inline constexpr int LongestLookup = 64;

// A selection made into the text to look up: blanks trimmed and inner runs of blanks made one, curly
// apostrophes made straight. Empty when it cannot be a word: nothing but blanks, longer than
// LongestLookup, no Latin letter, or any character other than Latin letters, apostrophes, hyphens,
// periods and blanks (Chinese, digits, markup, characters outside the BMP).
inline QString lookupText(const QString& selection) {
    const auto isLatinLetter = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               (c.unicode() >= 0xC0 && c.unicode() <= 0x24F && c.isLetter());
    };
    QString text = selection.simplified();
    text.replace(QChar(0x2019), QLatin1Char('\'')); // ’ as in "don’t"
    if (text.isEmpty() || text.size() > LongestLookup)
        return {};
    bool letters = false;
    for (const QChar c : text) {
        if (isLatinLetter(c))
            letters = true;
        else if (c != u'\'' && c != u'-' && c != u'.' && c != u' ')
            return {};
    }
    return letters ? text : QString();
}

} // namespace kzw
