// Browser tests of the key sheet page: the page in Debian's Chromium against the real
// converter programs on the same files. Run by tools/web-test.sh, which builds both first.
//   KEYSHEET_SITE  the built page (default build-web/site)
//   KEYSHEET_BIN   the converter programs (default build/bin)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.KEYSHEET_SITE || path.join(root, 'build-web/site');
const bin = process.env.KEYSHEET_BIN || path.join(root, 'build/bin');
const examples = path.join(root, 'examples');
const converters = fs.readdirSync(examples).sort();

// --- Files and programs -----------------------------------------------------------------

const shiftJis = (text) => execFileSync('iconv', ['-f', 'UTF-8', '-t', 'CP932'], { input: text });
const fromShiftJis = (bytes) =>
  execFileSync('iconv', ['-f', 'CP932', '-t', 'UTF-8'], { input: bytes }).toString();

// A fresh folder holding the phone file and the job, "@DIR@" in the job standing for it.
function workFolder(phone, job) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'keysheet-'));
  fs.writeFileSync(path.join(dir, 'phone.ini'), phone);
  fs.writeFileSync(path.join(dir, 'job.txt'), Buffer.from(job.toString('latin1').replaceAll('@DIR@', dir), 'latin1'));
  return dir;
}

// The answer the program writes over a copy of the job.
function programAnswer(converter, dir, jobName = 'job.txt') {
  const copy = path.join(dir, 'program-' + jobName);
  fs.copyFileSync(path.join(dir, jobName), copy);
  execFileSync(path.join(bin, converter), [copy]);
  return fs.readFileSync(copy);
}

// The lines of a success record's result text, decoded.
function recordLines(answer) {
  const text = fromShiftJis(answer);
  const head = '"True\r\n"\r\n"';
  assert.ok(text.startsWith(head) && text.endsWith('"\r\n'), `not a success record: ${text}`);
  const lines = text.slice(head.length, -3).split('\r\n');
  assert.equal(lines.pop(), '');
  return lines;
}

// What melodykeys prints for the same files: the sheet's lines, and with --json the job and
// the note of every line.
function melodykeys(converter, phonePath, melodyPath, ...options) {
  const run = (more) => execFileSync(path.join(bin, 'melodykeys'),
                                     [converter, phonePath, melodyPath, ...options, ...more]).toString();
  return { lines: run([]).split('\n').slice(0, -1), result: JSON.parse(run(['--json'])) };
}

const codes = (names) => names.map(([pitch, length]) => pitch * 18 + length);
const jobText = (codeList, phone = '@DIR@/phone.ini', tempo = 120) =>
  [`"${phone}"`, codeList.length, tempo, 0, ...codeList].join('\r\n') + '\r\n';

// --- The page ---------------------------------------------------------------------------

let server;
let siteUrl;
let browser;

function serveSite() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  return http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/\/$/, '/index.html');
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
}

before(async () => {
  server = serveSite();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  siteUrl = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=no-user-gesture-required'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(context, url = siteUrl) {
  const page = await (context || browser).newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.problems = problems;
  await page.goto(url);
  await page.waitForSelector('body[data-module="ready"]');
  return page;
}

async function waitForRun(page, runsBefore) {
  await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n, runsBefore);
}

const runs = (page) => page.evaluate(() => Number(document.body.dataset.runs || 0));

// Chooses the handset and loads the files; returns when the page has converted them.
async function convertFiles(page, converter, phonePath, melodyPath) {
  await page.selectOption('#converter', converter);
  await page.setInputFiles('#phone', phonePath);
  const before = await runs(page);
  await page.setInputFiles('#melody-file', melodyPath);
  await waitForRun(page, before);
}

const sheetKeys = (page) => page.locator('#sheet td.keys').allTextContents();

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return fs.readFileSync(await download.path());
}

// --- Tests ------------------------------------------------------------------------------

describe('every example gives the program\'s answer', () => {
  for (const converter of converters) {
    test(converter, async () => {
      const folder = path.join(examples, converter);
      const dir = workFolder(fs.readFileSync(path.join(folder, 'phone.ini')),
                             fs.readFileSync(path.join(folder, 'job.txt')));
      const answer = programAnswer(converter, dir);
      const page = await openPage();
      await convertFiles(page, converter, path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));
      assert.deepEqual(await sheetKeys(page), recordLines(answer));
      assert.deepEqual(await downloaded(page, '#download-answer'), answer);
      assert.deepEqual(await downloaded(page, '#download-job'), fs.readFileSync(path.join(dir, 'job.txt')));
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

// Failure records: the answer bytes of melodies the programs refuse, for every handset.
describe('every failure record is the program\'s', () => {
  const variants = {
    'note code past the table': (job) => job.replace(/\r\n(\d+)\r\n$/, '\r\n702\r\n'),
    'negative note code': (job) => job.replace(/\r\n0\r\n(\d+)/, '\r\n0\r\n-1'),
    'note count not a number': (job) => job.replace(/^("[^"]*"\r\n)\d+/, '$1eight'),
    'job cut short': (job) => job.split('\r\n').slice(0, 5).join('\r\n'),
  };
  for (const converter of converters) {
    test(converter, async () => {
      const folder = path.join(examples, converter);
      const phone = fs.readFileSync(path.join(folder, 'phone.ini'));
      const original = fs.readFileSync(path.join(folder, 'job.txt'), 'latin1');
      const page = await openPage();
      await page.selectOption('#converter', converter);
      for (const [name, edit] of Object.entries(variants)) {
        const dir = workFolder(phone, Buffer.from(edit(original), 'latin1'));
        const answer = programAnswer(converter, dir);
        const before = await runs(page);
        await page.setInputFiles('#phone', path.join(dir, 'phone.ini'));
        await page.setInputFiles('#melody-file', path.join(dir, 'job.txt'));
        await waitForRun(page, before);
        assert.deepEqual(await downloaded(page, '#download-answer'), answer, name);
        assert.ok(fromShiftJis(answer).startsWith('#FALSE#'), name);
        assert.equal(await page.locator('#refusal-message').textContent(),
                     fromShiftJis(answer).slice(10, -3), name);
      }
      await page.close();
    });
  }
});

// cellkeys_a with keys for c4, d4 and e4 quarters only, and a melody a whole tone higher.
const NOTE = { rest: 0, c4: 26, d4: 24, e4: 22, f4s: 20 };
const QUARTER = 3;
const narrowPhone = shiftJis('[音符]\r\nmove_btn=[*]\r\nkyufu4=[0]\r\nc44=[1]\r\nd44=[2]\r\ne44=[3]\r\n' +
                             '[音符最大数]\r\nnotemax=16\r\n');
const tooHigh = codes(['d4', 'e4', 'f4s', 'd4', 'e4', 'd4'].map((name) => [NOTE[name], QUARTER]));

test('a refused melody shows its refused notes, and the transposition fixes it', async () => {
  const dir = workFolder(narrowPhone, Buffer.from(jobText(tooHigh)));
  const refused = programAnswer('cellkeys_a', dir);
  const page = await openPage();
  await convertFiles(page, 'cellkeys_a', path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));

  assert.equal(await page.locator('#refusal-message').textContent(), fromShiftJis(refused).slice(10, -3));
  const rows = page.locator('#sheet tr.refused');
  assert.equal(await rows.count(), 1);
  assert.equal(await rows.first().getAttribute('data-note'), '3');
  assert.match(await rows.first().textContent(), /f4s.*音符範囲を超えています/);
  assert.deepEqual(await downloaded(page, '#download-answer'), refused);

  const button = page.locator('#transpose');
  assert.equal(await button.textContent(), 'Transpose 2 semitones down');
  const before = await runs(page);
  await button.focus();
  await page.keyboard.press('Enter');
  await waitForRun(page, before);

  assert.ok(await page.locator('#refusal').isHidden());
  assert.equal(await page.evaluate(() => document.activeElement.id), 'result-title');
  const moved = await downloaded(page, '#download-job');
  const auto = await page.evaluate(() =>
    convert({ ...request(), transpose: 'auto' }, state.phone, state.melody));
  assert.equal(Buffer.from(auto.job.exchangeFile, 'base64').toString(), moved.toString());
  fs.writeFileSync(path.join(dir, 'moved.txt'), moved);
  assert.match(moved.toString(), /^"[^"]+"\r\n6\r\n120\r\n0\r\n471\r\n435\r\n399\r\n471\r\n435\r\n471\r\n$/);
  const answer = programAnswer('cellkeys_a', dir, 'moved.txt');
  assert.deepEqual(await sheetKeys(page), recordLines(answer));
  assert.deepEqual(await downloaded(page, '#download-answer'), answer);
  await page.close();
});

// Each melody format through a handset whose answer has lines besides the notes' (or not).
describe('every melody format gives what melodykeys prints', () => {
  const melodies = [
    ['rtttl', 'ode.rtttl', 'phskeys_b'],  // a tempo header before the note lines
    ['mml', 'ode.mml', 'phskeys_a'],      // middle text and the tempo setting after them
    ['midi', 'ode.mid', 'cellkeys_e'],
  ];
  for (const [format, name, converter] of melodies) {
    test(format, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'keysheet-'));
      const phone = path.join(dir, 'phone.ini');
      const melody = path.join(dir, name);
      fs.copyFileSync(path.join(examples, converter, 'phone.ini'), phone);
      fs.copyFileSync(path.join(root, 'melody/tests', name), melody);
      const expected = melodykeys(converter, phone, melody);
      const page = await openPage();
      await convertFiles(page, converter, phone, melody);
      assert.deepEqual(await sheetKeys(page), expected.lines);
      const { job, answer } = expected.result;
      const notes = answer.lines.map((line) => (line.note ? job.notes[line.note - 1] : null));
      assert.ok(notes.some((note) => note === null) === (converter !== 'cellkeys_e'));
      assert.deepEqual(await page.locator('#sheet td.note').allTextContents(),
                       notes.map((note) => (note ? note.name : '')));
      assert.deepEqual(await page.locator('#sheet td.length').allTextContents(),
                       notes.map((note) => (note ? note.length : '')));
      assert.deepEqual(page.problems, []);
      await page.close();
    });
  }
});

test('a melody file\'s errors show with their places', async () => {
  const dir = workFolder(narrowPhone, Buffer.from(''));
  fs.writeFileSync(path.join(dir, 'song.mml'), 't120 c d5\ne8 f x\n');
  const page = await openPage();
  await convertFiles(page, 'cellkeys_a', path.join(dir, 'phone.ini'), path.join(dir, 'song.mml'));
  assert.deepEqual(await page.locator('#status li').allTextContents(), [
    'Line 1, column 9: expected a length after "d": 1, 2, 4, 8, 16, 32 or 64 (triplets 3, 6, 12, 24, 48), found "5"',
    'Line 2, column 6: unexpected "x"',
  ]);
  assert.ok(await page.locator('#play').isDisabled());
  await page.close();
});

test('a pasted exchange file is read as the program reads its Shift_JIS bytes', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'keysheet-'));
  // The program names the file to Linux in UTF-8, whatever the job's Shift_JIS text.
  const phoneName = path.join(dir, '電話.ini');
  fs.writeFileSync(phoneName, fs.readFileSync(path.join(examples, 'phskeys_b/phone.ini')));
  const pasted = jobText(codes([[NOTE.c4, QUARTER], [NOTE.e4, 5], [NOTE.rest, 7]]), `${dir}/電話.ini`);
  fs.writeFileSync(path.join(dir, 'job.txt'), shiftJis(pasted));
  const answer = programAnswer('phskeys_b', dir);

  const page = await openPage();
  await page.selectOption('#converter', 'phskeys_b');
  await page.setInputFiles('#phone', { name: '電話.ini', mimeType: 'text/plain', buffer: fs.readFileSync(phoneName) });
  const before = await runs(page);
  await page.fill('#melody-text', pasted);
  await waitForRun(page, before);
  assert.deepEqual(await sheetKeys(page), recordLines(answer));
  assert.deepEqual(await downloaded(page, '#download-answer'), answer);
  // A text box keeps line breaks as LF, which the programs read as they read CR LF.
  assert.deepEqual(await downloaded(page, '#download-job'), shiftJis(pasted.replaceAll('\r\n', '\n')));
  await page.close();
});

test('play follows the handset\'s pitches and lengths at the job\'s tempo', async () => {
  const dir = workFolder(narrowPhone, Buffer.from(jobText(
    codes([[NOTE.d4, QUARTER], [NOTE.rest, 5], [NOTE.f4s, 2], [1, 9], [NOTE.e4, 12]]), '@DIR@/phone.ini', 150)));
  const page = await openPage();
  await convertFiles(page, 'cellkeys_a', path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));
  const events = await page.evaluate(() => schedule(state.result.job));
  const round = (x) => Math.round(x * 1000) / 1000;
  // A whole note lasts 4 beats of 0.4 s; pitch index p sounds as MIDI note 86 - p; a length
  // index without a length (12) is not played.
  assert.deepEqual(events.map((e) => [e.note, round(e.at), round(e.duration), round(e.frequency)]), [
    [1, 0, 0.4, 293.665],
    [2, 0.4, 0.2, 0],
    [3, 0.6, 1.2, 369.994],
    [4, 1.8, 0.05, 1108.731],
  ]);
  await page.click('#play');
  await page.waitForSelector('#sheet tr.playing[data-note="1"]');
  await page.waitForSelector('#sheet tr.playing[data-note="3"]');
  assert.equal(await page.locator('#play').getAttribute('aria-pressed'), 'true');
  await page.click('#play');
  assert.equal(await page.locator('#sheet tr.playing').count(), 0);
  assert.equal(await page.locator('#play').textContent(), 'Play');
  await page.close();
});

test('every control has a label and Tab reaches them in reading order', async () => {
  const page = await openPage();
  const unlabelled = await page.evaluate(() =>
    [...document.querySelectorAll('input, select, textarea')].filter((c) => !c.labels.length).map((c) => c.id));
  assert.deepEqual(unlabelled, []);
  const order = [];
  for (let i = 0; i < 6; ++i) {
    await page.keyboard.press('Tab');
    order.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.deepEqual(order, ['converter', 'phone', 'melody-file', 'melody-text', 'format', 'make']);
  await page.close();
});

test('a printed sheet takes one page per 40 rows and no controls', async () => {
  const notes = Array.from({ length: 100 }, (_, i) => [NOTE.c4 - (i % 12), QUARTER]);
  const folder = path.join(examples, 'phskeys_c');
  const dir = workFolder(fs.readFileSync(path.join(folder, 'phone.ini')), Buffer.from(jobText(codes(notes))));
  const page = await openPage();
  await convertFiles(page, 'phskeys_c', path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));
  assert.equal((await sheetKeys(page)).length, 101);  // and the tempo line
  await page.emulateMedia({ media: 'print' });
  assert.ok(await page.locator('#inputs').isHidden());
  assert.ok(await page.locator('.toolbar').isHidden());
  const pdf = (await page.pdf({ format: 'A4' })).toString('latin1');
  assert.equal(pdf.match(/\/Type\s*\/Page\b/g).length, 3);
  await page.close();
});

test('the page works from the local folder, and offline once loaded', async (t) => {
  const dir = workFolder(fs.readFileSync(path.join(examples, 'cellkeys_c/phone.ini')),
                         fs.readFileSync(path.join(examples, 'cellkeys_c/job.txt')));
  const expected = recordLines(programAnswer('cellkeys_c', dir));

  const local = await openPage(null, pathToFileURL(path.join(site, 'index.html')).href);
  await convertFiles(local, 'cellkeys_c', path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));
  assert.deepEqual(await sheetKeys(local), expected);
  await local.close();

  const context = await browser.newContext();
  const first = await openPage(context);
  await first.evaluate(() => navigator.serviceWorker.ready);
  await first.reload();  // now under the worker, which keeps what it serves
  await first.waitForSelector('body[data-module="ready"]');
  await context.setOffline(true);
  const offline = await openPage(context);
  await convertFiles(offline, 'cellkeys_c', path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));
  assert.deepEqual(await sheetKeys(offline), expected);
  await context.close();
});

// Measurements for the record, printed as diagnostics.
test('measurements: module size, load to first sheet, 1 000 notes', async (t) => {
  const module = fs.readFileSync(path.join(site, 'keysheet.js'));
  const gzipped = execFileSync('gzip', ['-9c'], { input: module }).length;
  t.diagnostic(`keysheet.js: ${module.length} bytes, ${gzipped} gzipped`);

  const folder = path.join(examples, 'cellkeys_a');
  const dir = workFolder(fs.readFileSync(path.join(folder, 'phone.ini')), fs.readFileSync(path.join(folder, 'job.txt')));
  const page = await browser.newPage();
  await page.goto(siteUrl);
  await convertFiles(page, 'cellkeys_a', path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));
  const marks = await page.evaluate(() => Object.fromEntries(
    ['module-ready', 'first-sheet'].map((name) => [name, performance.getEntriesByName(name)[0].startTime])));
  t.diagnostic(`module ready ${marks['module-ready'].toFixed(0)} ms, first sheet ${marks['first-sheet'].toFixed(0)} ms after navigation`);

  const notes = Array.from({ length: 1000 }, (_, i) => [NOTE.c4 - (i % 24), 3 + (i % 5)]);
  const big = workFolder(fs.readFileSync(path.join(examples, 'phskeys_c/phone.ini')), Buffer.from(jobText(codes(notes))));
  const expected = recordLines(programAnswer('phskeys_c', big));
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const fresh = await openPage();
    await convertFiles(fresh, 'phskeys_c', path.join(big, 'phone.ini'), path.join(big, 'job.txt'));
    times.push(Number(await fresh.evaluate(() => document.body.dataset.convertMs)));
    if (i === 0)
      assert.deepEqual(await sheetKeys(fresh), expected);
    await fresh.close();
  }
  t.diagnostic(`1 000 notes (phskeys_c): ${times.join(', ')} ms per conversion with its report`);
  await page.close();
});

// KEYSHEET_SCREENSHOT=web/screenshot.png tools/web-test.sh renews the README's picture.
test('screenshot', { skip: !process.env.KEYSHEET_SCREENSHOT }, async () => {
  const folder = path.join(examples, 'phskeys_b');
  const dir = workFolder(fs.readFileSync(path.join(folder, 'phone.ini')), fs.readFileSync(path.join(folder, 'job.txt')));
  const page = await browser.newPage({ viewport: { width: 960, height: 800 } });
  await page.goto(siteUrl);
  await convertFiles(page, 'phskeys_b', path.join(dir, 'phone.ini'), path.join(dir, 'job.txt'));
  await page.screenshot({ path: path.resolve(root, process.env.KEYSHEET_SCREENSHOT), fullPage: true });
  await page.close();
});
