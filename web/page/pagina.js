// The page of soltraza web: the fields, what the API answers for them, and
// the address that keeps them (so a link opens the same prediction and the
// back button goes to the one before).
'use strict';

const SVG = 'http://www.w3.org/2000/svg';
// The bands of muf's chart, and every amateur band for the hour-by-hour map.
const CHART_BANDS = [1.8, 3.5, 7, 14, 21, 28];
const ALL_BANDS = [1.8, 3.5, 5.3, 7, 10.1, 14, 18.1, 21, 24.9, 28, 50];

const $ = (id) => document.getElementById(id);

const state = { desde: '', hasta: '', fecha: '', actividad: '', largo: false, hora: 0, azimutal: false };
let forecast = null;
let azimuthalBuilt = false;
let editing = false;

// ---- Time ---------------------------------------------------------------

function todayUtc() { return new Date().toISOString().slice(0, 10); }
function hourNowUtc() {
  const d = new Date();
  return d.getUTCHours() + d.getUTCMinutes() / 60;
}
function two(n) { return String(n).padStart(2, '0'); }

// ---- The address ----------------------------------------------------------

function readAddress() {
  const p = new URLSearchParams(location.search);
  state.desde = p.get('desde') || '';
  state.hasta = p.get('hasta') || '';
  state.fecha = p.get('fecha') || todayUtc();
  state.actividad = p.get('actividad') || '';
  state.largo = p.has('largo') && p.get('largo') !== '0';
  state.azimutal = p.has('azimutal') && p.get('azimutal') !== '0';
  const h = Number.parseInt(p.get('hora'), 10);
  state.hora = Number.isInteger(h) && h >= 0 && h <= 23 ? h : Math.floor(hourNowUtc());
}

function address() {
  const p = new URLSearchParams();
  if (state.desde) p.set('desde', state.desde);
  if (state.hasta) p.set('hasta', state.hasta);
  p.set('fecha', state.fecha);
  p.set('hora', String(state.hora));
  if (state.actividad) p.set('actividad', state.actividad);
  if (state.largo) p.set('largo', '1');
  if (state.azimutal) p.set('azimutal', '1');
  return '?' + p.toString();
}

// While a field is being typed in, its changes replace one entry of the
// history; the next change after it is done starts a new one.
function keepInAddress(done) {
  const next = address();
  if (next !== location.search) {
    if (editing) history.replaceState(null, '', next);
    else history.pushState(null, '', next);
  }
  editing = !done;
}

// The API's query for the parameters named.
function query(names) {
  const p = new URLSearchParams();
  for (const n of names) {
    if (n === 'largo') { if (state.largo) p.set('largo', '1'); continue; }
    if (n === 'azimutal') { if (state.azimutal) p.set('azimutal', '1'); continue; }
    const v = n === 'hora' ? String(state.hora) : state[n];
    if (v) p.set(n, v);
  }
  return p.toString();
}

// ---- The fields -------------------------------------------------------------

function showFields() {
  $('desde').value = state.desde;
  $('hasta').value = state.hasta;
  $('fecha').value = state.fecha;
  $('actividad').value = state.actividad;
  document.querySelector(`input[name=camino][value=${state.largo ? 'largo' : 'corto'}]`).checked = true;
  document.querySelector(`input[name=proyeccion][value=${state.azimutal ? 'azimutal' : 'plano'}]`).checked = true;
  $('hora').value = String(state.hora);
  showHour();
}

function readFields() {
  state.desde = $('desde').value.trim();
  state.hasta = $('hasta').value.trim();
  state.fecha = $('fecha').value || todayUtc();
  state.actividad = $('actividad').value.trim();
  state.largo = document.querySelector('input[name=camino]:checked').value === 'largo';
  state.azimutal = azimuthalBuilt && document.querySelector('input[name=proyeccion]:checked').value === 'azimutal';
  state.hora = Number.parseInt($('hora').value, 10);
}

function showHour() {
  $('hora-texto').value = `${two(state.hora)}:00 UTC`;
  $('hora').setAttribute('aria-valuetext', `${two(state.hora)}:00 UTC`);
}

// ---- Asking the API -----------------------------------------------------------

// The latest request of each kind wins; an older answer arriving late is dropped.
const asked = {};
async function ask(kind, url) {
  if (asked[kind]) asked[kind].abort();
  const control = new AbortController();
  asked[kind] = control;
  try {
    const r = await fetch(url, { signal: control.signal });
    const body = await r.json();
    return { ok: r.ok, status: r.status, body };
  } catch (e) {
    if (e.name === 'AbortError') return null;
    return { ok: false, status: 0, body: { error: 'sin respuesta del servidor' } };
  }
}

function station(s) {
  const place = s.lugar ? ` · ${s.lugar}` : '';
  return `${s.nombre}${place} · ${s.lat}, ${s.lon}`;
}

async function resolve(field) {
  const text = state[field];
  const out = $(`${field}-hallado`);
  if (!text) { out.value = ''; return; }
  const a = await ask(`buscar-${field}`, `api/buscar?${new URLSearchParams({ q: text })}`);
  if (!a) return;
  if (!a.ok) { out.value = a.body.error; return; }
  if (!a.body.estacion) { out.value = a.body.mensaje; return; }
  const how = {
    indicativo: ' (indicativo de la lista)',
    registro: ' (el prefijo más largo que empieza el indicativo)',
    acortado: ' (con el texto acortado)',
  }[a.body.busqueda] || '';
  const others = a.body.ofertas.length > 1 ? ` (y ${a.body.ofertas.length - 1} más que empiezan así)` : '';
  out.value = station(a.body.estacion) + how + others;
}

function notice(text) { $('aviso').textContent = text; }

function markInvalid(parameter) {
  for (const id of ['desde', 'hasta', 'fecha', 'actividad']) {
    if (id === parameter) $(id).setAttribute('aria-invalid', 'true');
    else $(id).removeAttribute('aria-invalid');
  }
}

async function updateForecast() {
  if (!state.desde || !state.hasta) {
    forecast = null;
    notice('Escriba las dos estaciones: desde (DE) y hasta (DX).');
    showForecast();
    return;
  }
  const a = await ask('prevision', `api/prevision?${query(['desde', 'hasta', 'fecha', 'actividad', 'largo'])}`);
  if (!a) return;
  if (!a.ok) {
    forecast = null;
    notice(a.body.error);
    markInvalid(a.body.parametro);
  } else {
    forecast = a.body;
    notice('');
    markInvalid(null);
  }
  showForecast();
}

function updateMap() {
  const img = $('mapa-imagen');
  if (!state.desde) {
    img.removeAttribute('src');
    img.alt = '';
    $('mapa-pie').textContent = 'Escriba la estación desde (DE) para ver su mapa.';
    return;
  }
  // The azimuthal map draws the great circle to the DX station too.
  const q = query(state.azimutal ? ['desde', 'hasta', 'fecha', 'hora', 'actividad', 'largo', 'azimutal']
    : ['desde', 'fecha', 'hora', 'actividad', 'largo']);
  const src = `api/mapa.png?${q}`;
  if (img.getAttribute('src') !== src) img.setAttribute('src', src);
  const kind = state.azimutal ? 'azimutal' : 'plano';
  img.alt = `Mapa ${kind} de la MUF desde ${state.desde} el ${state.fecha} a las ${two(state.hora)}:00 UTC: ` +
    'las zonas sombreadas por la banda más alta abierta, la línea gris y el sol' +
    (state.azimutal && state.hasta ? `, y el círculo máximo hasta ${state.hasta}.` : '.');
  $('mapa-pie').textContent = `${state.fecha}, ${two(state.hora)}:00 UTC, desde ${state.desde}.`;
}

async function mapFailed() {
  const img = $('mapa-imagen');
  if (!img.getAttribute('src')) return;
  const a = await ask('mapa', img.getAttribute('src').replace('mapa.png', 'mapa'));
  if (a && !a.ok) $('mapa-pie').textContent = a.body.error;
}

async function showActivity() {
  const a = await ask('actividad', 'api/actividad');
  if (!a || !a.ok || a.body.wolf === null) { $('wolf-actual').textContent = '(no se pudo leer)'; return; }
  const age = a.body.edad_dias === null ? '' : `, de hace ${a.body.edad_dias} días`;
  const stale = a.body.antiguo ? '; puede no ser el sol de hoy: soltraza flujo bajar --grabar lo pone al día' : '';
  $('wolf-actual').textContent = `(ahora ${a.body.entrada}: Wolf ${a.body.wolf}${age}${stale})`;
}

// What this server has built.
async function probeAzimuthal() {
  const a = await ask('version', 'api/version');
  azimuthalBuilt = !!a && a.ok && a.body.azimutal === true;
  const radio = $('azimutal');
  radio.disabled = !azimuthalBuilt;
  if (!azimuthalBuilt) {
    radio.parentElement.title = 'esta versión aún no tiene el mapa azimutal';
    radio.parentElement.classList.add('no-disponible');
  }
}

// ---- What the forecast shows -------------------------------------------------------

// A band at an hour: open between the LUF and the FOT, marginal between the
// FOT and the MUF, closed otherwise (and at every band when the MUF is not
// above the LUF).
function bandState(hour, mhz) {
  if (!(hour.muf > hour.luf)) return 'cerrada';
  if (mhz >= hour.luf && mhz <= hour.fot) return 'abierta';
  if (mhz > hour.fot && mhz <= hour.muf) return 'marginal';
  return 'cerrada';
}

function showForecast() {
  showSummary();
  drawChart();
  showHourTable();
  showHeatMap();
  showOpenNow();
}

function showSummary() {
  const dl = $('resumen-datos');
  dl.replaceChildren();
  if (!forecast) return;
  const f = forecast;
  const sun = (s) => (s.orto_utc && s.ocaso_utc ? `orto ${s.orto_utc}, ocaso ${s.ocaso_utc} UTC` : 'sin orto ni ocaso');
  const rows = [
    ['Desde', `${station(f.desde)} (${sun(f.desde)})`],
    ['Hasta', `${station(f.hasta)} (${sun(f.hasta)})`],
    ['Camino', `${f.camino}: ${f.distancia_km} km, azimut ${f.azimut_grados}°, ${f.saltos} saltos F`],
    ['Actividad', `Wolf ${f.wolf}, flujo ${f.flujo}`],
  ];
  for (const [term, text] of rows) {
    const dt = document.createElement('dt');
    dt.textContent = term;
    const dd = document.createElement('dd');
    dd.textContent = text;
    dl.append(dt, dd);
  }
}

function node(name, attributes, text) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
  if (text !== undefined) e.textContent = text;
  return e;
}

// The chart: the hours UTC across (hour h at its left edge's x), MHz up.
const CHART = { width: 720, height: 320, left: 44, right: 704, top: 14, bottom: 284 };
function chartX(hour) { return CHART.left + (hour * (CHART.right - CHART.left)) / 24; }

function drawChart() {
  const holder = $('grafica-dibujo');
  holder.replaceChildren();
  if (!forecast) return;
  const hours = forecast.horas;
  const top = Math.max(30, Math.ceil(Math.max(...hours.map((h) => h.muf)) / 5) * 5);
  const scale = (CHART.bottom - CHART.top) / top;
  const y = (mhz) => CHART.bottom - mhz * scale;
  const peak = hours.reduce((a, b) => (b.muf > a.muf ? b : a));
  const svg = node('svg', {
    viewBox: `0 0 ${CHART.width} ${CHART.height}`, role: 'img', 'aria-labelledby': 'grafica-t grafica-d',
    'data-y-cero': CHART.bottom, 'data-px-por-mhz': scale,
  });
  svg.append(node('title', { id: 'grafica-t' }, `MUF, FOT y LUF de ${forecast.desde.nombre} a ${forecast.hasta.nombre}`));
  svg.append(node('desc', { id: 'grafica-d' },
    `La MUF llega a ${peak.muf} MHz a las ${peak.utc} UTC. Los valores de cada hora están en la tabla hora a hora.`));
  // The bands, then the hours.
  // Each band's line; its label where it does not run into the one below
  // (the labels are larger on a phone).
  const gap = window.matchMedia('(max-width: 600px)').matches ? 26 : 13;
  let lastLabel = Infinity;
  for (const b of [...CHART_BANDS, top]) {
    if (b !== top) svg.append(node('line', { class: 'banda', x1: CHART.left, x2: CHART.right, y1: y(b), y2: y(b) }));
    if (lastLabel - y(b) < gap) continue;
    svg.append(node('text', { class: 'eje', x: CHART.left - 6, y: y(b) + 4, 'text-anchor': 'end' }, String(b)));
    lastLabel = y(b);
  }
  for (let h = 0; h <= 24; h += 3) {
    svg.append(node('line', { class: 'rejilla', x1: chartX(h), x2: chartX(h), y1: CHART.top, y2: CHART.bottom }));
    svg.append(node('text', { class: 'eje', x: chartX(h), y: CHART.bottom + 18, 'text-anchor': 'middle' }, two(h % 24)));
  }
  svg.append(node('text', { class: 'eje', x: CHART.left - 6, y: CHART.height - 2, 'text-anchor': 'end' }, 'UTC'));
  for (const curve of ['luf', 'fot', 'muf']) {
    const points = hours.map((h) => `${chartX(h.utc).toFixed(2)},${y(h[curve]).toFixed(3)}`).join(' ');
    svg.append(node('polyline', { class: `curva ${curve}`, points, 'data-curva': curve }));
  }
  svg.append(node('line', { id: 'marca-ahora', class: 'ahora', y1: CHART.top, y2: CHART.bottom, x1: 0, x2: 0 }));
  holder.append(svg);
  moveNow();
}

function moveNow() {
  const mark = $('marca-ahora');
  if (mark) {
    const x = chartX(hourNowUtc());
    mark.setAttribute('x1', x.toFixed(2));
    mark.setAttribute('x2', x.toFixed(2));
  }
  const now = Math.floor(hourNowUtc());
  for (const cell of document.querySelectorAll('#mapa-calor [data-utc]'))
    cell.classList.toggle('hora-actual', Number(cell.dataset.utc) === now);
}

function showHourTable() {
  const body = $('tabla-horas').tBodies[0];
  body.replaceChildren();
  if (!forecast) return;
  for (const h of forecast.horas) {
    const tr = body.insertRow();
    for (const v of [h.utc, h.hora_local, h.muf, h.fot, h.luf]) tr.insertCell().textContent = String(v);
  }
}

function showHeatMap() {
  const table = $('mapa-calor');
  const head = table.tHead;
  const body = table.tBodies[0];
  head.replaceChildren();
  body.replaceChildren();
  if (!forecast) return;
  const top = head.insertRow();
  const corner = document.createElement('th');
  corner.scope = 'col';
  corner.textContent = 'MHz';
  top.append(corner);
  for (let h = 0; h < 24; ++h) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.dataset.utc = String(h);
    th.textContent = String(h);
    if (h % 3 === 0) th.className = 'cada-tres';
    top.append(th);
  }
  for (const mhz of [...ALL_BANDS].reverse()) {
    const tr = body.insertRow();
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = String(mhz);
    tr.append(th);
    for (const h of forecast.horas) {
      const td = tr.insertCell();
      const s = bandState(h, mhz);
      td.className = s;
      td.dataset.utc = String(h.utc);
      td.dataset.banda = String(mhz);
      td.title = `${mhz} MHz a las ${two(h.utc)} UTC: ${s}`;
      const word = document.createElement('span');
      word.className = 'solo-lector';
      word.textContent = s;
      td.append(word);
    }
  }
  moveNow();
}

async function showOpenNow() {
  const body = $('tabla-ahora').tBodies[0];
  body.replaceChildren();
  const now = Math.floor(hourNowUtc());
  if (!forecast) { $('ahora-pie').textContent = ''; return; }
  const hour = forecast.horas[now];
  $('ahora-pie').textContent = `${forecast.desde.nombre} a ${forecast.hasta.nombre}, ${forecast.fecha} a las ` +
    `${two(now)} UTC: MUF ${hour.muf}, FOT ${hour.fot}, LUF ${hour.luf} MHz`;
  for (const mhz of ALL_BANDS) {
    const s = bandState(hour, mhz);
    const tr = body.insertRow();
    tr.className = s;
    tr.insertCell().textContent = `${mhz} MHz`;
    tr.insertCell().textContent = s;
  }
}

// From DE to every entity and call area at the current hour: the bands
// open towards each continent, and the open destinations of highest MUF
// (by the short path).
const SHOWN_DESTINATIONS = 15;
let worldAsked = '';
async function updateWorld() {
  const hour = Math.floor(hourNowUtc());
  const q = new URLSearchParams({ desde: state.desde || '-', fecha: state.fecha, hora: String(hour), orden: 'muf' });
  if (state.actividad) q.set('actividad', state.actividad);
  if (q.toString() === worldAsked) return;
  worldAsked = q.toString();
  const a = await ask('ahora', `api/ahora?${q}`);
  if (!a) return;
  const continents = $('tabla-continentes').tBodies[0];
  const destinations = $('tabla-destinos').tBodies[0];
  continents.replaceChildren();
  destinations.replaceChildren();
  if (!a.ok) {
    $('mundo-pie').textContent = a.body.error;
    return;
  }
  const w = a.body;
  $('mundo-pie').textContent = `Desde ${w.desde.nombre}, ${w.fecha} a las ${two(w.hora_utc)} UTC`;
  for (const c of w.resumen) {
    const tr = continents.insertRow();
    tr.insertCell().textContent = c.continente;
    tr.insertCell().textContent = c.bandas.length ? c.bandas.join(' ') : 'ninguna';
  }
  for (const d of w.destinos.filter((x) => x.corto.bandas.length > 0).slice(0, SHOWN_DESTINATIONS)) {
    const tr = destinations.insertRow();
    for (const v of [d.prefijo, d.nombre, `${d.corto.azimut_grados}°`, d.corto.distancia_km, d.corto.muf,
      d.corto.bandas.join(' ')]) tr.insertCell().textContent = String(v);
  }
}

// ---- Putting it together -----------------------------------------------------------

let pending = null;
function update(delay) {
  clearTimeout(pending);
  pending = setTimeout(() => {
    resolve('desde');
    resolve('hasta');
    updateForecast();
    updateMap();
    updateWorld();
  }, delay);
}

function fieldChanged(done) {
  readFields();
  showHour();
  keepInAddress(done);
}

function start() {
  readAddress();
  showFields();
  const form = $('circuito');
  form.addEventListener('submit', (e) => e.preventDefault());
  form.addEventListener('input', (e) => {
    fieldChanged(false);
    update(e.target.id === 'hora' ? 60 : 200);
  });
  form.addEventListener('change', () => {
    fieldChanged(true);
    update(0);
  });
  window.addEventListener('popstate', () => {
    editing = false;
    readAddress();
    showFields();
    update(0);
  });
  $('mapa-imagen').addEventListener('error', mapFailed);
  setInterval(() => {
    moveNow();
    if (forecast) showOpenNow();
    updateWorld();
  }, 30000);
  showActivity();
  probeAzimuthal().then(() => {
    if (!azimuthalBuilt) state.azimutal = false;
    showFields();
    update(0);
  });
}

start();
