#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kzw::tools {

// One entry of the ECDICT dataset, fields as named in its CSV header.
struct EcdictEntry {
    QString word;
    QString phonetic;
    QString definition;  // English definitions, a line each (LF between them)
    QString translation; // Chinese gloss, a line each (LF between them)
    QString pos;
    int collins = 0; // 0..5 stars
    bool oxford = false;
    int bnc = 0; // rank in the British National Corpus; 0: none
    int frq = 0; // rank in the contemporary corpus; 0: none
    QString tag;      // space-separated exam tags: zk gk cet4 cet6 ky toefl ielts gre
    QString exchange; // word forms: "p:went/d:gone/i:going/3:goes"
    // WordNet's usage examples for each line of `definition`, in order (attachExamples); empty when
    // none were attached.
    QList<QStringList> examples;
};

// Reads RFC 4180 style CSV: comma-separated, fields optionally in double quotes with "" for a quote,
// quoted fields may span lines. Calls `onRecord` with the fields of each record (views into a
// buffer valid only during the call). Returns the number of records, header included.
qsizetype readCsv(QByteArrayView data, const std::function<void(const std::vector<QByteArrayView>&)>& onRecord);

// Builds an entry from one record of the header "word,phonetic,definition,translation,pos,collins,
// oxford,tag,bnc,frq,exchange,detail,audio". Returns false when the record is too short.
bool entryFromRecord(const std::vector<QByteArrayView>& fields, EcdictEntry& entry);

// Whether the entry carries the exam tag (a whole token of `tag`).
bool hasTag(const EcdictEntry& entry, QStringView tag);

// Whether the entry belongs to a word book: an exam tag, or "oxford" for the Oxford 3000 mark.
bool inBook(const EcdictEntry& entry, QStringView book);

// Whether a learner may meet the entry, so the dictionary store holds it: it has a Chinese
// translation and an exam tag, an Oxford or Collins mark, or a rank within the first 60,000 of
// either corpus.
bool inDictionary(const EcdictEntry& entry);

// The lemma an entry names as its base form (the `exchange` field's type "0"), or empty. The
// dataset's form data has known errors ("does" → "doe"); the look-up weighs it below WordNet's.
QString lemmaOf(const EcdictEntry& entry);

// The entry's rank in the corpora: the better of its BNC and frequency ranks; 0 for none.
int rankOf(const EcdictEntry& entry);

// Turns the dataset's escapes (backslash and n, r, t or a second backslash) into the characters
// they stand for, and every line end (CR LF, LF, CR) into one LF.
QString unescapeField(QStringView text);

// Joins the lines of `text` (LF between them) that hold more than white space, each trimmed,
// with `lineBreak`.
QString expandLineBreaks(const QString& text, QStringView lineBreak);

// Parses the CSV file at `path` and calls `onEntry` for every entry. Throws std::runtime_error.
qsizetype readEcdictFile(const QString& path, const std::function<void(EcdictEntry&&)>& onEntry);

} // namespace kzw::tools
