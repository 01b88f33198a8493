// The page of soltraza web in Debian's chromium, as a user sees it: what it
// shows is compared with what soltraza prevision and soltraza mapa print for
// the same question, and with the API's answers.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const bin = process.env.SOLTRAZA_BIN_DIR;
const source = process.env.SOLTRAZA_SOURCE_DIR;
const shots = process.env.SOLTRAZA_SCREENSHOTS;
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'soltraza-web-page-'));
for (const name of ['LATLONG', 'QTH.DAT', 'WOLF', 'mapab.pic', 'ENTIDADES', 'COSTAS.TXT'])
  fs.copyFileSync(path.join(source, 'data', name), path.join(folder, name));

const DAY = '2026-12-15';
const ACTIVITY = '100';
let server;
let origin;
let browser;

before(async () => {
  server = spawn(path.join(bin, 'soltraza-web'), ['--puerto', '0'], {
    env: { ...process.env, SOLTRAZA_DATA_DIR: folder },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const line = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.split('\n')[0]);
    });
    server.on('exit', () => reject(new Error('soltraza web ended: ' + text)));
  });
  origin = line.match(/http:\/\/127\.0\.0\.1:\d+/)[0];
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  browser = await chromium.launch({ executablePath });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill('SIGTERM');
  fs.rmSync(folder, { recursive: true, force: true });
});

// A page that records every console error and every request to elsewhere.
async function openPage(viewport = { width: 1280, height: 1000 }) {
  const page = await browser.newPage({ viewport });
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(`consola: ${m.text()}`); });
  page.on('pageerror', (e) => page.problems.push(`error: ${e.message}`));
  page.on('request', (r) => {
    if (!r.url().startsWith(origin + '/') && !r.url().startsWith('data:')) page.problems.push(`fuera: ${r.url()}`);
  });
  return page;
}

function cli(args) {
  const r = spawnSync(path.join(bin, 'soltraza-cli'), args, { env: { ...process.env, SOLTRAZA_DATA_DIR: folder } });
  assert.equal(r.status, 0, r.stderr.toString());
  return r.stdout;
}

function cliMap(args) {
  const file = path.join(folder, `mapa-${process.hrtime.bigint()}.png`);
  cli(['mapa', ...args, '--png', file]);
  return fs.readFileSync(file);
}

async function apiPrevision(query) {
  const r = await fetch(`${origin}/api/prevision?${query}`);
  assert.equal(r.status, 200);
  return r.json();
}

// The MHz of the chart's curve at each hour, read from its points and the
// chart's own scale.
async function chartCurve(page, curve) {
  return page.$eval(`#grafica svg polyline[data-curva=${curve}]`, (line) => {
    const svg = line.ownerSVGElement;
    const zero = Number(svg.dataset.yCero);
    const perMhz = Number(svg.dataset.pxPorMhz);
    return line.getAttribute('points').trim().split(/\s+/)
      .map((p) => Math.round(((zero - Number(p.split(',')[1])) / perMhz) * 100) / 100);
  });
}

test('the page loads with no console error and no request outside the server', async () => {
  const page = await openPage();
  const map = page.waitForResponse((r) => r.url().includes('/api/mapa.png'));
  await page.goto(`${origin}/?desde=EA4&hasta=W2&fecha=${DAY}&actividad=${ACTIVITY}&hora=14`);
  await page.waitForSelector('#grafica svg polyline');
  assert.equal((await map).status(), 200);
  await page.waitForFunction(() => document.getElementById('mapa-imagen').complete && document.getElementById('mapa-imagen').naturalWidth === 640);
  await page.waitForLoadState('networkidle');
  await page.screenshot({ path: path.join(shots, 'web-ancha.png'), fullPage: true });
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('typing EA4 and W2 shows the chart of /api/prevision and soltraza prevision', async () => {
  const page = await openPage();
  await page.goto(`${origin}/`);
  await page.fill('#fecha', DAY);
  await page.fill('#actividad', ACTIVITY);
  await page.locator('#desde').pressSequentially('EA4', { delay: 60 });
  await page.locator('#hasta').pressSequentially('W2', { delay: 60 });
  await page.waitForFunction(() => document.querySelector('#tabla-horas tbody tr') &&
    document.querySelector('#resumen-datos dd')?.textContent.startsWith('EA4'));
  await page.waitForSelector('#grafica svg polyline');
  assert.match(await page.textContent('#desde-hallado'), /^EA4 · España 4 \(Centro\) · 40\.42, -3\.7/);
  assert.match(await page.textContent('#hasta-hallado'), /^W2 · EE\.UU\. 2 \(NY, NJ\)/);

  const api = await apiPrevision(`desde=EA4&hasta=W2&fecha=${DAY}&actividad=${ACTIVITY}`);
  const command = JSON.parse(cli(['prevision', 'EA4', 'W2', '--fecha', DAY, '--actividad', ACTIVITY, '--json']));
  assert.deepEqual(api, command);
  for (const curve of ['muf', 'fot', 'luf']) {
    const shown = await chartCurve(page, curve);
    assert.equal(shown.length, 24);
    assert.deepEqual(shown, command.horas.map((h) => h[curve]), curve);
  }
  const url = new URL(page.url());
  assert.equal(url.searchParams.get('desde'), 'EA4');
  assert.equal(url.searchParams.get('hasta'), 'W2');
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the heat map holds the bands of every hour', async () => {
  const page = await openPage();
  await page.goto(`${origin}/?desde=EA4&hasta=JA1&fecha=${DAY}&actividad=${ACTIVITY}&hora=8`);
  await page.waitForSelector('#mapa-calor td');
  const api = await apiPrevision(`desde=EA4&hasta=JA1&fecha=${DAY}&actividad=${ACTIVITY}`);
  assert.deepEqual(api.bandas_elegidas, [1.8, 3.5, 5.3, 7, 10.1, 14, 18.1, 21, 24.9, 28, 50]);
  const cells = await page.$$eval('#mapa-calor td', (tds) =>
    tds.map((td) => ({
      utc: Number(td.dataset.utc),
      band: Number(td.dataset.banda),
      state: ['abierta', 'marginal', 'cerrada'].filter((c) => td.classList.contains(c)).join(' '),
    })));
  const bands = [1.8, 3.5, 5.3, 7, 10.1, 14, 18.1, 21, 24.9, 28, 50];
  assert.equal(cells.length, 24 * bands.length);
  for (const c of cells) {
    const h = api.horas[c.utc];
    let expected = 'cerrada';
    if (h.muf > h.luf && c.band >= h.luf && c.band <= h.fot) expected = 'abierta';
    else if (h.muf > h.luf && c.band > h.fot && c.band <= h.muf) expected = 'marginal';
    assert.equal(c.state, expected, `${c.band} MHz a las ${c.utc}`);
    // The bands the forecast lists open (between the LUF and the MUF) are
    // open or marginal on the map, and only those.
    assert.equal(h.bandas.includes(c.band), c.state !== 'cerrada', `${c.band} MHz a las ${c.utc}`);
  }
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the map is the picture of soltraza mapa --png, and the slider moves it', async () => {
  const page = await openPage();
  const first = page.waitForResponse((r) => r.url().includes('/api/mapa.png') && r.url().includes('hora=14'));
  await page.goto(`${origin}/?desde=EA4&hasta=W2&fecha=${DAY}&actividad=${ACTIVITY}&hora=14`);
  const shown = await (await first).body();
  assert.ok(shown.equals(cliMap(['EA4', '--fecha', DAY, '--hora', '14', '--actividad', ACTIVITY])));

  // By keyboard: three hours on.
  const moved = page.waitForResponse((r) => r.url().includes('/api/mapa.png') && r.url().includes('hora=17'));
  await page.focus('#hora');
  for (let i = 0; i < 3; ++i) await page.keyboard.press('ArrowRight');
  const later = await (await moved).body();
  assert.ok(later.equals(cliMap(['EA4', '--fecha', DAY, '--hora', '17', '--actividad', ACTIVITY])));
  assert.ok(!later.equals(shown));
  await page.waitForFunction(() => new URL(location.href).searchParams.get('hora') === '17');
  assert.equal(await page.textContent('#hora-texto'), '17:00 UTC');
  await page.waitForFunction(() => document.getElementById('mapa-imagen').complete);
  await page.screenshot({ path: path.join(shots, 'web-hora-17.png') });

  // Each key press was a step: the back button goes to the hour before,
  // and three steps back to the first.
  await page.goBack();
  await page.waitForFunction(() => document.getElementById('hora').value === '16' &&
    document.getElementById('mapa-imagen').getAttribute('src').includes('hora=16'));
  assert.equal(await page.textContent('#hora-texto'), '16:00 UTC');
  await page.goBack();
  await page.goBack();
  await page.waitForFunction(() => document.getElementById('hora').value === '14' &&
    document.getElementById('mapa-imagen').getAttribute('src').includes('hora=14'));
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the azimuthal map is the picture of mapa --azimutal with the great circle to DX', async () => {
  const page = await openPage();
  await page.goto(`${origin}/?desde=EA4&hasta=JA1&fecha=${DAY}&actividad=${ACTIVITY}&hora=9`);
  await page.waitForSelector('#grafica svg polyline');
  await page.waitForFunction(() => !document.getElementById('azimutal').disabled);
  const shown = page.waitForResponse((r) => r.url().includes('/api/mapa.png') && r.url().includes('azimutal=1'));
  await page.check('#azimutal');
  const bytes = await (await shown).body();
  assert.ok(bytes.equals(cliMap(['EA4', '--azimutal', '--hasta', 'JA1', '--fecha', DAY, '--hora', '9',
    '--actividad', ACTIVITY])));
  await page.waitForFunction(() => new URL(location.href).searchParams.get('azimutal') === '1');
  await page.waitForFunction(() => document.getElementById('mapa-imagen').complete &&
    document.getElementById('mapa-imagen').naturalWidth === 720);
  await page.screenshot({ path: path.join(shots, 'web-azimutal.png'), fullPage: true });
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('the world from DE now is soltraza ahora for the hour', async () => {
  const page = await openPage();
  await page.goto(`${origin}/?desde=EA4&hasta=W2&fecha=${DAY}&actividad=${ACTIVITY}`);
  await page.waitForFunction(() => document.querySelectorAll('#tabla-destinos tbody tr').length > 0);
  const hour = (await page.textContent('#mundo-pie')).match(/a las (\d\d) UTC/)[1];
  const now = JSON.parse(cli(['ahora', 'EA4', '--fecha', DAY, '--hora', hour, '--actividad', ACTIVITY, '--orden', 'muf',
    '--json']));
  const continents = await page.$$eval('#tabla-continentes tbody tr', (trs) => trs.map((tr) =>
    [...tr.cells].map((td) => td.textContent)));
  assert.deepEqual(continents, now.resumen.map((c) => [c.continente, c.bandas.length ? c.bandas.join(' ') : 'ninguna']));
  const first = await page.$$eval('#tabla-destinos tbody tr', (trs) => trs.map((tr) => tr.cells[0].textContent));
  const open = now.destinos.filter((d) => d.corto.bandas.length > 0);
  assert.deepEqual(first, open.slice(0, 15).map((d) => d.prefijo));
  assert.equal(first.length, 15);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('a link opens the same prediction, the long path included', async () => {
  const page = await openPage();
  await page.goto(`${origin}/?desde=EA4&hasta=VK2&fecha=${DAY}&actividad=${ACTIVITY}&hora=6&largo=1`);
  await page.waitForSelector('#grafica svg polyline');
  assert.equal(await page.isChecked('input[name=camino][value=largo]'), true);
  const command = JSON.parse(cli(['prevision', 'EA4', 'VK2', '--fecha', DAY, '--actividad', ACTIVITY, '--largo', '--json']));
  assert.deepEqual(await chartCurve(page, 'muf'), command.horas.map((h) => h.muf));
  assert.match(await page.textContent('#resumen-datos'), /largo: \d+ km/);
  assert.deepEqual(page.problems, []);
  await page.close();
});

test('every field has a label a screen reader says', async () => {
  const page = await openPage();
  await page.goto(`${origin}/?desde=EA4&hasta=W2&fecha=${DAY}&actividad=${ACTIVITY}`);
  const unnamed = await page.$$eval('input', (inputs) => inputs
    .filter((i) => !(i.labels && i.labels.length && i.labels[0].textContent.trim()))
    .map((i) => i.id || i.name));
  assert.deepEqual(unnamed, []);
  for (const id of ['desde', 'hasta', 'fecha', 'actividad', 'hora']) {
    await page.focus(`#${id}`);
    assert.equal(await page.evaluate(() => document.activeElement.id), id);
  }
  assert.equal(await page.getAttribute('#grafica svg', 'role'), 'img');
  await page.close();
});

test('a phone (390 x 844) shows every part', async () => {
  const page = await openPage({ width: 390, height: 844 });
  await page.goto(`${origin}/?desde=EA4&hasta=W2&fecha=${DAY}&actividad=${ACTIVITY}&hora=14`);
  await page.waitForSelector('#grafica svg polyline');
  await page.waitForFunction(() => document.getElementById('mapa-imagen').complete && document.getElementById('mapa-imagen').naturalWidth === 640);
  await page.waitForFunction(() => document.querySelectorAll('#tabla-destinos tbody tr').length > 0);
  for (const id of ['circuito', 'resumen', 'grafica', 'calor', 'mapa', 'ahora']) {
    const box = await page.locator(`#${id}`).boundingBox();
    assert.ok(box && box.width > 200 && box.height > 50, id);
    assert.ok(box.x >= 0 && box.x + box.width <= 390, `${id}: ${JSON.stringify(box)}`);
  }
  assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390));
  await page.screenshot({ path: path.join(shots, 'web-movil.png'), fullPage: true });
  assert.deepEqual(page.problems, []);
  await page.close();
});
