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
    QString definition;  // English definitions; "\n" (backslash, n) separates lines
    QString translation; // Chinese gloss; "\n" separates lines
    QString pos;
    int collins = 0; // 0..5 stars
    bool oxford = false;
    QString tag;      // space-separated exam tags: zk gk cet4 cet6 ky toefl ielts gre
    QString exchange; // word forms: "p:went/d:gone/i:going/3:goes"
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

// Turns the dataset's two-character escape "\n" into `lineBreak`.
QString expandLineBreaks(const QString& text, QStringView lineBreak);

// Parses the CSV file at `path` and calls `onEntry` for every entry. Throws std::runtime_error.
qsizetype readEcdictFile(const QString& path, const std::function<void(EcdictEntry&&)>& onEntry);

} // namespace kzw::tools
