#include "dictionary/wordnetforms.h"

#include "dictionary/dictionary.h"

#include <QHash>
#include <QRegularExpression>

namespace kzw {

namespace {

constexpr int Noun = WordNetNoun, Verb = WordNetVerb, Adjective = WordNetAdjective, Adverb = WordNetAdverb;

struct Rule {
    const char16_t* suffix;
    const char16_t* ending;
};

// WordNet's detachment rules (morphy(7WN)), in its order; adverbs have none.
const std::vector<Rule>& rulesOf(int part) {
    static const std::vector<Rule> noun{{u"s", u""},      {u"ses", u"s"},   {u"xes", u"x"},   {u"zes", u"z"},
                                        {u"ches", u"ch"}, {u"shes", u"sh"}, {u"men", u"man"}, {u"ies", u"y"}};
    static const std::vector<Rule> verb{{u"s", u""},   {u"ies", u"y"}, {u"es", u"e"},  {u"es", u""},
                                        {u"ed", u"e"}, {u"ed", u""},   {u"ing", u"e"}, {u"ing", u""}};
    static const std::vector<Rule> adjective{{u"er", u""}, {u"est", u""}, {u"er", u"e"}, {u"est", u"e"}};
    static const std::vector<Rule> none;
    return part == Noun ? noun : part == Verb ? verb : part == Adjective ? adjective : none;
}

// Whether WordNet lists `lemma` under `part`, in any of the spellings its index look-up tries: as it
// stands, hyphens as blanks, blanks as hyphens, without either.
bool listed(const QString& lemma, int part, const std::function<int(const QString&)>& parts) {
    if (!lemma.contains(QLatin1Char('-')) && !lemma.contains(QLatin1Char('_')))
        return parts(lemma) & part;
    QString underscores = lemma, hyphens = lemma, joined = lemma;
    underscores.replace(QLatin1Char('-'), QLatin1Char('_'));
    hyphens.replace(QLatin1Char('_'), QLatin1Char('-'));
    joined.remove(QLatin1Char('-')).remove(QLatin1Char('_'));
    for (const QString& spelling : {lemma, underscores, hyphens, joined}) {
        if (parts(spelling) & part)
            return true;
    }
    return false;
}

// The one base the rules make for a single word, or nothing.
QString detached(const QString& word, int part, const std::function<int(const QString&)>& parts) {
    if (part == Noun && (word.endsWith(QLatin1String("ss")) || word.size() <= 2))
        return {};
    for (const Rule& rule : rulesOf(part)) {
        const QString suffix = QString::fromUtf16(rule.suffix);
        if (!word.endsWith(suffix) || word.size() <= suffix.size())
            continue;
        const QString base = word.chopped(suffix.size()) + QString::fromUtf16(rule.ending);
        if (!base.endsWith(QLatin1Char('-')) && listed(base, part, parts))
            return base;
    }
    return {};
}

} // namespace

QStringList morphy(const QString& text, int part, const std::function<int(const QString&)>& parts,
                   const std::function<QStringList(const QString&, int)>& exceptions) {
    // WordNet spells collocations with "_" and keeps only lower case.
    QString word = text.toLower();
    word.replace(QLatin1Char(' '), QLatin1Char('_'));
    // A listed form takes its listed bases and no rule; one listed as its own base ("buster buster")
    // has none.
    if (QStringList listed = exceptions(word, part); !listed.isEmpty()) {
        listed.removeAll(word);
        return listed;
    }
    if (part == Noun && word.endsWith(QLatin1String("ful")) && word.size() > 3) {
        // "spoonsful": the noun before "ful" takes its base, the ending stays.
        const QString base = detached(word.chopped(3), part, parts);
        return base.isEmpty() ? QStringList() : QStringList{base + QStringLiteral("ful")};
    }
    if (!word.contains(QLatin1Char('-')) && !word.contains(QLatin1Char('_'))) {
        const QString base = detached(word, part, parts);
        return base.isEmpty() ? QStringList() : QStringList{base};
    }
    // A compound ("grown-ups"): each of its words takes its base (its first listed, or itself when it
    // has none), and the whole must be listed; otherwise the rules apply to the whole ("check-ups").
    static const QRegularExpression separators(QStringLiteral("([-_])"));
    QString compound;
    qsizetype from = 0;
    for (auto it = separators.globalMatch(word + QLatin1Char('_')); it.hasNext();) {
        const auto match = it.next();
        const QString piece = word.mid(from, match.capturedStart() - from);
        QStringList bases = exceptions(piece, part);
        bases.removeAll(piece);
        const QString base = bases.isEmpty() ? detached(piece, part, parts) : bases.first();
        compound += (base.isEmpty() ? piece : base) + match.captured(1);
        from = match.capturedEnd();
    }
    compound.chop(1);
    if (compound != word && listed(compound, part, parts))
        return {compound};
    const QString base = detached(word, part, parts);
    return base.isEmpty() ? QStringList() : QStringList{base};
}

QStringList
wordNetBaseForms(const QString& word, const std::function<int(const QString&)>& parts,
                 const std::function<QList<std::pair<int, QString>>(const QString&)>& exceptions) {
    // Each form's exceptions are read once, for all four parts.
    QHash<QString, QList<std::pair<int, QString>>> read;
    const auto exceptionsOf = [&](const QString& form, int part) {
        auto known = read.find(form);
        if (known == read.end())
            known = read.insert(form, exceptions(form));
        QStringList bases;
        for (const auto& [listedPart, base] : std::as_const(*known)) {
            if (listedPart == part)
                bases << base;
        }
        return bases;
    };
    QStringList bases;
    for (const int part : {Verb, Noun, Adjective, Adverb}) {
        for (QString base : morphy(word, part, parts, exceptionsOf)) {
            base.replace(QLatin1Char('_'), QLatin1Char(' '));
            if (!bases.contains(base))
                bases << base;
        }
    }
    return bases;
}

QStringList wordNetInflections(const QString& lemma, int parts) {
    QStringList forms;
    for (const int part : {Verb, Noun, Adjective, Adverb}) {
        if (!(parts & part))
            continue;
        for (const Rule& rule : rulesOf(part)) {
            const QString ending = QString::fromUtf16(rule.ending);
            if (!lemma.endsWith(ending))
                continue;
            const QString form = lemma.chopped(ending.size()) + QString::fromUtf16(rule.suffix);
            if (!forms.contains(form))
                forms << form;
        }
    }
    return forms;
}

WordNetForms::WordNetForms(const Dictionary& dictionary)
    : m_dictionary(dictionary) {}

QStringList WordNetForms::baseForms(const QString& word) {
    return wordNetBaseForms(
        word, [this](const QString& lemma) { return m_dictionary.wordNetParts(lemma); },
        [this](const QString& form) { return m_dictionary.wordNetExceptions(form); });
}

} // namespace kzw
