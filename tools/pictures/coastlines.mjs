// Writes the world's coastlines (Natural Earth land outlines at 1:110 million,
// from the world-atlas package) as polylines of longitude and latitude:
// one polyline a line, "lon lat" pairs in degrees, east and north positive.
// Cut lines of the data (the 180th meridian, the South Pole edge of
// Antarctica) are left out: they are no coast.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { mesh } from "topojson-client";

const require = createRequire(import.meta.url);
const topology = JSON.parse(readFileSync(require.resolve("world-atlas/land-110m.json"), "utf8"));
const outlines = mesh(topology, topology.objects.land);

const onCutLine = (a, b) =>
  (Math.abs(a[0]) >= 179.99 && Math.abs(b[0]) >= 179.99 && Math.sign(a[0]) === Math.sign(b[0])) ||
  (a[1] <= -89.9 && b[1] <= -89.9) ||
  Math.abs(a[0] - b[0]) > 180;

const out = [];
for (const line of outlines.coordinates) {
  let run = [line[0]];
  for (let i = 1; i < line.length; ++i) {
    if (onCutLine(line[i - 1], line[i])) {
      if (run.length > 1) out.push(run);
      run = [line[i]];
    } else {
      run.push(line[i]);
    }
  }
  if (run.length > 1) out.push(run);
}
process.stdout.write(out.map((run) => run.map(([lon, lat]) => `${lon.toFixed(4)} ${lat.toFixed(4)}`).join(" ")).join("\n") + "\n");
