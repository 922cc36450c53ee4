#!/usr/bin/env node
// Makes data/BankCode.dat, the first bank code table shipped with Kelbrin,
// from the npm package "zengin-code" (every bank and branch of Japan, names in
// full-width kana). Run by hand when the table should be refreshed; the build
// never runs it.
//
//   mkdir -p /tmp/zengin && cd /tmp/zengin && npm pack zengin-code && tar xzf zengin-code-*.tgz
//   node tools/zengin-to-bankcode.js /tmp/zengin/package data/BankCode.dat
//
// `node tools/zengin-to-bankcode.js --check` runs the script's own cases of
// the name conversion and the cut (no package needed).
//
// Then put the package's version into data/README and its LICENSE.txt into
// data/zengin-code-LICENSE. Never install the package into the repository.
//
// The file is written as the program writes its table: one record per row,
// bank name, bank code, branch name, branch code, each followed by CR LF, then
// one NUL byte; CP932 bytes. The names go through the same conversion as the
// program's entry fields (full-width and hiragana to half-width katakana,
// small kana to large ones, the long-vowel mark to "-", full-width letters,
// digits and symbols to ASCII), are cut to 15 bytes at a character boundary
// (a voiced kana and its mark stay together, as typing refuses a character
// that does not fit whole), and an entry whose names are then not all bank
// characters, or whose codes are not 4 and 3 digits, is left out and counted.
// Rows are sorted by bank code, then branch code.
'use strict';

const fs = require('fs');
const path = require('path');

const kNameLimit = 15; // bytes of a bank or branch name

// ---------------------------------------------------------------------------
// Bank characters from typed text (the same table as the entry fields use).

// Half-width forms of the katakana U+30A1 (ァ) to U+30FA (ヺ), in code order.
// Hiragana U+3041 to U+3096 share them, 0x60 below.
const kKatakanaFirst = 0x30a1;
const kKatakana = [
    'ｱ', 'ｱ', 'ｲ', 'ｲ', 'ｳ', 'ｳ', 'ｴ', 'ｴ', 'ｵ', 'ｵ',               // ァ-オ
    'ｶ', 'ｶﾞ', 'ｷ', 'ｷﾞ', 'ｸ', 'ｸﾞ', 'ｹ', 'ｹﾞ', 'ｺ', 'ｺﾞ',         // カ-ゴ
    'ｻ', 'ｻﾞ', 'ｼ', 'ｼﾞ', 'ｽ', 'ｽﾞ', 'ｾ', 'ｾﾞ', 'ｿ', 'ｿﾞ',         // サ-ゾ
    'ﾀ', 'ﾀﾞ', 'ﾁ', 'ﾁﾞ', 'ﾂ', 'ﾂ', 'ﾂﾞ', 'ﾃ', 'ﾃﾞ', 'ﾄ', 'ﾄﾞ',    // タ-ド
    'ﾅ', 'ﾆ', 'ﾇ', 'ﾈ', 'ﾉ',                                       // ナ-ノ
    'ﾊ', 'ﾊﾞ', 'ﾊﾟ', 'ﾋ', 'ﾋﾞ', 'ﾋﾟ', 'ﾌ', 'ﾌﾞ', 'ﾌﾟ',             // ハ-プ
    'ﾍ', 'ﾍﾞ', 'ﾍﾟ', 'ﾎ', 'ﾎﾞ', 'ﾎﾟ',                               // ヘ-ポ
    'ﾏ', 'ﾐ', 'ﾑ', 'ﾒ', 'ﾓ',                                       // マ-モ
    'ﾔ', 'ﾔ', 'ﾕ', 'ﾕ', 'ﾖ', 'ﾖ',                                   // ャ-ヨ
    'ﾗ', 'ﾘ', 'ﾙ', 'ﾚ', 'ﾛ',                                       // ラ-ロ
    'ﾜ', 'ﾜ', 'ｲ', 'ｴ', 'ｵ', 'ﾝ',                                   // ヮ-ン
    'ｳﾞ', 'ｶ', 'ｹ', 'ﾜﾞ', 'ｲﾞ', 'ｴﾞ', 'ｵﾞ',                         // ヴ-ヺ
];
if (kKatakana.length !== 90)
    throw new Error('katakana table has ' + kKatakana.length + ' entries');

// The half-width small kana ｧ to ｯ (U+FF67 to U+FF6F) as large ones.
const kHalfSmall = ['ｱ', 'ｲ', 'ｳ', 'ｴ', 'ｵ', 'ﾔ', 'ﾕ', 'ﾖ', 'ﾂ'];

// The bank form of one UTF-16 code unit; null when it stays as it is.
function bankForm(c) {
    if (c >= 0x61 && c <= 0x7a) // a-z
        return String.fromCharCode(c - 0x20);
    if (c >= 0x3041 && c <= 0x3096) // hiragana
        c += 0x60;
    if (c >= kKatakanaFirst && c < kKatakanaFirst + kKatakana.length)
        return kKatakana[c - kKatakanaFirst];
    if (c >= 0xff67 && c <= 0xff6f)
        return kHalfSmall[c - 0xff67];
    if (c >= 0xff10 && c <= 0xff19) // full-width digits
        return String.fromCharCode(c - 0xff10 + 0x30);
    if (c >= 0xff21 && c <= 0xff3a) // full-width upper-case letters
        return String.fromCharCode(c - 0xff21 + 0x41);
    if (c >= 0xff41 && c <= 0xff5a) // full-width lower-case letters
        return String.fromCharCode(c - 0xff41 + 0x41);
    switch (c) {
    case 0xff66: return 'ｵ';           // ｦ
    case 0x30fc:                        // ー
    case 0xff70: return '-';           // ｰ
    case 0x3000: return ' ';
    case 0xff04: case 0xff06: case 0xff08: case 0xff09: case 0xff0a:
    case 0xff0c: case 0xff0d: case 0xff0e: case 0xff0f: // ＄ ＆ （ ） ＊ ， － ． ／
        return String.fromCharCode(c - 0xff00 + 0x20);
    case 0x300c: return '｢';
    case 0x300d: return '｣';
    case 0x3099: case 0x309b: return 'ﾞ'; // voicing mark, combining or not
    case 0x309a: case 0x309c: return 'ﾟ';
    default: return null;
    }
}

function toBankCharacters(text) {
    let out = '';
    for (let i = 0; i < text.length; ++i) {
        const form = bankForm(text.charCodeAt(i));
        out += form === null ? text[i] : form;
    }
    return out;
}

// ---------------------------------------------------------------------------
// CP932 for the characters a bank name can hold: every bank character is one
// byte (ASCII, or half-width katakana U+FF61-U+FF9F as 0xA1-0xDF). Anything
// else gives null: such a name fails the bank-character check anyway.

function singleByte(ch) {
    const c = ch.charCodeAt(0);
    if (c < 0x80)
        return c;
    if (c >= 0xff61 && c <= 0xff9f)
        return c - 0xff61 + 0xa1;
    return null;
}

// The bytes the bank's files accept (space $ & ( ) * , - . / 0-9 A-Z ｢ ｣ ｱ-ﾟ).
function isBankByte(b) {
    return b === 0x20 || b === 0x24 || b === 0x26 || (b >= 0x28 && b <= 0x2a) || (b >= 0x2c && b <= 0x2f) ||
        (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x5a) || b === 0xa2 || b === 0xa3 ||
        (b >= 0xb1 && b <= 0xdf);
}

const kVoicedMark = 0xde, kSemiVoicedMark = 0xdf, kLongVowel = 0xb0;

const cutNames = new Set(); // the source names that were cut, for the summary

// A name as bank bytes, at most kNameLimit long; null when it cannot be one.
function bankName(text) {
    const bytes = [];
    for (const ch of toBankCharacters(text)) {
        const b = singleByte(ch);
        if (b === null)
            return null;
        bytes.push(b === kLongVowel ? 0x2d : b); // a half-width long-vowel mark left is "-" too
    }
    if (!bytes.every(isBankByte))
        return null;
    // Cut at a character boundary: a voicing mark belongs to the kana before it.
    let end = bytes.length;
    if (end > kNameLimit) {
        cutNames.add(text);
        end = kNameLimit;
        while (end > 0 && end < bytes.length && (bytes[end] === kVoicedMark || bytes[end] === kSemiVoicedMark))
            --end;
        // A cut name does not end in a space the source never ended in.
        while (end > 0 && bytes[end - 1] === 0x20)
            --end;
    }
    if (end === 0)
        return null;
    return Buffer.from(bytes.slice(0, end));
}

// ---------------------------------------------------------------------------

// The conversion and the cut on names the package may bring.
function check() {
    const cases = [
        ['ミズホ', 'ﾐｽﾞﾎ'],
        ['みずほ', 'ﾐｽﾞﾎ'],
        ['イ－ハト－ヴ', 'ｲ-ﾊﾄ-ｳﾞ'],
        ['ソニー', 'ｿﾆ-'],
        ['キャッシュ', 'ｷﾔﾂｼﾕ'],
        ['ｷｬｯｼｭ', 'ｷﾔﾂｼﾕ'],
        ['ドコモＳＭＴＢネツト', 'ﾄﾞｺﾓSMTBﾈﾂﾄ'],
        ['ｓｍｂｃ．', 'SMBC.'],
        ['ソシエテ　ジエネラル', 'ｿｼｴﾃ ｼﾞｴﾈﾗﾙ'],
        ['アイウエオカキクケコサシスセソ', 'ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ'],     // 15 bytes: whole
        ['アイウエオカキクケコサシスセソタ', 'ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿ'],   // cut to 15
        ['アイウエオカキクケコサシスセガ', 'ｱｲｳｴｵｶｷｸｹｺｻｼｽｾ'],     // ｶﾞ would not fit whole
        ['アイウエオカキクケコサシスパ', 'ｱｲｳｴｵｶｷｸｹｺｻｼｽﾊﾟ'],     // ﾊﾟ fits whole
        ['アイウエオカキクケコサシスセ　タ', 'ｱｲｳｴｵｶｷｸｹｺｻｼｽｾ'],   // no space left at the end
        ['三井住友', null],
        ['ア〜イ', null],
        ['ア・イ', null],
        ['', null],
    ];
    let failed = 0;
    for (const [source, want] of cases) {
        const got = bankName(source);
        const text = got === null ? null : [...got].map(b => b < 0x80 ? String.fromCharCode(b) :
                                                             String.fromCharCode(b - 0xa1 + 0xff61)).join('');
        if (text !== want) {
            ++failed;
            process.stdout.write(`FAILED ${source}: ${text} (expected ${want})\n`);
        }
    }
    process.stdout.write(`${cases.length - failed} passed, ${failed} failed\n`);
    return failed === 0 ? 0 : 1;
}

function main(argv) {
    if (argv.length === 1 && argv[0] === '--check')
        return check();
    if (argv.length !== 2) {
        process.stderr.write('usage: node zengin-to-bankcode.js <unpacked zengin-code package> <BankCode.dat>\n');
        return 2;
    }
    const [packageDir, outPath] = argv;
    const pkg = JSON.parse(fs.readFileSync(path.join(packageDir, 'package.json'), 'utf8'));
    const banks = require(path.resolve(packageDir, pkg.main ? pkg.main : 'lib/zengin-code.js'));

    const rows = [];
    const leftOut = [];
    let banksIn = 0;
    for (const [bankKey, bank] of Object.entries(banks)) {
        const bankCode = String(bank.code || bankKey);
        const bankBytes = bankName(String(bank.kana || ''));
        let kept = 0;
        for (const [branchKey, branch] of Object.entries(bank.branches || {})) {
            const branchCode = String(branch.code || branchKey);
            const branchBytes = bankName(String(branch.kana || ''));
            if (!/^[0-9]{4}$/.test(bankCode) || !/^[0-9]{3}$/.test(branchCode) || !bankBytes || !branchBytes) {
                leftOut.push(`${bankCode} ${bank.kana} / ${branchCode} ${branch.kana}`);
                continue;
            }
            rows.push({bankCode, branchCode, bank: bankBytes, branch: branchBytes});
            ++kept;
        }
        if (kept > 0)
            ++banksIn;
    }
    rows.sort((a, b) => (a.bankCode < b.bankCode ? -1 : a.bankCode > b.bankCode ? 1 :
                         a.branchCode < b.branchCode ? -1 : a.branchCode > b.branchCode ? 1 : 0));

    const crlf = Buffer.from('\r\n', 'latin1');
    const nul = Buffer.from([0]);
    const parts = [];
    for (const r of rows)
        parts.push(r.bank, crlf, Buffer.from(r.bankCode, 'latin1'), crlf, r.branch, crlf,
                   Buffer.from(r.branchCode, 'latin1'), crlf, nul);
    const bytes = Buffer.concat(parts);
    // Written whole through a temporary file, as the program writes its files.
    const tmp = outPath + '.tmp';
    fs.writeFileSync(tmp, bytes);
    fs.renameSync(tmp, outPath);

    process.stdout.write(`zengin-code ${pkg.version}: ${banksIn} banks, ${rows.length} rows, ${bytes.length} bytes\n`);
    process.stdout.write(`names cut to ${kNameLimit} bytes: ${cutNames.size}\n`);
    process.stdout.write(`left out (names not bank characters or codes not digits): ${leftOut.length}\n`);
    for (const l of leftOut)
        process.stdout.write(`  ${l}\n`);
    return 0;
}

process.exitCode = main(process.argv.slice(2));
