#pragma once

#include <QByteArray>
#include <QStringList>

namespace kzw {

// The words of a file the learner imports into their own book, in file order, each once:
//  - the bytes are UTF-8 (a byte-order mark is skipped) when they are valid UTF-8, GB18030 otherwise;
//  - lines holding a tab are rows of the program's card exports (Anki or TSV): the word is the
//    first field (unquoted where Anki quoted it), and "#" header lines are skipped;
//  - the program's text export (a word, its gloss lines, an empty line) gives the first line of each
//    block whose next line holds Chinese;
//  - any other line is one word, up to any Chinese after it ("apple 苹果"). Blank lines and
//    surrounding blanks are dropped.
// A file that is not text yields no word (see whyNotText).
QStringList importedWords(const QByteArray& bytes);

// Why `bytes` cannot be a word file, for the learner; empty when they are text: no NUL byte, valid
// UTF-8 or valid GB18030, and no control character but tab, line ends and form feed.
QString whyNotText(const QByteArray& bytes);

} // namespace kzw
