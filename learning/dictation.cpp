/*
 * Grades a typed word by edit distance and renders the right spelling with its differing letters
 * marked. The flags made by the check index the trimmed word, so the rendering trims the same way
 * before reading them.
 */
#include "learning/dictation.h"

#include <algorithm>

namespace kzw {

SpellingCheck checkSpelling(const QString& typed, const QString& word) {
    const QString a = typed.trimmed().toCaseFolded();
    const QString right = word.trimmed();
    const QString b = right.toCaseFolded();
    SpellingCheck check;
    check.wrong.assign(size_t(right.size()), false);
    check.correct = a == b;
    // Flags index `right` but the alignment counts positions in `b`; if case folding changed the
    // length they would not correspond, so nothing is marked.
    if (check.correct || b.size() != right.size())
        return check;

    // Edit distances between prefixes: cost[i][j] for a[0, i) against b[0, j).
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<std::vector<int>> cost(size_t(n + 1), std::vector<int>(size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        cost[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        cost[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const int replace = cost[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cost[i][j] = std::min({replace, cost[i - 1][j] + 1, cost[i][j - 1] + 1});
        }
    }
    // Walk back along one cheapest alignment and mark what it does not match.
    qsizetype i = n;
    qsizetype j = m;
    // Clamping puts letters typed before the first one on the first letter.
    const auto markNear = [&](qsizetype position) {
        if (m > 0)
            check.wrong[size_t(std::clamp<qsizetype>(position, 0, m - 1))] = true;
    };
    // "helo" for "hello" matches "o" and one "l" diagonally, then finds cost[2][3] == cost[2][2] +
    // 1 and marks index 2, the first "l".
    while (i > 0 || j > 0) {
        if (i > 0 && j > 0 && cost[i][j] == cost[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)) {
            if (a[i - 1] != b[j - 1])
                check.wrong[size_t(j - 1)] = true;
            --i;
            --j;
        } else if (j > 0 && cost[i][j] == cost[i][j - 1] + 1) {
            check.wrong[size_t(j - 1)] = true; // a letter left out
            --j;
        } else {
            markNear(j - 1); // a letter too many, typed after this one
            --i;
        }
    }
    return check;
}

QString markedSpelling(const QString& word, const SpellingCheck& check) {
    const QString right = word.trimmed();
    QString html;
    for (qsizetype k = 0; k < right.size(); ++k) {
        const QString letter = QString(right[k]).toHtmlEscaped();
        // A flag list shorter than the word leaves the remaining letters unmarked.
        const bool wrong = size_t(k) < check.wrong.size() && check.wrong[size_t(k)];
        html += wrong ? QStringLiteral("<u><font color=\"#d55e00\">%1</font></u>").arg(letter) : letter;
    }
    return html;
}

} // namespace kzw
