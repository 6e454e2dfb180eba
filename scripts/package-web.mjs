// The browser build's files as a host serves them.
//
//   node scripts/package-web.mjs package PAGE GAME_JS GAME_WASM OUT
//     From the page's sources (PAGE, i.e. web/) and the compiled program, writes into OUT:
//     index.html, manifest.webmanifest and sw.js under their own names, and every other file
//     named by its content (page.1a2b3c4d5e.js, game.*.js, game.*.wasm, icon-*.png), the page and
//     the manifest pointing at those names; sw.js gets the build's version and each file's
//     SHA-256. Prints each file's size, raw and gzip-compressed.
//   node scripts/package-web.mjs dist WEB OUT
//     Copies the files of a packaged build (WEB) to OUT, each with its .br and .gz beside it, and
//     prints their sizes.
//
// Before writing, either removes from OUT only the files it writes itself (by their names'
// patterns), so an older build's files do not linger there; nothing else in OUT is touched.
import { createHash } from 'node:crypto';
import { mkdir, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

const HASH_LENGTH = 10;
const OURS = /^(index\.html|sw\.js|manifest\.webmanifest|(page|game)(\.[0-9a-f]{10})?\.(js|wasm)|icon-[a-z0-9-]+(\.[0-9a-f]{10})?\.png)(\.br|\.gz)?$/;

// The page's sources named by their content in the build (the page, its manifest and sw.js keep
// their names: they are where a start begins).
const NAMED = ['page.js', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png'];

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const gzip = (bytes) => zlib.gzipSync(bytes, { level: 9 });
const brotli = (bytes) => zlib.brotliCompressSync(bytes, {
  params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
});

// The program's loader script as the compiler writes it keeps every local name written out in
// full. terser (scripts/web-tools, installed by scripts/install-deps) gives the locals short
// names and nothing else: no top-level name changes (the page and the program's own JS reach
// those by name), no code is rewritten, and the loader has no eval or Function to see a name by.
// Some 3 KB gzip less to download.
async function shortLocals(bytes) {
  let terser;
  try {
    terser = createRequire(import.meta.url)('./web-tools/node_modules/terser');
  } catch {
    throw new Error('terser is missing (scripts/web-tools): run scripts/install-deps');
  }
  const out = await terser.minify(bytes.toString('utf8'), {
    compress: false,
    mangle: { toplevel: false },
    format: { comments: false },
  });
  if (!out.code) throw new Error("terser gave nothing for the program's loader script");
  return Buffer.from(out.code);
}

function contentName(source, bytes) {
  const base = path.basename(source);
  const dot = base.lastIndexOf('.');
  return `${base.slice(0, dot)}.${sha256(bytes).slice(0, HASH_LENGTH)}${base.slice(dot)}`;
}

// Every `"name"` of `renames` in `text` becomes its new name; each of `needed` must have been
// there, or the page would load a file the build does not have.
function rewrite(text, renames, needed, what) {
  for (const name of needed) {
    if (!text.includes(`"${name}"`)) throw new Error(`${what} does not refer to "${name}"`);
  }
  for (const [from, to] of renames) text = text.split(`"${from}"`).join(`"${to}"`);
  return text;
}

async function clear(out) {
  await mkdir(out, { recursive: true });
  for (const name of await readdir(out)) {
    if (OURS.test(name)) await rm(path.join(out, name));
  }
}

function table(rows, columns) {
  const width = Math.max(12, ...rows.map((r) => r.name.length));
  console.log(['file'.padEnd(width), ...columns.map((c) => c.padStart(10))].join(' '));
  const total = columns.map(() => 0);
  for (const r of rows) {
    r.sizes.forEach((s, i) => (total[i] += s));
    console.log([r.name.padEnd(width), ...r.sizes.map((s) => String(s).padStart(10))].join(' '));
  }
  console.log(['total'.padEnd(width), ...total.map((s) => String(s).padStart(10))].join(' '));
  return total;
}

// Writing over what is read would lose it.
function distinct(from, out, what) {
  if (path.resolve(from) === path.resolve(out)) throw new Error(`${out} is ${what} itself: write the build elsewhere`);
}

export async function packageWeb({ page, gameJs, gameWasm, out }) {
  distinct(page, out, "the page's sources");
  const files = new Map();  // output name -> bytes
  const renames = new Map();  // name as the sources write it -> output name
  const add = (source, bytes) => {
    const name = contentName(source, bytes);
    files.set(name, bytes);
    renames.set(source, name);
  };
  for (const source of NAMED) add(source, await readFile(path.join(page, source)));
  add('game.js', await shortLocals(await readFile(gameJs)));
  add('game.wasm', await readFile(gameWasm));

  const manifest = rewrite(await readFile(path.join(page, 'manifest.webmanifest'), 'utf8'), renames,
                           NAMED.filter((n) => n.startsWith('icons/')), 'manifest.webmanifest');
  JSON.parse(manifest);  // a manifest that does not parse would install nothing
  files.set('manifest.webmanifest', Buffer.from(manifest));
  const index = rewrite(await readFile(path.join(page, 'index.html'), 'utf8'), renames,
                        ['page.js', 'game.js', 'game.wasm', 'manifest.webmanifest'], 'index.html');
  files.set('index.html', Buffer.from(index));

  const hashes = Object.fromEntries([...files].sort(([a], [b]) => a.localeCompare(b))
    .map(([name, bytes]) => [name, sha256(bytes)]));
  const version = sha256(JSON.stringify(hashes)).slice(0, 12);
  const worker = await readFile(path.join(page, 'sw.js'), 'utf8');
  const line = /^const BUILD = .*;$/m;
  if (!line.test(worker)) throw new Error('sw.js has no "const BUILD = ...;" line for the build');
  files.set('sw.js', Buffer.from(worker.replace(line, `const BUILD = ${JSON.stringify({ version, files: hashes })};`)));

  await clear(out);
  for (const [name, bytes] of files) await writeFile(path.join(out, name), bytes);
  return { version, files: [...files.keys()] };
}

export async function distWeb({ web, out }) {
  distinct(web, out, 'the browser build');
  const names = (await readdir(web)).filter((n) => OURS.test(n) && !/\.(br|gz)$/.test(n)).sort();
  if (!names.includes('index.html') || !names.includes('sw.js')) {
    throw new Error(`${web} is not a packaged browser build (no index.html and sw.js): run make web`);
  }
  await clear(out);
  const rows = [];
  for (const name of names) {
    const bytes = await readFile(path.join(web, name));
    const gz = gzip(bytes), br = brotli(bytes);
    await writeFile(path.join(out, name), bytes);
    await writeFile(path.join(out, `${name}.gz`), gz);
    await writeFile(path.join(out, `${name}.br`), br);
    rows.push({ name, sizes: [bytes.length, gz.length, br.length] });
  }
  return rows;
}

async function main(argv) {
  const [verb, ...args] = argv;
  if (verb === 'package' && args.length === 4) {
    const [page, gameJs, gameWasm, out] = args;
    const built = await packageWeb({ page, gameJs, gameWasm, out });
    const rows = [];
    for (const name of built.files.sort()) {
      const bytes = await readFile(path.join(out, name));
      rows.push({ name, sizes: [bytes.length, gzip(bytes).length] });
    }
    table(rows, ['bytes', 'gzip']);
    console.log(`build ${built.version}`);
    return 0;
  }
  if (verb === 'dist' && args.length === 2) {
    const [web, out] = args;
    const rows = await distWeb({ web, out });
    table(rows, ['bytes', 'gzip', 'brotli']);
    return 0;
  }
  console.error('usage: package-web.mjs package PAGE GAME_JS GAME_WASM OUT | dist WEB OUT');
  return 2;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    process.exitCode = await main(process.argv.slice(2));
  } catch (e) {
    console.error(`package-web: ${e.message}`);
    process.exitCode = 1;
  }
}
