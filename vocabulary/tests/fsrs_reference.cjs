// Prints the reference scheduler's card after every answer of seeded random review histories.
// Usage: node fsrs_reference.cjs <unpacked ts-fsrs package> <histories> <seed>
// Each line: history answer now rating | due stability difficulty state reps lapses step
//            scheduled_days elapsed_days last_review   (times in milliseconds since 1970, UTC)
'use strict';
const path = require('path');
const [packageDir, historiesText, seedText] = process.argv.slice(2);
const { fsrs, generatorParameters, createEmptyCard } = require(path.join(packageDir, 'dist', 'index.cjs'));

// mulberry32: small, seedable, the same on every Node.
function random(seed) {
    let a = seed >>> 0;
    return () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

const scheduler = fsrs(generatorParameters({ request_retention: 0.9, enable_fuzz: false, enable_short_term: true }));
const next = random(Number(seedText));
const minute = 60 * 1000;
const year = 365 * 24 * 60 * minute;
const lines = [];
for (let h = 0; h < Number(historiesText); ++h) {
    // A start somewhere in 2024, then gaps spread evenly on a log scale from a minute to a year.
    let now = Date.UTC(2024, 0, 1) + Math.floor(next() * year);
    let card = createEmptyCard(new Date(now));
    const answers = 1 + Math.floor(next() * 30);
    for (let i = 0; i < answers; ++i) {
        if (i > 0)
            now += Math.floor(minute * Math.exp(next() * Math.log(year / minute)));
        const rating = 1 + Math.floor(next() * 4);
        card = scheduler.next(card, new Date(now), rating).card;
        lines.push([h, i, now, rating, '|', card.due.getTime(), card.stability, card.difficulty, card.state,
                    card.reps, card.lapses, card.learning_steps, card.scheduled_days, card.elapsed_days,
                    card.last_review.getTime()].join(' '));
    }
}
process.stdout.write(lines.join('\n') + '\n');
