// The key sheet page: reads the inputs, hands them to the WebAssembly module (keysheet.js)
// and shows its result. Every conversion happens in the module; this file only presents.
'use strict';

const HANDSETS = [
  ['cellkeys_a', 'cellular: move key, position in eighth notes, 64-character values'],
  ['cellkeys_b', 'cellular: note-number labels, dotted notes take two slots'],
  ['cellkeys_c', 'cellular: the counter counts key presses (closing brackets)'],
  ['cellkeys_d', 'cellular: as cellkeys_c, move key placed by the previous digit key'],
  ['cellkeys_e', 'cellular: sixteenth steps, half-step and octave change keys'],
  ['phskeys_a', 'PHS: position labels, middle text, tempo setting from a tempo range'],
  ['phskeys_b', 'PHS: tempo header from a list of tempo steps, closing text'],
  ['phskeys_c', 'PHS: length-setting presses, dot sequences, repeat marker, tempo line'],
  ['phskeys_d', 'PHS: counts "[#" presses against the note limit'],
];
const ROWS_PER_PAGE = 40;  // rows of one printed page
// Length index (code mod 18) to the fraction of a whole note; 10 to 17 have no length.
const LENGTH_FRACTIONS = [1, 1 / 2, 3 / 4, 1 / 4, 3 / 8, 1 / 8, 3 / 16, 1 / 16, 3 / 32, 1 / 32];
const UTF8_MARK = [0xef, 0xbb, 0xbf];

const $ = (id) => document.getElementById(id);
const state = {
  phone: null, phoneName: '',
  melody: null, melodyName: '',
  transpose: 0,
  result: null,
  player: null,
};

// --- The module -------------------------------------------------------------------------

const modulePromise = createKeysheet();

function copyIn(module, bytes) {
  const at = module._malloc(Math.max(bytes.length, 1));
  module.HEAPU8.set(bytes, at);
  return at;
}

// convert(requestJson, phoneBytes, melodyBytes) -> result object (contract: web/README.md).
async function convert(request, phone, melody) {
  const module = await modulePromise;
  const text = JSON.stringify(request);
  const size = module.lengthBytesUTF8(text) + 1;
  const requestAt = module._malloc(size);
  module.stringToUTF8(text, requestAt, size);
  const phoneAt = copyIn(module, phone);
  const melodyAt = copyIn(module, melody);
  try {
    const resultAt = module._convert(requestAt, phoneAt, phone.length, melodyAt, melody.length);
    try {
      return JSON.parse(module.UTF8ToString(resultAt));
    } finally {
      module._free(resultAt);
    }
  } finally {
    module._free(requestAt);
    module._free(phoneAt);
    module._free(melodyAt);
  }
}

// --- Inputs -----------------------------------------------------------------------------

function fillHandsets() {
  const select = $('converter');
  for (const [name, about] of HANDSETS)
    select.add(new Option(name, name));
  const remembered = localStorage.getItem('keysheet.converter');
  if (remembered && HANDSETS.some(([name]) => name === remembered))
    select.value = remembered;
  describeHandset();
}

function describeHandset() {
  const entry = HANDSETS.find(([name]) => name === $('converter').value);
  $('converter-about').textContent = entry[1];
}

async function readFile(input) {
  const file = input.files[0];
  return file ? { bytes: new Uint8Array(await file.arrayBuffer()), name: file.name } : null;
}

// Pasted text reaches the module as UTF-8 behind a byte-order mark, so that it can tell it
// from the Shift_JIS bytes of a file.
function pastedBytes(text) {
  const utf8 = new TextEncoder().encode(text);
  const bytes = new Uint8Array(UTF8_MARK.length + utf8.length);
  bytes.set(UTF8_MARK);
  bytes.set(utf8, UTF8_MARK.length);
  return bytes;
}

function request() {
  return {
    converter: $('converter').value,
    format: $('format').value,
    transpose: state.transpose,
    approximate: false,
    tempo: null,
    track: null,
    phoneName: state.phoneName || 'phone.ini',
    melodyName: state.melodyName || 'melody',
  };
}

let pending = null;
function convertSoon(delay = 0) {
  clearTimeout(pending);
  pending = setTimeout(run, delay);
}

async function run() {
  if (!state.phone || !state.melody) {
    showStatus([state.phone ? 'Now load or paste a melody.' : 'Load the phone definition file.']);
    return;
  }
  stopPlaying();
  document.body.dataset.state = 'busy';
  const started = performance.now();
  const result = await convert(request(), state.phone, state.melody);
  const took = performance.now() - started;
  state.result = result;
  show(result, took);
  document.body.dataset.state = 'done';
  document.body.dataset.runs = Number(document.body.dataset.runs || 0) + 1;
  document.body.dataset.convertMs = took.toFixed(1);
  if (!performance.getEntriesByName('first-sheet').length)
    performance.mark('first-sheet');
}

function inputChanged() {
  state.transpose = 0;
  convertSoon();
}

function wireInputs() {
  $('converter').addEventListener('change', () => {
    localStorage.setItem('keysheet.converter', $('converter').value);
    describeHandset();
    inputChanged();
  });
  $('phone').addEventListener('change', async () => {
    const file = await readFile($('phone'));
    state.phone = file && file.bytes;
    state.phoneName = file ? file.name : '';
    inputChanged();
  });
  $('melody-file').addEventListener('change', async () => {
    const file = await readFile($('melody-file'));
    if (!file)
      return;
    $('melody-text').value = '';  // the latest melody wins
    state.melody = file.bytes;
    state.melodyName = file.name;
    inputChanged();
  });
  $('melody-text').addEventListener('input', () => {
    $('melody-file').value = '';
    const text = $('melody-text').value;
    state.melody = text.trim() ? pastedBytes(text) : null;
    state.melodyName = 'melody';
    state.transpose = 0;
    convertSoon(300);
  });
  $('format').addEventListener('change', inputChanged);
  $('inputs').addEventListener('submit', (event) => {
    event.preventDefault();
    convertSoon();
  });
  $('transpose').addEventListener('click', async () => {
    state.transpose += Number($('transpose').dataset.semitones);
    await run();
    $('result-title').focus();  // the button is gone with the refusal
  });
  $('play').addEventListener('click', () => (state.player ? stopPlaying() : play()));
  $('download-job').addEventListener('click', () =>
    download(state.result.job.exchangeFile, baseName(state.melodyName) + '.txt'));
  $('download-answer').addEventListener('click', () =>
    download(state.result.answer.answerFile, baseName(state.melodyName) + '-answer.txt'));
  $('print').addEventListener('click', () => window.print());
}

// --- Showing the result -----------------------------------------------------------------

function element(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes))
    if (value !== null && value !== undefined)
      node.setAttribute(key, value);
  node.append(...children.filter((child) => child !== null));
  return node;
}

function showStatus(lines, problems = []) {
  const status = $('status');
  status.replaceChildren(...lines.map((line) => element('p', {}, line)));
  if (problems.length)
    status.append(element('ul', { class: 'problems' },
                          ...problems.map((problem) => element('li', {}, problem))));
  $('result').hidden = false;
}

function semitonesText(semitones) {
  const size = Math.abs(semitones);
  return `${size} semitone${size === 1 ? '' : 's'} ${semitones > 0 ? 'up' : 'down'}`;
}

function show(result, took) {
  const errors = (result.errors || []).map((error) =>
    error.line ? `Line ${error.line}, column ${error.column}: ${error.message}` : error.message);
  const ready = !errors.length && result.answer;
  for (const id of ['play', 'download-job', 'download-answer', 'print'])
    $(id).disabled = !ready;
  $('refusal').hidden = true;
  $('sheet').replaceChildren();
  if (!ready) {
    showStatus(['The melody file cannot be read.'], errors);
    return;
  }
  const { job, answer, report } = result;
  const lines = [`${result.converter}: ${job.notes.length} notes, tempo ${job.tempo ?? '?'}. ` +
                 `Converted in ${took.toFixed(0)} ms.`];
  if (state.transpose)
    lines.push(`Transposed ${semitonesText(state.transpose)}.`);
  const named = report && report.phoneFile ? report.phoneFile.split(/[\\/]/).pop() : '';
  if (named && named !== state.phoneName)
    lines.push(`The exchange file names "${report.phoneFile}"; ` +
               `the phone file "${state.phoneName}" stands in for it.`);
  showStatus(lines, result.warnings || []);
  $('play').disabled = !playable(job);
  if (answer.ok)
    showSheet(result);
  else
    showRefusal(result);
}

function noteLabel(note) {
  return note ? [note.name ?? `code ${note.code}`, note.length ?? '-'] : ['', ''];
}

function pageHeader(result, first, last) {
  const { converter, job } = result;
  return element('p', { class: 'page-header' },
                 `${converter} · ${state.melodyName} · tempo ${job.tempo ?? '?'} · ` +
                 `rows ${first}–${last}`);
}

// Rows in pages of ROWS_PER_PAGE, each page a table of its own so that it prints on one sheet.
function showPages(result, caption, headings, rows) {
  const pages = [];
  for (let start = 0; start < rows.length || start === 0; start += ROWS_PER_PAGE) {
    const chunk = rows.slice(start, start + ROWS_PER_PAGE);
    const table = element('table', {},
                          element('caption', { class: start ? 'print-only' : null }, caption),
                          element('thead', {}, element('tr', {},
                                  ...headings.map((heading) => element('th', { scope: 'col' }, heading)))),
                          element('tbody', {}, ...chunk));
    pages.push(element('section', { class: 'page' },
                       pageHeader(result, start + 1, start + chunk.length), table));
    if (!rows.length)
      break;
  }
  $('sheet').replaceChildren(...pages);
}

// Beside its keys, a row shows the note it types, where the result names one.
function showSheet(result) {
  const notes = result.job.notes;
  const named = result.answer.lines.some((line) => line.note);
  const rows = result.answer.lines.map((line) => {
    const cells = [element('td', { class: 'keys' }, line.text)];
    if (named) {
      const [name, length] = noteLabel(line.note ? notes[line.note - 1] : null);
      cells.push(element('td', { class: 'note' }, name), element('td', { class: 'length' }, length));
    }
    return element('tr', { 'data-note': line.note }, ...cells);
  });
  showPages(result, 'Key sheet: type each row into the composer',
            named ? ['Keys', 'Note', 'Length'] : ['Keys'], rows);
}

function refusalRows(result) {
  const { job, report } = result;
  const problems = new Map();
  for (const refusal of report.refusals || [])
    problems.set(refusal.note, `refused: ${refusal.reason}` +
                               (refusal.key ? ` (key ${refusal.key})` : ''));
  for (const note of report.unchecked || [])
    problems.set(note, 'not checked');
  if (report.limit && !problems.has(report.limit.note))
    problems.set(report.limit.note, `past the note limit of ${report.limit.count}`);
  if (result.answer.failedNote && !problems.has(result.answer.failedNote))
    problems.set(result.answer.failedNote, firstLine(result.answer.message));
  return job.notes.map((note) => {
    const problem = problems.get(note.note);
    const [name, length] = noteLabel(note);
    return element('tr', { 'data-note': note.note, class: problem ? 'refused' : null },
                   element('td', {}, String(note.note)),
                   element('td', { class: 'note' }, name),
                   element('td', { class: 'length' }, length),
                   element('td', { class: 'problem' }, problem ? `✗ ${problem}` : ''));
  });
}

function firstLine(text) {
  return (text || '').split(/\r?\n/)[0];
}

function limitText(limit) {
  if (!limit)
    return '';
  let text = `Note limit: note ${limit.note} goes past the handset's limit of ${limit.count} ` +
             'notes (notemax)';
  if (limit.needed !== null)
    text += `; this melody needs notemax ${limit.needed} (${limit.over} more)`;
  return text + '.';
}

function showRefusal(result) {
  const { answer, report } = result;
  $('refusal').hidden = false;
  $('refusal-message').textContent = answer.message;
  $('refusal-limit').textContent = limitText(report && report.limit);
  const transpose = report ? report.transpose : null;
  const button = $('transpose');
  button.hidden = !transpose;
  if (transpose) {
    $('refusal-transpose').textContent =
      `Transposing the melody ${semitonesText(transpose)} leaves no note refused.`;
    button.textContent = `Transpose ${semitonesText(transpose)}`;
    button.dataset.semitones = transpose;
  } else {
    $('refusal-transpose').textContent = report && report.refusals && report.refusals.length &&
      transpose === null ? 'No transposition leaves every note playable.' : '';
  }
  showPages(result, 'Notes of the melody and what the handset refuses',
            ['#', 'Note', 'Length', 'Problem'], refusalRows(result));
}

// --- Downloads --------------------------------------------------------------------------

function baseName(name) {
  return (name || 'melody').replace(/\.[^.]*$/, '');
}

function download(base64, name) {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = element('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

// --- Playing ----------------------------------------------------------------------------

// The melody as the handset plays it: a square wave, one note per code at the job's tempo.
function schedule(job) {
  const wholeNote = 4 * 60 / job.tempo;
  const events = [];
  let at = 0;
  for (const note of job.notes) {
    const pitch = Math.trunc(note.code / 18);
    const fraction = LENGTH_FRACTIONS[note.code % 18];
    if (note.code < 0 || pitch > 38 || fraction === undefined)
      continue;
    const duration = fraction * wholeNote;
    const frequency = pitch === 0 ? 0 : 440 * 2 ** ((86 - pitch - 69) / 12);
    events.push({ note: note.note, at, duration, frequency });
    at += duration;
  }
  return events;
}

function playable(job) {
  return job.tempo > 0 && schedule(job).length > 0;
}

function play() {
  const events = schedule(state.result.job);
  const context = new AudioContext();
  const oscillator = context.createOscillator();
  const gain = context.createGain();
  oscillator.type = 'square';
  gain.gain.value = 0;
  oscillator.connect(gain).connect(context.destination);
  const start = context.currentTime + 0.1;
  for (const event of events) {
    const on = start + event.at;
    if (event.frequency) {
      oscillator.frequency.setValueAtTime(event.frequency, on);
      gain.gain.setValueAtTime(0.15, on);
    }
    // A short gap keeps repeated notes apart.
    gain.gain.setValueAtTime(0, on + Math.max(event.duration * 0.9, event.duration - 0.03));
  }
  const end = start + events[events.length - 1].at + events[events.length - 1].duration;
  oscillator.start(start);
  oscillator.stop(end);
  state.player = { context, events, start, frame: 0, current: null };
  oscillator.onended = stopPlaying;
  $('play').textContent = 'Stop';
  $('play').setAttribute('aria-pressed', 'true');
  follow();
}

// Highlights the rows of the note that sounds.
function follow() {
  const player = state.player;
  if (!player)
    return;
  const now = player.context.currentTime - player.start;
  const event = player.events.find((e) => now >= e.at && now < e.at + e.duration);
  const note = event ? event.note : null;
  if (note !== player.current) {
    player.current = note;
    markPlaying(note);
  }
  player.frame = requestAnimationFrame(follow);
}

function markPlaying(note) {
  for (const row of document.querySelectorAll('#sheet tr.playing'))
    row.classList.remove('playing');
  const rows = note === null ? [] : document.querySelectorAll(`#sheet tr[data-note="${note}"]`);
  rows.forEach((row) => row.classList.add('playing'));
  if (rows.length)
    rows[0].scrollIntoView({ block: 'nearest' });
}

function stopPlaying() {
  const player = state.player;
  if (!player)
    return;
  state.player = null;
  cancelAnimationFrame(player.frame);
  player.context.close();
  markPlaying(null);
  $('play').textContent = 'Play';
  $('play').setAttribute('aria-pressed', 'false');
}

// --- Start ------------------------------------------------------------------------------

fillHandsets();
wireInputs();
modulePromise.then(() => {
  performance.mark('module-ready');
  document.body.dataset.module = 'ready';
});
if ('serviceWorker' in navigator && location.protocol.startsWith('http'))
  navigator.serviceWorker.register('sw.js').catch(() => {});  // offline use is a bonus
