// The web build in headless Chromium, played as on a phone: the page starts and draws the game,
// touch taps its buttons and steers the stick, progress survives a reload, the page starts with
// no network after the first visit, and the CJK fonts come only for a language that needs them.
// Run by `make web-test` after `make web`; a screenshot of the game is kept in build-web/test-artifacts.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { colourCount, dump, launch, openGame, phone, serve, tapUntil, tapWidget, touchSession,
         waitForDump, webDir } from './page.mjs';

const artifacts = join(webDir, 'test-artifacts');
let server;
let browser;

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  server = await serve();
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);

describe('a player on a phone', () => {
  let context;
  let page;
  const log = [];

  before(async () => {
    context = await browser.newContext({ ...phone, locale: 'en-US' });
  });
  after(async () => {
    if (page) await page.screenshot({ path: join(artifacts, 'last-page.png') }).catch(() => {});
    writeFileSync(join(artifacts, 'console.log'), log.join('\n') + '\n');
    await context?.close();
  });

  test('the page starts the game and draws the start screen', async () => {
    page = await openGame(context, server.url, log);
    const state = await waitForDump(page, (d) => d.gameState === 'MainMenu' && d.screens.includes('terms'),
                                    'the start screen with the terms');
    assert.equal(state.language, 'English');
    assert.deepEqual(state.missingGlyphs, []);
    // The canvas fills the screen, portrait; its drawing buffer has the screen's density (2) or,
    // when this machine draws too slowly for that, fewer pixels of the same shape.
    const [width, height, cssWidth, cssHeight] =
      await page.evaluate(() => [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]);
    assert.deepEqual([cssWidth, cssHeight], [390, 844]);
    assert.ok([1, 1.5, 2].includes(width / cssWidth), `drawing buffer ${width}x${height}`);
    assert.equal(height, cssHeight * (width / cssWidth));
    const picture = await page.screenshot();
    assert.ok(colourCount(picture) > 40, `the canvas shows ${colourCount(picture)} colours: blank`);
    // The loading bar is gone once the bundle is in.
    assert.equal(await page.evaluate(() => document.getElementById('loading').className), 'done');
    // The page can be installed: its manifest names it, starts it in portrait and has icons
    // that load, a large one among them.
    const install = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      const manifest = await (await fetch(link.href)).json();
      const icons = await Promise.all(manifest.icons.map(async (icon) => {
        const response = await fetch(new URL(icon.src, link.href));
        return { sizes: icon.sizes, ok: response.ok, type: response.headers.get('content-type') };
      }));
      return { name: manifest.name, display: manifest.display, orientation: manifest.orientation, icons };
    });
    assert.equal(install.name, 'Driftholm');
    assert.equal(install.orientation, 'portrait');
    assert.ok(install.icons.every((icon) => icon.ok), JSON.stringify(install.icons));
    assert.ok(install.icons.some((icon) => icon.sizes === '512x512' && icon.type === 'image/png'));
    // Only the bundle came: no CJK font was fetched for an English player.
    assert.deepEqual([...server.requests.keys()].filter((p) => p.startsWith('/fonts/')), []);
  });

  test('the interface keeps inside the safe area the page measures', async () => {
    const gear = () => page.evaluate(() => window.driftholm.widgetRect('Canvas/HUD/Settings'));
    const before = await gear();
    // A notch of 47 CSS pixels on top and a home bar of 34 below, as env(safe-area-inset-*)
    // reports them on such a phone (this browser's screen has none).
    await page.evaluate(() => { Module.driftholmSafeArea = [47, 0, 34, 0]; });
    try {
      await page.waitForFunction((top) => window.driftholm.widgetRect('Canvas/HUD/Settings').top > top + 30,
                                 before.top, { timeout: 10000, polling: 100 });
      const inside = await gear();
      assert.ok(inside.top >= 47 - 1, `the settings button is under the notch: ${JSON.stringify(inside)}`);
    } finally {
      await page.evaluate(() => { Module.driftholmSafeArea = [0, 0, 0, 0]; });
    }
    await page.waitForFunction((top) => Math.abs(window.driftholm.widgetRect('Canvas/HUD/Settings').top - top) < 1,
                               before.top, { timeout: 10000, polling: 100 });
  });

  test('a tab in the background pauses the game until it is back', async () => {
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    try {
      await page.waitForTimeout(200);
      await page.waitForFunction(() => audioContexts().every((ctx) => ctx.state !== 'running'), null,
                                 { timeout: 5000 });
      const paused = (await dump(page)).frame;
      await page.waitForTimeout(1000);
      assert.equal((await dump(page)).frame, paused, 'frames ran while the tab was hidden');
    } finally {
      await setHidden(false);
    }
    const back = (await dump(page)).frame;
    await waitForDump(page, (d) => d.frame > back + 5, 'the game to go on', 10000);
  });

  test('taps accept the terms and start a stage', async () => {
    await tapUntil(page, 'Canvas/Terms/Accept', (d) => !d.screens.includes('terms'), 'the terms to close');
    // Sound runs from the first touch on.
    const sound = await page.evaluate(() => audioContexts().map((ctx) => ctx.state));
    assert.ok(sound.length > 0 && sound.every((state) => state === 'running'), `sound: ${sound}`);
    const state = await tapUntil(page, 'Canvas/StartScreen/Start', (d) => d.gameState === 'InGame' && d.looseRafts > 0,
                                 'the stage');
    assert.ok(state.player.moveEnabled);
  });

  test('a thumb steers the ship onto a loose raft, and a second finger does not disturb it', async () => {
    const touch = await touchSession(page);
    const thumb = { id: 1, x: 195, y: 640 };
    let state = await dump(page);
    const startAt = [state.player.position[0], state.player.position[2]];
    const startRafts = state.player.rafts;
    // The stick is pushed towards the nearest loose raft, and follows it as the ship moves.
    const steer = async () => {
      const me = [state.player.position[0], state.player.position[2]];
      const target = state.looseRaftPositions.reduce((best, p) => (distance(p, me) < distance(best, me) ? p : best));
      const d = distance(target, me) || 1;
      const push = { id: 1, x: thumb.x + 60 * (target[0] - me[0]) / d, y: thumb.y - 60 * (target[1] - me[1]) / d };
      return { push, want: [(target[0] - me[0]) / d, (target[1] - me[1]) / d] };
    };
    let { push, want } = await steer();
    // A slow software-drawn page may take several of its frames to turn the ship, and a thumb that
    // lands while the stage's interface is still arriving may not catch the stick: as a player
    // would, lift and try again, until the ship heads where the thumb points.
    const towards = (d) => d.player.direction[0] * want[0] + d.player.direction[1] * want[1] > 0.8;
    await page.waitForTimeout(1000);
    for (let attempt = 0; attempt < 3; ++attempt) {
      await touch.start([thumb]);
      await touch.move([push]);
      let turned = false;
      for (const until = Date.now() + 4000; Date.now() < until && !turned;) {
        turned = towards(await dump(page));
        if (!turned) await page.waitForTimeout(100);
      }
      if (turned) break;
      await touch.end([push]);
      await page.waitForTimeout(300);
    }
    // A second finger lands, moves and lifts elsewhere: the stick stays with the thumb.
    const other = { id: 2, x: 330, y: 200 };
    await touch.start([push, other]);
    await touch.move([push, { ...other, x: 60, y: 780 }]);
    state = await dump(page);
    const heading = state.player.direction;
    assert.ok(heading[0] * want[0] + heading[1] * want[1] > 0.8,
              `with two fingers down the ship heads ${heading}, not towards ${want}`);
    await touch.end([push]);
    await page.waitForTimeout(300);
    state = await dump(page);
    assert.ok(Math.hypot(...state.player.direction) > 0.5, 'the stick let go when the second finger lifted');

    const end = Date.now() + 30000;
    while (state.player.rafts <= startRafts && Date.now() < end) {
      ({ push } = await steer());
      await touch.move([push]);
      await page.waitForTimeout(150);
      state = await dump(page);
    }
    await page.screenshot({ path: join(artifacts, 'game.png') });
    await touch.end([]);
    const at = [state.player.position[0], state.player.position[2]];
    assert.ok(distance(at, startAt) > 2, `the ship did not move: ${at}`);
    assert.ok(state.player.rafts > startRafts, `no raft joined: ${state.player.rafts} rafts`);
    state = await waitForDump(page, (d) => Math.hypot(...d.player.direction) < 0.01,
                              'the stick to centre when the thumb lifted', 5000);
  });

  test('progress survives a reload', async () => {
    const before = await dump(page);
    assert.ok(Object.keys(before.prefs).length > 0);
    // Every save reaches IndexedDB: wait for the writes to finish.
    await page.waitForFunction(() => {
      const s = window.driftholm.store();
      return s.loaded && !s.busy && s.written > 0;
    }, null, { timeout: 10000 });
    await page.reload();
    await page.waitForFunction(() => {
      try { return window.driftholm.dump().frame > 5; } catch { return false; }
    }, null, { timeout: 60000 });
    const after = await waitForDump(page, (d) => d.gameState === 'MainMenu', 'the start screen');
    assert.ok(!after.screens.includes('terms'), 'the accepted terms were forgotten');
    for (const key of Object.keys(before.prefs)) {
      assert.ok(key in after.prefs, `the stored key ${key} did not survive the reload`);
    }
    assert.equal(after.prefs.Name, before.prefs.Name);
  });

  test('after the first visit the game starts with no network', async () => {
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
    const served = server.requests.get('/driftholm.wasm');
    await context.setOffline(true);
    try {
      await page.reload();
      await page.waitForFunction(() => {
        try { return window.driftholm.dump().frame > 5; } catch { return false; }
      }, null, { timeout: 60000 });
      const state = await waitForDump(page, (d) => d.gameState === 'MainMenu', 'the start screen offline');
      assert.ok(!state.screens.includes('terms'), 'the progress is gone offline');
      assert.equal(server.requests.get('/driftholm.wasm'), served, 'the bundle came from the network');
      assert.equal(await page.evaluate(() => window.driftholm.offline), true, 'the game was not told it is offline');
      assert.ok(colourCount(await page.screenshot()) > 40, 'the canvas is blank offline');
    } finally {
      await context.setOffline(false);
    }
  });
});

describe('a player taking progress to another device', () => {
  let context;
  let page;
  const log = [];

  before(async () => {
    context = await browser.newContext({ ...phone, locale: 'en-US', acceptDownloads: true });
    page = await openGame(context, server.url, log);
    await waitForDump(page, (d) => d.screens.includes('terms'), 'the start screen');
    await tapUntil(page, 'Canvas/Terms/Accept', (d) => !d.screens.includes('terms'), 'the terms to close');
    await tapUntil(page, 'Canvas/HUD/Settings', (d) => d.screens.includes('settings'), 'the settings panel');
  });
  after(async () => {
    if (page) await page.screenshot({ path: join(artifacts, 'progress-transfer.png') }).catch(() => {});
    writeFileSync(join(artifacts, 'progress-transfer-console.log'), log.join('\n') + '\n');
    await context?.close();
  });

  // Taps Import and answers the browser's file chooser with `file` (a path on this machine).
  async function importFile(file) {
    const chooser = page.waitForEvent('filechooser', { timeout: 10000 });
    await tapWidget(page, 'Canvas/Settings/Import');
    let opened;
    try {
      opened = await chooser;
    } catch (error) {
      const state = await dump(page);
      throw new Error(`${error.message}; screens ${JSON.stringify(state.screens)}, note "${state.transferNote}"; ` +
                      `the page said:\n${log.slice(-8).join('\n')}`);
    }
    await opened.setFiles(file);
  }

  let exported;  // the downloaded file's path and the store it holds
  test('export offers the store as a download and the panel says so', async () => {
    const download = page.waitForEvent('download', { timeout: 10000 });
    await tapWidget(page, 'Canvas/Settings/Export');
    const file = await download;
    assert.equal(file.suggestedFilename(), 'driftholm-progress.json');
    const path = join(artifacts, 'driftholm-progress.json');
    await file.saveAs(path);
    const doc = JSON.parse(readFileSync(path, 'utf8'));
    assert.equal(doc.format, 'driftholm-store');
    const state = await waitForDump(page, (d) => d.transferNote !== '', 'the note');
    assert.match(state.transferNote, /downloading/);
    const keys = doc.values.map((entry) => entry.key);
    assert.deepEqual(keys, Object.keys(state.prefs).sort(), 'the file holds every stored key');
    exported = { path, prefs: state.prefs };
  });

  test('importing the downloaded file through the file chooser brings the store back', async () => {
    assert.ok(exported, 'needs the export');
    // Changed since the export: the import must put it back.
    const vibro = exported.prefs.Vibro ?? 0;
    await tapUntil(page, 'Canvas/Settings/Vibro', (d) => (d.prefs.Vibro ?? 0) !== vibro, 'the vibration setting');
    await importFile(exported.path);
    const state = await waitForDump(page, (d) => /imported from driftholm-progress\.json/.test(d.transferNote),
                                    'the import');
    assert.equal(state.prefs.Vibro ?? 0, vibro, 'the setting changed after the export survived');
    for (const [key, value] of Object.entries(exported.prefs)) {
      if (key !== 'Vibro') assert.ok(key in state.prefs, `the key ${key} was lost (was ${value})`);
    }
    assert.equal(state.prefs.Name, exported.prefs.Name);
    assert.deepEqual(state.screens, ['settings'], 'the panel opens again to say so');
  });

  test('a damaged or foreign file is refused by name and the store is unchanged', async () => {
    assert.ok(exported, 'needs the export');
    const good = readFileSync(exported.path, 'utf8');
    const cases = [
      { name: 'cut-short.json', bytes: good.slice(0, Math.floor(good.length / 3)), says: /cut-short\.json is damaged or incomplete/ },
      { name: 'another-game.json', bytes: '{"format": "savegame"}', says: /another-game\.json is not a progress file/ },
    ];
    for (const c of cases) {
      const before = await dump(page);
      const file = join(artifacts, c.name);
      writeFileSync(file, c.bytes);
      await importFile(file);
      const state = await waitForDump(page, (d) => c.says.test(d.transferNote), `the refusal of ${c.name}`);
      assert.match(state.transferNote, /Nothing was changed/);
      assert.deepEqual(state.prefs, before.prefs, `${c.name} changed the store`);
    }
  });

  test('a browser that no longer counts the touch opens the chooser when the finger next lifts', async () => {
    // Such a browser (one that forgets a touch before the game's next frame reads it) says so
    // through navigator.userActivation.
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'userActivation', { configurable: true, value: { isActive: false } });
    });
    let opened = false;
    const chooser = page.waitForEvent('filechooser', { timeout: 10000 });
    chooser.then(() => { opened = true; }, () => {});
    await tapWidget(page, 'Canvas/Settings/Import');
    await page.waitForTimeout(500);
    // The click the browser makes of that same touch may come after the game's frame and open
    // it already; otherwise the next touch anywhere does.
    if (!opened) {
      const title = await page.evaluate(() => window.driftholm.widgetRect('Canvas/Settings/Title'));
      await page.touchscreen.tap(title.left + title.width / 2, title.top + title.height / 2);
    }
    await (await chooser).setFiles([]);
    assert.equal(opened, true);
  });
});

describe('a player whose phone is in Japanese', () => {
  test('gets the CJK font and the Japanese table, and every text draws', async () => {
    const context = await browser.newContext({ ...phone, locale: 'ja-JP' });
    try {
      const page = await openGame(context, server.url);
      const state = await waitForDump(page, (d) => d.screens.includes('terms'), 'the start screen');
      assert.equal(state.language, 'Japanese');
      assert.deepEqual(state.missingGlyphs, []);
      assert.ok(server.requests.get('/fonts/DroidSansFallbackFull.ttf') >= 1);
      assert.equal(server.requests.get('/fonts/wqy-microhei.ttc'), undefined);
      await page.screenshot({ path: join(artifacts, 'japanese.png') });
    } finally {
      await context.close();
    }
  });
});

describe('a browser whose storage never answers', () => {
  test('still starts the game, and leaves the stored progress alone', async () => {
    const context = await browser.newContext({ ...phone, locale: 'en-US' });
    try {
      // IndexedDB takes the request and never calls back.
      await context.addInitScript(() => {
        indexedDB.open = () => ({});
      });
      const page = await openGame(context, server.url);
      const state = await waitForDump(page, (d) => d.screens.includes('terms'), 'the start screen');
      assert.equal(state.gameState, 'MainMenu');
      await tapUntil(page, 'Canvas/Terms/Accept', (d) => !d.screens.includes('terms'), 'the terms to close');
      await page.waitForTimeout(1500);  // past the next commit
      assert.deepEqual(await page.evaluate(() => window.driftholm.store()),
                       { loaded: false, failed: true, busy: true, written: 0 });
    } finally {
      await context.close();
    }
  });
});
