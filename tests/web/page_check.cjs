// Drives the web page in Debian's headless Chromium (playwright-core, the
// system browser) and checks or measures it:
//
//   node page_check.cjs test     frames mode, a click-started run, the
//                                sound, the muted path, bad data, console
//   node page_check.cjs measure  the figures: sizes, start time, time per
//                                frame, pictures against sound, dropouts
//
// Set by the caller (tests/scripts/e2e_web.sh, bench/web_page.sh):
//   PLAYWRIGHT   folder holding node_modules/playwright-core
//   DIST         the page's folder (make web's dist/web)
//   WORK         a scratch folder: native records in, screenshots out
//   SHOTS        where to leave the screenshots (optional)
// The native side's files in WORK: golden.script golden.bin, walk.script
// walk0.bin walk1.bin (walk from tick 4294960000), pictures.script and
// pictures.sha256 (the golden pictures), reference.f32 (10 s of
// the module rendered natively at 44100 Hz).
'use strict';
const fs = require('fs');
const path = require('path');
const http = require('http');
const crypto = require('crypto');
const { chromium } = require(path.resolve(process.env.PLAYWRIGHT, 'node_modules', 'playwright-core'));

const dist = path.resolve(process.env.DIST);
const work = path.resolve(process.env.WORK);
const mode = process.argv[2] || 'test';
let failures = 0;

function ok(what) { console.log(`ok: ${what}`); }
function fail(what) { console.log(`FAIL: ${what}`); failures += 1; }
function check(condition, what, detail) { if (condition) ok(what); else fail(`${what}${detail ? `: ${detail}` : ''}`); }
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A static server for the page, with variants of its data for the
// bad-data checks: /missing/ lacks a file, /short/ cuts one short and
// /module/ serves a music module the player refuses.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
function serve() {
  const server = http.createServer((request, response) => {
    let url = decodeURIComponent(request.url.split('?')[0]);
    let variant = '';
    const m = url.match(/^\/(missing|short|module)(\/.*)$/);
    if (m) { variant = m[1]; url = m[2]; }
    if (url.endsWith('/')) url += 'index.html';
    const file = path.join(dist, path.normalize(url));
    if (!file.startsWith(dist) || !fs.existsSync(file) || !fs.statSync(file).isFile()
        || (variant === 'missing' && url === '/data/cloud.raw')) {
      response.writeHead(404);
      response.end();
      return;
    }
    let body = fs.readFileSync(file);
    if (variant === 'short' && url === '/data/velmora.bin') body = body.subarray(0, 1000);
    if (variant === 'module' && url === '/data/bubblin2.xm') body = Buffer.alloc(4096, 'x');
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    response.end(body);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The flags Chromium needs to run headless as root in a container, with a
// fresh profile; audio goes to the browser's fake output when the machine
// has none.
async function launch(extra) {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  return chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1280, height: 800 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', ...extra],
  });
}

// Console errors and warnings of a page (a normal run has none).
function watchConsole(page) {
  const messages = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warning') messages.push(`${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => messages.push(`page error: ${error.message}`));
  return messages;
}

async function waitFor(page, what, predicate, arg, timeout) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
    return true;
  } catch (error) {
    const state = await page.evaluate(() => window.glyphwerkPage && [window.glyphwerkPage.state, window.glyphwerkPage.line]).catch(() => null);
    fail(`waited ${timeout / 1000} s for ${what}; the page was ${JSON.stringify(state)}`);
    return false;
  }
}

const loaded = (state) => window.glyphwerkPage && window.glyphwerkPage.state === state;

// The canvas as it is now, counted: pixels lit (not black), red-dominant,
// and equal to the title picture where that is lit.
async function look(page) {
  return page.evaluate(() => {
    // Read through a canvas of our own made for reading, so the page's
    // canvas is never read back (Chromium warns of that on the console).
    const screen = document.getElementById('screen');
    if (!window.glyphwerkLook) {
      const copy = document.createElement('canvas');
      copy.width = screen.width;
      copy.height = screen.height;
      window.glyphwerkLook = copy.getContext('2d', { willReadFrequently: true });
    }
    window.glyphwerkLook.drawImage(screen, 0, 0);
    const data = window.glyphwerkLook.getImageData(0, 0, screen.width, screen.height).data;
    let lit = 0;
    let red = 0;
    let logo = 0;
    const title = window.glyphwerkTitle;
    let titleLit = 0;
    for (let i = 0; i < data.length; i += 4) {
      const r = data[i], g = data[i + 1], b = data[i + 2];
      if (r | g | b) lit += 1;
      if (r > 2 * g && r > 2 * b) red += 1;
      if (title && (title[i] | title[i + 1] | title[i + 2])) {
        titleLit += 1;
        if (title[i] === r && title[i + 1] === g && title[i + 2] === b) logo += 1;
      }
    }
    const pixels = data.length / 4;
    const page = window.glyphwerkPage;
    return { lit: lit / pixels, red: red / pixels, logo: titleLit ? logo / titleLit : 0,
             clock: (performance.now() - page.firstPictureAt) / 1000, state: page.state };
  });
}

async function shot(page, name) {
  if (!process.env.SHOTS) return;
  fs.mkdirSync(process.env.SHOTS, { recursive: true });
  await page.screenshot({ path: path.join(process.env.SHOTS, name) });
}

// States the show must pass, in order, each within its window of the
// show's clock (seconds from its first picture).
const ShowStates = [
  { name: 'the checker planes (order 1)', from: 6, to: 10, holds: (l) => l.lit > 0.3 && l.logo < 0.3, shot: 'web-checker.png' },
  { name: 'the logo (orders 4-6)', from: 22, to: 36, holds: (l) => l.logo > 0.8, shot: 'web-logo.png' },
  { name: 'the red ripple (order 8)', from: 40, to: 47, holds: (l) => l.lit > 0.3 && l.red > 0.2, shot: 'web-red-ripple.png' },
];

async function watchShow(page, states) {
  for (const state of states) {
    let seen = null;
    let last = null;
    for (;;) {
      last = await look(page);
      if (last.clock > state.to) break;
      if (last.clock >= state.from && state.holds(last)) { seen = last; break; }
      await sleep(100);
    }
    if (seen) {
      ok(`${state.name} at ${seen.clock.toFixed(1)} s (lit ${seen.lit.toFixed(2)}, red ${seen.red.toFixed(2)}, logo ${seen.logo.toFixed(2)})`);
      await shot(page, state.shot);
    } else {
      fail(`${state.name}: not seen between ${state.from} and ${state.to} s of the show's clock; last look ${JSON.stringify(last)}`);
    }
  }
}

async function bytesOf(page, expression, arg) {
  const base64 = await page.evaluate(([source, a]) => {
    const bytes = (0, eval)(source)(a);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, [expression, arg]);
  return Buffer.from(base64, 'base64');
}

function compareRecords(name, page, native) {
  if (page.equals(native)) {
    ok(`${name}: ${native.length / 8001} frame records equal the native ones byte for byte`);
    return;
  }
  let i = 0;
  while (i < Math.min(page.length, native.length) && page[i] === native[i]) i += 1;
  fail(`${name}: the page's ${page.length} bytes differ from the native ${native.length} at byte ${i} (record ${Math.floor(i / 8001)}, byte ${i % 8001})`);
}

async function framesChecks(context, base) {
  const page = await context.newPage();
  await page.goto(`${base}/`);
  if (!await waitFor(page, 'the title picture', loaded, 'title', 20000)) return;
  const cases = [['golden frames', 'golden.script', 0, 'golden.bin'], ['scene walk', 'walk0.script', 0, 'walk0.bin'],
                 ['scene walk from tick 4294960000', 'walk1.script', 4294960000, 'walk1.bin']];
  for (const [name, script, tick, records] of cases) {
    const text = fs.readFileSync(path.join(work, script), 'utf8');
    const bytes = await bytesOf(page, '(a) => window.glyphwerkFrames(a[0], a[1]).records', [text, tick]);
    compareRecords(name, bytes, fs.readFileSync(path.join(work, records)));
  }
  // The golden pictures: the script's frames drawn by the page, as PPM
  // pictures, against their checked-in SHA-256.
  const lines = fs.readFileSync(path.join(work, 'pictures.script'), 'utf8').split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'));
  const script = lines.map((line) => line.replace(/^run /, '')).join('\n') + '\n';
  const sums = new Map(fs.readFileSync(path.join(work, 'pictures.sha256'), 'utf8').split('\n').filter(Boolean)
    .map((line) => { const [sum, ...rest] = line.split(/\s+/); return [rest.join(' '), sum]; }));
  const pictures = await bytesOf(page, `(script) => {
    const { records } = window.glyphwerkFrames(script, 0);
    const lines = script.trim().split('\\n');
    const out = [];
    for (let n = 0; n < lines.length; n++) out.push(window.glyphwerkPictureOf(records.subarray(n * 8001, (n + 1) * 8001)));
    const all = new Uint8Array(out.length * out[0].length);
    out.forEach((p, i) => all.set(p, i * p.length));
    return all;
  }`, script);
  const size = 640 * 400 * 4;
  let wrong = [];
  let pictured = 0;
  lines.forEach((line, n) => {
    if (line.startsWith('run ')) return;
    const rgba = pictures.subarray(n * size, (n + 1) * size);
    const rgb = Buffer.alloc(640 * 400 * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) { rgb[j] = rgba[i]; rgb[j + 1] = rgba[i + 1]; rgb[j + 2] = rgba[i + 2]; }
    const sum = crypto.createHash('sha256').update(Buffer.from('P6\n640 400\n255\n')).update(rgb).digest('hex');
    pictured += 1;
    if (sums.get(line.trim()) !== sum) wrong.push(line.trim());
  });
  check(wrong.length === 0 && pictured === sums.size, `golden pictures: ${pictured} drawn by the page equal their SHA-256`,
        `differ: ${wrong.join('; ')}`);
  await page.close();
}

function correlation(a, b) {
  const n = Math.min(a.length, b.length);
  let sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (let i = 0; i < n; i++) { sa += a[i]; sb += b[i]; saa += a[i] * a[i]; sbb += b[i] * b[i]; sab += a[i] * b[i]; }
  const cov = sab / n - (sa / n) * (sb / n);
  return cov / Math.sqrt((saa / n - (sa / n) ** 2) * (sbb / n - (sb / n) ** 2));
}

// A run as a person starts it: the title, a click, then the show.
async function clickRun(context, base, seconds, measure) {
  const page = await context.newPage();
  const messages = watchConsole(page);
  await page.goto(`${base}/?record=10`);
  if (!await waitFor(page, 'the title picture', loaded, 'title', 20000)) return null;
  await look(page);
  await page.evaluate(() => {
    const screen = document.getElementById('screen');
    window.glyphwerkTitle = window.glyphwerkLook.getImageData(0, 0, screen.width, screen.height).data;
  });
  const startLine = await page.textContent('#start-sound');
  check(/click or press a key to start/i.test(startLine), 'the title says "click or press a key to start"', startLine);
  await shot(page, 'web-title.png');
  await page.click('#start-sound');
  if (!await waitFor(page, 'the show to start after the click', loaded, 'running', 5000)) return null;
  const sound = await page.evaluate(() => window.glyphwerkPage.sound);
  check(sound, 'the music plays through the worklet', 'the page runs silently');
  if (!measure) {
    await watchShow(page, ShowStates);
    await background(context, page);
  }
  const until = Date.now() + seconds * 1000;
  while (Date.now() < until) await sleep(500);
  const figures = await page.evaluate(() => {
    const p = window.glyphwerkPage;
    const r = p.recording;
    const pack = (f) => { const b = new Uint8Array(f.buffer); let t = ''; for (let i = 0; i < b.length; i += 0x8000) t += String.fromCharCode.apply(null, b.subarray(i, i + 0x8000)); return btoa(t); };
    return { state: p.state, clickToPicture: p.firstPictureAt - p.clickAt, loadToTitle: p.titleAt,
             frameMs: p.frameMs, orderShownAt: p.orderShownAt, orderHeardAt: p.orderHeardAt, dropouts: p.dropouts,
             frames: p.frameCount, left: r ? pack(r[0]) : null, right: r ? pack(r[1]) : null };
  });
  figures.messages = messages;
  if (!measure) await endAndAgain(page);
  await page.close();
  return figures;
}

// Another tab in front for 8 s (the browser slows or stops the page's
// frames and timers): the music goes on meanwhile, fed through the
// worklet's messages, and the show draws again where its music is.
async function background(context, page) {
  const before = await page.evaluate(() => [window.glyphwerkPage.position(), window.glyphwerkPage.frameCount]);
  const other = await context.newPage();
  await other.goto('about:blank');
  await other.bringToFront();
  await sleep(8000);
  await page.bringToFront();
  await other.close();
  await sleep(1000);
  const after = await page.evaluate(() => [window.glyphwerkPage.position(), window.glyphwerkPage.frameCount,
                                          window.glyphwerkPage.state]);
  const frames = await page.evaluate(() => new Promise((resolve) => {
    const from = window.glyphwerkPage.frameCount;
    setTimeout(() => resolve(window.glyphwerkPage.frameCount - from), 500);
  }));
  check(after[2] === 'running' && after[0][0] >= before[0][0] + 1 && frames > 5,
        'in the background the music went on, and the show draws again where it is',
        `position ${JSON.stringify(before[0])} -> ${JSON.stringify(after[0])}, ${frames} frames in 0.5 s after`);
}

// Escape ends the show as its music's end does: the last picture stays,
// with a way to play it again, which starts the show anew.
async function endAndAgain(page) {
  await page.keyboard.press('Escape');
  if (!await waitFor(page, 'the show to end on Escape', loaded, 'ended', 5000)) return;
  const last = await look(page);
  const again = await page.isVisible('#play-again');
  check(again && last.lit > 0.1, 'at the end the last picture stays, with "Play again"', `lit ${last.lit.toFixed(2)}, button ${again}`);
  await page.click('#play-again');
  if (!await waitFor(page, 'the show to start again', loaded, 'running', 5000)) return;
  await sleep(1500);
  const position = await page.evaluate(() => window.glyphwerkPage.position());
  check(position[0] === 0 && position[1] > 0, 'played again from the start', JSON.stringify(position));
}

function soundCheck(figures) {
  if (!figures.left) { fail('the page kept no recording of its sound'); return; }
  const left = new Float32Array(Buffer.from(figures.left, 'base64').buffer.slice(0));
  const right = new Float32Array(Buffer.from(figures.right, 'base64').buffer.slice(0));
  const reference = new Float32Array(fs.readFileSync(path.join(work, 'reference.f32')).buffer.slice(0));
  const page = new Float32Array(left.length * 2);
  for (let i = 0; i < left.length; i++) { page[2 * i] = left[i]; page[2 * i + 1] = right[i]; }
  const c = correlation(page, reference);
  const rms = (a) => Math.sqrt(a.reduce((s, v) => s + v * v, 0) / a.length);
  check(c >= 0.999, `10 s of the page's music against the native render: correlation ${c.toFixed(6)} (rms ${rms(page).toFixed(5)} vs ${rms(reference).toFixed(5)})`);
}

async function mutedRun(context, base) {
  const page = await context.newPage();
  const messages = watchConsole(page);
  await page.goto(`${base}/`);
  if (!await waitFor(page, 'the title picture', loaded, 'title', 20000)) return;
  await page.click('#start-muted');
  if (!await waitFor(page, 'the muted show to start', loaded, 'running', 5000)) return;
  check(!await page.evaluate(() => window.glyphwerkPage.sound), 'muted: no sound is opened');
  await watchShow(page, ShowStates.slice(0, 1));
  check(messages.length === 0, 'muted: no console errors or warnings', messages.join(' | '));
  await page.close();
}

async function badData(context, base) {
  const cases = [['missing', /cloud\.raw/, false], ['short', /velmora\.bin/, false], ['module', /bubblin2\.xm/, true]];
  for (const [variant, names, startable] of cases) {
    const page = await context.newPage();
    await page.goto(`${base}/${variant}/`);
    const settled = await waitFor(page, `the ${variant} data's message`, () => window.glyphwerkPage
      && ['problem', 'title'].includes(window.glyphwerkPage.state), null, 20000);
    if (settled) {
      const line = await page.evaluate(() => window.glyphwerkPage.line);
      const shown = await page.isVisible('#line');
      check(shown && names.test(line) && !line.includes('\n'), `bad data (${variant}): one line names the file`, JSON.stringify(line));
      const state = await page.evaluate(() => window.glyphwerkPage.state);
      check(state === (startable ? 'title' : 'problem'),
            `bad data (${variant}): the page ${startable ? 'still offers the show (without music)' : 'offers no start'}`, state);
      if (startable && state === 'title') {
        // A key starts it as a click does; without music it stays on its
        // opening scene, the module's line still said.
        await page.keyboard.press('x');
        if (await waitFor(page, 'the show to start on a key', loaded, 'running', 5000)) {
          await sleep(1000);
          const after = await page.evaluate(() => [window.glyphwerkPage.position(), window.glyphwerkPage.line,
                                                   window.glyphwerkPage.sound]);
          check(after[0][0] === 0 && after[0][1] === 0 && names.test(after[1]) && !after[2],
                `bad data (${variant}): a key starts the show on its opening scene, silent, the line kept`, JSON.stringify(after));
        }
      }
    }
    await page.close();
  }
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(2)}, 95% ${at(0.95).toFixed(2)}, max ${sorted[sorted.length - 1].toFixed(2)}`;
}

async function main() {
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    if (mode === 'test') {
      let context = await launch([]);
      await framesChecks(context, base);
      const figures = await clickRun(context, base, 1, false);
      if (figures) {
        soundCheck(figures);
        check(figures.messages.length === 0, 'no console errors or warnings in the run', figures.messages.join(' | '));
      }
      await mutedRun(context, base);
      await badData(context, base);
      await context.close();
    } else {
      const context = await launch([]);
      const figures = await clickRun(context, base, 62, true);
      await context.close();
      if (!figures) return;
      console.log(`load to title picture: ${figures.loadToTitle.toFixed(0)} ms; click to first picture: ${figures.clickToPicture.toFixed(0)} ms`);
      console.log(`main thread per frame (ms, ${figures.frames} frames): ${summary(figures.frameMs)}`);
      const offsets = [];
      for (const order of [8, 9, 10, 11]) {
        const shown = figures.orderShownAt[order];
        const heard = figures.orderHeardAt[order];
        if (shown === undefined || heard === undefined) { console.log(`order ${order}: not reached`); continue; }
        offsets.push(shown - heard);
        console.log(`order ${order}: picture ${(shown - heard).toFixed(1)} ms after the sound`);
      }
      if (offsets.length) {
        const mean = offsets.reduce((a, b) => a + b, 0) / offsets.length;
        console.log(`picture-to-sound offset: mean ${mean.toFixed(1)} ms, worst ${Math.max(...offsets.map(Math.abs)).toFixed(1)} ms`);
      }
      console.log(`dropouts over the run: ${figures.dropouts}`);
      console.log(`console messages: ${figures.messages.length ? figures.messages.join(' | ') : 'none'}`);
    }
  } finally {
    server.close();
  }
}

main().then(() => {
  if (failures) console.log(`${failures} check(s) failed`);
  process.exit(failures ? 1 : 0);
}, (error) => { console.log(`FAIL: ${error.stack}`); process.exit(1); });
