#!/usr/bin/env node
// Makes data/Holiday.dat, the Japanese public holidays Kelbrin checks the
// withdrawal date against, from the npm package "@holiday-jp/holiday_jp"
// (MIT). Run by hand when the holidays should be refreshed; the build never
// runs it. One command does the whole refresh:
//
//   node tools/holiday-jp-to-holiday.js --fetch 2.5.1
//
// fetches that version of the package with npm into a scratch folder outside
// the repository (never installs it into the repository), writes
// data/Holiday.dat, copies the package's LICENSE to data/holiday_jp-LICENSE,
// puts the version and the figures into data/README and removes the scratch
// folder. `--from <unpacked package> <Holiday.dat>` converts a package
// unpacked by hand; `--check` runs the script's own cases (no package needed).
//
// The file is in the program's record format: each field followed by CR LF,
// each record closed by one NUL byte; ASCII only.
//   record 1: "KELBRIN HOLIDAYS", the layout "1", the first and the last year
//             covered, the number of holiday records, the source
//             ("@holiday-jp/holiday_jp 2.5.1");
//   then one record per public holiday (substitute holidays and the
//   citizens' holidays between two holidays included), its date as YYYYMMDD,
//   in ascending order, each year from the first to the last with at least
//   one (New Year's Day).
// Saturdays, Sundays and the banks' 31 December to 3 January are not listed:
// the program knows them.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const kPackage = '@holiday-jp/holiday_jp';
const kMagic = 'KELBRIN HOLIDAYS';
const kLayout = '1';

// ---------------------------------------------------------------------------
// The conversion: the package's table (date text -> holiday) to the file.

// The holidays' dates of the package's table as YYYYMMDD, sorted, with the
// first and last year. Throws when a key is no date or a year in between has
// no holiday (the table would be cut or damaged).
function holidayDates(table) {
    const dates = [];
    for (const key of Object.keys(table)) {
        const m = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/.exec(key);
        if (!m)
            throw new Error(`not a date: ${key}`);
        const [year, month, day] = [Number(m[1]), Number(m[2]), Number(m[3])];
        const d = new Date(Date.UTC(year, month - 1, day));
        if (d.getUTCFullYear() !== year || d.getUTCMonth() !== month - 1 || d.getUTCDate() !== day)
            throw new Error(`not a day of the calendar: ${key}`);
        dates.push(m[1] + m[2] + m[3]);
    }
    if (dates.length === 0)
        throw new Error('the package lists no holiday');
    dates.sort();
    for (let i = 1; i < dates.length; ++i)
        if (dates[i] === dates[i - 1])
            throw new Error(`listed twice: ${dates[i]}`);
    const first = Number(dates[0].slice(0, 4));
    const last = Number(dates[dates.length - 1].slice(0, 4));
    const years = new Set(dates.map(d => Number(d.slice(0, 4))));
    for (let y = first; y <= last; ++y)
        if (!years.has(y))
            throw new Error(`no holiday in ${y}`);
    return {dates, first, last};
}

function record(fields) {
    return fields.map(f => f + '\r\n').join('') + '\0';
}

// The bytes of Holiday.dat for the package's table.
function holidayFile(table, source) {
    const {dates, first, last} = holidayDates(table);
    const header = record([kMagic, kLayout, String(first), String(last), String(dates.length), source]);
    return {bytes: Buffer.from(header + dates.map(d => record([d])).join(''), 'latin1'), dates, first, last};
}

// ---------------------------------------------------------------------------

function check() {
    const cases = [
        {
            name: 'two years, unordered, with a substitute holiday',
            table: {'2025-01-01': {}, '2024-02-12': {}, '2024-01-01': {}},
            want: record([kMagic, kLayout, '2024', '2025', '3', 'pkg 1.0']) + record(['20240101']) +
                record(['20240212']) + record(['20250101']),
        },
        {name: 'a year without a holiday', table: {'2024-01-01': {}, '2026-01-01': {}}, error: 'no holiday in 2025'},
        {name: 'no date', table: {'2024-1-1': {}}, error: 'not a date: 2024-1-1'},
        {name: 'no day of the calendar', table: {'2023-02-29': {}}, error: 'not a day of the calendar: 2023-02-29'},
        {name: 'a leap day', table: {'2024-02-29': {}}, want: record([kMagic, kLayout, '2024', '2024', '1', 'pkg 1.0']) +
            record(['20240229'])},
        {name: 'empty', table: {}, error: 'the package lists no holiday'},
    ];
    let failed = 0;
    for (const c of cases) {
        let got, error;
        try {
            got = holidayFile(c.table, 'pkg 1.0').bytes.toString('latin1');
        } catch (e) {
            error = e.message;
        }
        const ok = c.error ? error === c.error : error === undefined && got === c.want;
        if (!ok) {
            ++failed;
            process.stdout.write(`FAILED ${c.name}: ${error !== undefined ? error : JSON.stringify(got)}\n`);
        }
    }
    process.stdout.write(`${cases.length - failed} passed, ${failed} failed\n`);
    return failed === 0 ? 0 : 1;
}

// Writes the file whole through a temporary file, as the program writes its files.
function writeWhole(outPath, bytes) {
    const tmp = outPath + '.tmp';
    fs.writeFileSync(tmp, bytes);
    fs.renameSync(tmp, outPath);
}

function convert(packageDir, outPath) {
    const pkg = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8'));
    if (pkg.name !== kPackage)
        throw new Error(`${packageDir} holds ${pkg.name}, not ${kPackage}`);
    const lib = require(path.resolve(packageDir, pkg.main ? pkg.main : 'lib/holiday_jp.js'));
    const source = `${kPackage} ${pkg.version}`;
    const made = holidayFile(lib.holidays, source);
    writeWhole(outPath, made.bytes);
    process.stdout.write(`${source}: ${made.dates.length} holidays, ${made.first} to ${made.last}, ` +
                         `${made.bytes.length} bytes\n`);
    return {version: pkg.version, ...made};
}

// The whole refresh: the package fetched into a scratch folder, the file, the
// licence notice and data/README.
function fetchAndConvert(version) {
    const dataDir = path.resolve(__dirname, '..', 'data');
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'holiday-jp-'));
    try {
        childProcess.execFileSync('npm', ['pack', `${kPackage}@${version}`, '--pack-destination', scratch, '--silent'],
                                  {cwd: scratch, stdio: ['ignore', 'ignore', 'inherit']});
        const tarballs = fs.readdirSync(scratch).filter(n => n.endsWith('.tgz'));
        if (tarballs.length !== 1)
            throw new Error(`npm pack left ${tarballs.length} packages in ${scratch}`);
        childProcess.execFileSync('tar', ['xzf', tarballs[0]], {cwd: scratch});
        const packageDir = path.join(scratch, 'package');
        const made = convert(packageDir, path.join(dataDir, 'Holiday.dat'));
        fs.copyFileSync(path.join(packageDir, 'LICENSE'), path.join(dataDir, 'holiday_jp-LICENSE'));
        const readme = path.join(dataDir, 'README');
        const text = fs.readFileSync(readme, 'utf8');
        const updated = text
            .replace(/(npm package @holiday-jp\/holiday_jp, version )[^ ,\n]+/, `$1${made.version}`)
            .replace(/(Holiday\.dat holds )[0-9]+( public holidays of the years )[0-9]+( to )[0-9]+/,
                     `$1${made.dates.length}$2${made.first}$3${made.last}`);
        if (updated === text && !text.includes(`version ${made.version}`))
            process.stderr.write('data/README: the version line was not found; update it by hand\n');
        writeWhole(readme, updated);
    } finally {
        fs.rmSync(scratch, {recursive: true, force: true});
    }
    return 0;
}

function main(argv) {
    if (argv.length === 1 && argv[0] === '--check')
        return check();
    if (argv.length === 2 && argv[0] === '--fetch' && /^[0-9][0-9A-Za-z.+-]*$/.test(argv[1]))
        return fetchAndConvert(argv[1]);
    if (argv.length === 3 && argv[0] === '--from') {
        convert(argv[1], argv[2]);
        return 0;
    }
    process.stderr.write('usage: node holiday-jp-to-holiday.js --fetch <version> | --from <unpacked package> ' +
                         '<Holiday.dat> | --check\n');
    return 2;
}

process.exitCode = main(process.argv.slice(2));
