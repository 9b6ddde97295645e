// The page's frame time in headless Chromium (software WebGL) on the scene bench/web's native
// program plays: the game scene after the start button, a full stage, on a phone-sized page
// (390x844 CSS pixels at twice the density: a 780x1688 canvas, fewer pixels when the page steps
// its density down to keep up; `pixels` says which). Prints one line:
//   web frames=<n> pixels=<w>x<h> work_ms_mean=<t> work_ms_max=<t> period_ms_mean=<t> period_ms_max=<t> fps=<f>
// work: the game's frame in the page (input, step, drawing calls); period: from one frame's start
// to the next, as the browser paces them (what the player sees).
import { launch, openGame, phone, serve, tapUntil, waitForDump } from '../../tests/web/page.mjs';

const server = await serve();
const browser = await launch();
try {
  const context = await browser.newContext({ ...phone, locale: 'en-US' });
  const page = await openGame(context, server.url);
  await waitForDump(page, (d) => d.screens.includes('terms'), 'the start screen');
  await tapUntil(page, 'Canvas/Terms/Accept', (d) => !d.screens.includes('terms'), 'the terms to close');
  await tapUntil(page, 'Canvas/StartScreen/Start', (d) => d.gameState === 'InGame' && d.looseRafts > 0, 'the stage');
  // The stage settles in, and the page's density with it (unchanged for five seconds).
  let size = '';
  for (let stable = 0, end = Date.now() + 60000; stable < 5 && Date.now() < end; await page.waitForTimeout(1000)) {
    const now = await page.evaluate(() => `${canvas.width}x${canvas.height}`);
    stable = now === size ? stable + 1 : 0;
    size = now;
  }
  const frames = 300;
  const first = await page.evaluate(() => window.driftholm.dump().frame);
  await page.waitForFunction((n) => window.driftholm.dump().frame >= n, first + frames,
                             { timeout: 600000, polling: 500 });
  const t = await page.evaluate((n) => window.driftholm.frameTimes(n), frames);
  const renderer = await page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
  });
  size = await page.evaluate(() => `${canvas.width}x${canvas.height}`);
  console.log(`web frames=${t.frames} pixels=${size} work_ms_mean=${t.workMs.toFixed(3)} work_ms_max=${t.worstWorkMs.toFixed(3)} ` +
              `period_ms_mean=${t.periodMs.toFixed(3)} period_ms_max=${t.longestPeriodMs.toFixed(3)} fps=${(1000 / t.periodMs).toFixed(1)} renderer="${renderer}"`);
} finally {
  await browser.close();
  await server.close();
}
