// Fits the memory model's parameters with the reference optimiser and evaluates them.
// Usage: node fsrs_optimizer_reference.cjs <unpacked binding package> <training items> <test items>
// Items: one a line, each answer "rating,days" separated by blanks (days since the answer before).
// Prints "parameters p0 … p20", "millis <time the fit took>" and, for the first 100 test items,
// "recall <index> <the recall the reference predicts with those parameters>". (Its evaluation of a
// set of histories of unlike lengths does not agree with its own predictions one by one, so each
// item is judged alone: a set of copies of it, whose log loss gives the prediction back.)
'use strict';
const fs = require('fs');
const path = require('path');
const [packageDir, trainFile, testFile] = process.argv.slice(2);
const binding = require(path.join(packageDir, 'dist', 'index.cjs'));

function readItems(file) {
    return fs.readFileSync(file, 'utf8').split('\n').filter(line => line.trim()).map(line =>
        new binding.FSRSBindingItem(line.trim().split(/\s+/).map(answer => {
            const [rating, days] = answer.split(',').map(Number);
            return new binding.FSRSBindingReview(rating, days);
        })));
}

(async () => {
    const train = readItems(trainFile);
    const test = readItems(testFile);
    const start = process.hrtime.bigint();
    // The fit resolves only once its timeout has passed, even when training is done: 1 ms.
    const parameters = await binding.computeParameters(train, { enableShortTerm: true, numRelearningSteps: 1, timeout: 1 });
    const millis = Number(process.hrtime.bigint() - start) / 1e6;
    console.log('parameters ' + parameters.join(' '));
    console.log('millis ' + millis);
    const model = new binding.FSRSBinding(parameters);
    test.slice(0, 100).forEach((item, index) => {
        const loss = model.evaluate(Array(100).fill(item)).logLoss;
        const recalled = item.reviews[item.reviews.length - 1].rating > 1;
        console.log('recall ' + index + ' ' + (recalled ? Math.exp(-loss) : 1 - Math.exp(-loss)));
    });
})().catch(error => {
    console.error(error);
    process.exit(1);
});
