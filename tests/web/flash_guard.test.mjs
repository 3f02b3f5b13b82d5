// The page's flash guard keeps picshow's palette bursts at full speed, which
// change the whole picture's colours many times a second, to three flashes a
// second over any quarter of the canvas, and says so once; the setting, the
// option and the host key turn it off. It holds a strobing square over a
// quarter of a 10-degree field back and leaves a smaller one alone.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { canvasDigest, flashGuardNotice, openProgram, requireTestPage, startBrowser, waitForCanvasChange,
  waitForEnd } from './support.mjs';

let session;
before(async () => { session = await startBrowser(); });
after(async () => { await session?.close(); });

// Samples the canvas's relative luminance at every animation frame for the
// time, every step-th pixel each way, and counts each sample's transitions as
// WCAG 2.3.1 counts them: a swing of at least 0.1 from the last peak or valley,
// the darker side below 0.8, each the other way from the one before; two make
// a flash. A sample's first swing is no transition: it only says which way the
// pixel was heading, as the guard has known since the run began. Returns the largest share of the samples that made more than six
// transitions (three flashes) within a second, and the largest share that
// made two (one flash), with the count of frames sampled, and the most
// samples within a 10-degree field that made more than six, as a share of a
// quarter of the field's.
function countFlashes(page, milliseconds, step) {
  return page.evaluate((milliseconds, step) => new Promise(done => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const linear = value => {
      const level = value / 255;
      return level <= 0.04045 ? level / 12.92 : ((level + 0.055) / 1.055) ** 2.4;
    };
    const pixels = [];
    const times = [];
    const start = performance.now();
    const sample = now => {
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      times.push(now);
      let index = 0;
      for (let y = step / 2; y < canvas.height; y += step) {
        for (let x = step / 2; x < canvas.width; x += step, ++index) {
          const at = (y * canvas.width + x) * 4;
          const value = 0.2126 * linear(data[at]) + 0.7152 * linear(data[at + 1]) + 0.0722 * linear(data[at + 2]);
          if (!pixels[index]) pixels[index] = { low: value, high: value, direction: 0, transitions: [] };
          const pixel = pixels[index];
          const rise = pixel.direction <= 0 && value - pixel.low >= 0.1 && pixel.low < 0.8;
          const fall = pixel.direction >= 0 && pixel.high - value >= 0.1 && value < 0.8;
          if (rise || fall) {
            // The first swing only sets the way the pixel was heading, which the guard knew from before.
            if (pixel.direction !== 0) pixel.transitions.push(now);
            pixel.direction = rise ? 1 : -1;
            pixel.low = pixel.high = value;
          }
          pixel.low = Math.min(pixel.low, value);
          pixel.high = Math.max(pixel.high, value);
          // Only the extreme in the swing's own direction counts from here.
          if (pixel.direction > 0) pixel.low = value;
          if (pixel.direction < 0) pixel.high = value;
        }
      }
      if (now - start < milliseconds) {
        requestAnimationFrame(sample);
        return;
      }
      // The guard counts a second from the frames it lets through, which reach
      // the canvas and a sample a frame or more later, so the second here is
      // shorter by that.
      const second = 1000 - 150;
      let mostFlashing = 0;
      // The most samples flashing within a 10-degree field, 341 x 256 of the canvas's device pixels.
      let mostInAField = 0;
      const across = Math.ceil((canvas.width - step / 2) / step), down = pixels.length / across;
      const fieldAcross = Math.min(across, Math.floor(341 / step)), fieldDown = Math.min(down, Math.floor(256 / step));
      for (const end of times) {
        const flags = pixels.map(({ transitions }) =>
          transitions.filter(time => time > end - second && time <= end).length > 6 ? 1 : 0);
        mostFlashing = Math.max(mostFlashing, flags.reduce((sum, flag) => sum + flag, 0));
        for (let top = 0; top + fieldDown <= down; ++top) {
          for (let left = 0; left + fieldAcross <= across; ++left) {
            let within = 0;
            for (let row = top; row < top + fieldDown; ++row) {
              for (let column = left; column < left + fieldAcross; ++column) within += flags[row * across + column];
            }
            mostInAField = Math.max(mostInAField, within);
          }
        }
      }
      const fieldQuarter = fieldAcross * fieldDown / 4;
      const flashedOnce = pixels.filter(({ transitions }) => transitions.length >= 2).length;
      done({ flashing: mostFlashing / pixels.length, flashedOnce: flashedOnce / pixels.length, samples: times.length,
             inAField: mostInAField / fieldQuarter });
    };
    requestAnimationFrame(sample);
  }), milliseconds, step);
}

// Each way of turning the guard off, and the page's default.
const cases = [
  { name: 'by default', settings: {}, keys: [], guarded: true },
  { name: 'VGA_FLASH_GUARD=off', settings: { VGA_FLASH_GUARD: 'off' }, keys: [], guarded: false },
  { name: '?--flash-guard=off', settings: { '--flash-guard': 'off' }, keys: [], guarded: false },
  { name: 'Ctrl+F7', settings: {}, keys: ['ControlLeft', 'F7'], guarded: false },
  { name: '?--flash-guard=on over VGA_FLASH_GUARD=off', settings: { VGA_FLASH_GUARD: 'off', '--flash-guard': 'on' },
    keys: [], guarded: true },
];

for (const { name, settings, keys, guarded } of cases) {
  test(`picshow's bursts ${guarded ? 'held to three flashes a second' : 'flash'}: ${name}`, { timeout: 120000 },
       async () => {
    const page = await openProgram(session, 'picshow', { VGA_KEYS: 'a', ...settings });
    try {
      await waitForCanvasChange(page, await canvasDigest(page));
      if (keys.length) {
        await page.keyboard.down(keys[0]);
        await page.keyboard.press(keys[1]);
        await page.keyboard.up(keys[0]);
        await page.waitForFunction(() => document.title.endsWith('flash guard off'), { timeout: 30000 });
      }
      const counted = await countFlashes(page, 3000, 16);
      const measured = `${counted.samples} frames sampled in 3 s`;
      const messages = () => page.evaluate(() => document.getElementById('messages').textContent);
      if (guarded) {
        assert.ok(counted.flashing < 0.25, `${counted.flashing} of the canvas flashed over three times a second; ${measured}`);
        assert.ok(counted.inAField < 1,
                  `${counted.inAField} of a quarter of a 10-degree field flashed over three times a second; ${measured}`);
        // What the guard lets through still shows: the bursts change the whole picture.
        assert.ok(counted.flashedOnce > 0.25, `only ${counted.flashedOnce} of the canvas flashed at all; ${measured}`);
        assert.equal(await messages(), flashGuardNotice);
      } else {
        assert.ok(counted.flashing > 0.25, `only ${counted.flashing} of the canvas flashed over three times a second; ${measured}`);
        assert.ok(counted.inAField > 1, `only ${counted.inAField} of a quarter of a 10-degree field flashed; ${measured}`);
      }
      if (!guarded && !keys.length) assert.equal(await messages(), '');
    } finally {
      await page.close();
    }
  });
}

// The times at which the canvas's pixels showing these points of the picture
// (column, row of mode 13h's 320 x 200, in a 4:3 area in the middle of the
// canvas) changed colour, sampled at every animation frame for the time.
function colourChanges(page, milliseconds, points) {
  return page.evaluate((milliseconds, points) => new Promise(done => {
    const canvas = document.getElementById('screen');
    const context = canvas.getContext('2d');
    const width = Math.min(canvas.width, Math.round(canvas.height * 4 / 3));
    const height = Math.min(canvas.height, Math.round(canvas.width * 3 / 4));
    const left = Math.floor((canvas.width - width) / 2), top = Math.floor((canvas.height - height) / 2);
    const colourAt = ([column, row]) => {
      const x = left + Math.floor((column + 0.5) * width / 320), y = top + Math.floor((row + 0.5) * height / 200);
      return Array.from(context.getImageData(x, y, 1, 1).data).join(',');
    };
    const last = points.map(colourAt);
    const changes = points.map(() => []);
    const start = performance.now();
    const sample = now => {
      points.forEach((point, index) => {
        const colour = colourAt(point);
        if (colour !== last[index]) changes[index].push(now);
        last[index] = colour;
      });
      if (now - start < milliseconds) {
        requestAnimationFrame(sample);
      } else {
        done(changes);
      }
    };
    requestAnimationFrame(sample);
  }), milliseconds, points);
}

// The most of these times within a second, shorter by what a frame takes to reach a sample.
const mostInASecond = times => Math.max(0, ...times.map(end => times.filter(time => time > end - 850 && time <= end).length));

// The tests' strobe on a 640 x 480 page at two device pixels to a CSS pixel,
// so a canvas of 1280 x 960 device pixels: its 96 x 96 square covers over a
// quarter of a 10-degree field, its 12 x 12 one less, and no field holds much
// of both; both strobe ten times a second.
for (const { name, settings, guarded } of [
  { name: 'by default', settings: {}, guarded: true },
  { name: 'VGA_FLASH_GUARD=off', settings: { VGA_FLASH_GUARD: 'off' }, guarded: false },
]) {
  test(`the strobe's large square ${guarded ? 'held to three flashes a second' : 'flashes'}, the small one flashes: ${name}`,
       { timeout: 120000 }, async () => {
    requireTestPage('strobe');
    const page = await openProgram(session, 'strobe', settings, { width: 640, height: 480, deviceScaleFactor: 2 });
    try {
      await waitForCanvasChange(page, await canvasDigest(page));
      const [large, small] = await colourChanges(page, 3000, [[80, 100], [246, 100]]);
      const measured = `${mostInASecond(large)} changes of the large square in a second, ${mostInASecond(small)} of the small one`;
      if (guarded) {
        assert.ok(mostInASecond(large) <= 6, measured);
        assert.ok(large.length >= 4, measured);
      } else {
        assert.ok(mostInASecond(large) > 6, measured);
      }
      assert.ok(mostInASecond(small) > 6, measured);
    } finally {
      await page.close();
    }
  });
}

// The notice goes away after a few seconds while the program runs, so that it
// never covers the picture for good, and shows again once the run has ended.
test('the notice leaves the picture while the program runs, and shows again at its end', { timeout: 120000 }, async () => {
  const page = await openProgram(session, 'picshow', { VGA_KEYS: 'a' });
  const shown = () => page.evaluate(() => {
    const messages = document.getElementById('messages');
    return getComputedStyle(messages).display !== 'none' && messages.textContent;
  });
  try {
    await page.waitForFunction(() => document.getElementById('messages').textContent !== '', { timeout: 30000 });
    assert.equal(await shown(), flashGuardNotice);
    await page.waitForFunction(() => getComputedStyle(document.getElementById('messages')).display === 'none',
                               { timeout: 30000 });
    assert.equal(await page.evaluate(() => document.getElementById('status').dataset.status), undefined);
    await page.keyboard.down('ControlLeft');
    await page.keyboard.press('F9');
    await page.keyboard.up('ControlLeft');
    assert.equal((await waitForEnd(page)).status, '0');
    assert.equal(await shown(), flashGuardNotice);
  } finally {
    await page.close();
  }
});
