// The page around a program built for the web: its settings from the query
// string, the canvas the display draws into, the keys, the speaker, the
// screenshots and how the program ended. The program's main and the program
// itself run on threads of their own (web workers); this runs on the page's.
'use strict';

(() => {
  const program = document.body.dataset.program;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const messages = document.getElementById('messages');
  const status = document.getElementById('status');

  // What the program says on standard error, here and in the console.
  // Once the run has ended, the only lines left are the runtime's own about
  // workers that its end stopped mid-step (it frees their memory before it
  // stops them): the console has them, the page keeps the run's own.
  // While the program runs, its lines go away after a few seconds, so that
  // they never cover its picture for good; its end shows them all again.
  let ended = false;
  const messageSeconds = 6;
  let messageTimer = 0;
  function say(line) {
    console.error(line);
    if (ended) return;
    messages.textContent += (messages.textContent ? '\n' : '') + line;
    messages.hidden = false;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { messages.hidden = !ended; }, messageSeconds * 1000);
  }

  // The canvas keeps one backing pixel for each device pixel, so that the
  // display's scaling is the last and the browser resamples nothing. A zoom
  // or a move to another screen changes the device pixels alone.
  function fitCanvas() {
    const box = canvas.getBoundingClientRect();
    const width = Math.round(box.width * devicePixelRatio);
    const height = Math.round(box.height * devicePixelRatio);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      wakeFrames();
    }
  }
  function watchPixelRatio() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
      fitCanvas();
      watchPixelRatio();
    }, { once: true });
  }
  new ResizeObserver(fitCanvas).observe(canvas);
  watchPixelRatio();

  let image = null;
  // The picture's rows firstRow to endRow - 1 anew; the others stand as they were.
  function showPicture(pixels, left, top, width, height, firstRow, endRow) {
    if (!image || image.width !== width || image.height !== height) image = context.createImageData(width, height);
    const start = firstRow * width * 4;
    image.data.set(Module.HEAPU8.subarray(pixels + start, pixels + endRow * width * 4), start);
    context.putImageData(image, left, top, 0, firstRow, width, endRow - firstRow);
  }
  // Black all over, before the picture is laid out anew.
  function clearCanvas() {
    context.fillStyle = 'black';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }

  // The speaker: a square wave whose changes the display hands over at each
  // frame, each with the time it happened on the performance clock. They are
  // played a little later than they happened, all by the same lead, so that a
  // tone lasts as long as the program sounded it. A second after the speaker
  // falls silent the audio stops, as a running audio graph costs the page a
  // share of a core; the next change starts it again and waits for it.
  const speaker = { context: null, oscillator: null, gain: null, offset: null, sounding: false, toneScheduled: false,
                    placedUntil: 0, resuming: false, waiting: [], quietTimer: 0 };
  const loudness = 0.25;
  const fadeSeconds = 0.001;
  const leadSeconds = 0.04;
  // The audio clock is read in steps; only a larger drift moves the lead.
  const driftSeconds = 0.03;
  const quietSeconds = 1;
  // What waits for the audio to start, at most: the newest changes decide.
  const waitingChanges = 256;

  // Browsers start a page's audio only once the person has pressed a key or
  // clicked, unless told otherwise; until then the speaker is silent.
  function openAudio() {
    const audio = new AudioContext();
    const oscillator = audio.createOscillator();
    oscillator.type = 'square';
    const gain = audio.createGain();
    gain.gain.value = 0;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    Object.assign(speaker, { context: audio, oscillator, gain });
    stopWhenQuiet();
  }

  function stopWhenQuiet() {
    clearTimeout(speaker.quietTimer);
    if (speaker.sounding) return;
    speaker.quietTimer = setTimeout(() => {
      if (!speaker.sounding && !speaker.resuming) speaker.context.suspend();
    }, quietSeconds * 1000);
  }

  function startAudio() {
    if (speaker.context.state === 'suspended') speaker.context.resume().then(stopWhenQuiet, () => {});
  }

  function scheduleSpeakerChange(whenMs, frequency) {
    const audio = speaker.context;
    const offset = audio.currentTime + leadSeconds - performance.now() / 1000;
    // The lead follows the clocks between tones only: moved within one, it would change its length.
    if (speaker.offset === null || (!speaker.toneScheduled && Math.abs(offset - speaker.offset) > driftSeconds)) {
      speaker.offset = offset;
    }
    // A change that reaches the page later than the lead allows, as on a busy
    // machine, moves the lead on by as much, so the tone still lasts as long.
    speaker.offset = Math.max(speaker.offset, audio.currentTime - whenMs / 1000);
    // Changes play in the order they came, none before one already placed.
    const at = Math.max(whenMs / 1000 + speaker.offset, speaker.placedUntil);
    speaker.placedUntil = at;
    const sounding = frequency > 0 && frequency < audio.sampleRate / 2;
    speaker.toneScheduled = sounding;
    if (sounding) speaker.oscillator.frequency.setValueAtTime(frequency, at);
    speaker.gain.gain.setTargetAtTime(sounding ? loudness : 0, at, fadeSeconds);
  }

  function playSpeakerChange(whenMs, frequency) {
    const audio = speaker.context;
    speaker.sounding = frequency > 0;
    stopWhenQuiet();
    if (audio.state === 'running' && !speaker.resuming) {
      scheduleSpeakerChange(whenMs, frequency);
      return;
    }
    speaker.waiting.push([whenMs, frequency]);
    if (speaker.waiting.length > waitingChanges) speaker.waiting.shift();
    if (speaker.resuming) return;
    // A stopped clock cannot place the changes: they wait for it to run again.
    speaker.resuming = true;
    audio.resume().then(() => {
      speaker.resuming = false;
      speaker.offset = null;
      for (const [when, waitingFrequency] of speaker.waiting.splice(0)) scheduleSpeakerChange(when, waitingFrequency);
      stopWhenQuiet();
    }, () => { speaker.resuming = false; });
  }

  // The keyboard goes to the display, which keeps the host keys for itself and
  // gives the program the rest, but for the system's (with the Windows or
  // Command key).
  let leftAltDown = false;

  // The bits the display takes with a key: its modifiers, and whether it repeats.
  function keyBits(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey && leftAltDown ? 4 : 0) |
           (event.getModifierState('NumLock') ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0) |
           (event.altKey ? 32 : 0) | (event.repeat ? 64 : 0);
  }

  // A screenshot the display made, as a download.
  function offerDownload(bytes, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    link.download = name;
    link.click();
    URL.revokeObjectURL(link.href);
  }

  function keyDown(event) {
    if (event.metaKey) return;
    event.preventDefault();
    startAudio();
    wakeFrames();
    if (event.code === 'AltLeft') leftAltDown = true;
    Module.ccall('web_display_key_down', null, ['string', 'string', 'number'], [event.code, event.key, keyBits(event)]);
  }

  function keyUp(event) {
    if (event.code === 'AltLeft') leftAltDown = false;
    if (event.metaKey) return;
    event.preventDefault();
    Module.ccall('web_display_key_up', null, ['string'], [event.code]);
  }

  // The mouse over the canvas goes to the display as a point in the canvas's
  // device pixels with the buttons held; a drag past the canvas's edge stays
  // the canvas's. The right button is the program's, not the page's menu.
  function pointerEvent(event) {
    if (event.type === 'pointerdown') canvas.setPointerCapture(event.pointerId);
    const box = canvas.getBoundingClientRect();
    Module._web_display_mouse((event.clientX - box.left) * devicePixelRatio, (event.clientY - box.top) * devicePixelRatio,
                              event.buttons);
    wakeFrames();
  }
  const pointerEvents = ['pointermove', 'pointerdown', 'pointerup'];
  function noMenu(event) { event.preventDefault(); }

  // The page's pointer is hidden while the program shows its own.
  function showPagePointer(shown) { canvas.style.cursor = shown ? '' : 'none'; }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen();
    }
  }

  // The display looks at the machine at each animation frame. Once the screen
  // has been still for a while it lets the frames sleep, and main's thread
  // wakes them when the screen or the speaker changes; so do a key and a resize.
  let running = false;
  let asleep = false;
  function frame() {
    if (!running) return;
    if (Module._web_display_refresh(canvas.width, canvas.height)) {
      requestAnimationFrame(frame);
    } else {
      asleep = true;
    }
  }

  function wakeFrames() {
    if (!running || !asleep) return;
    asleep = false;
    requestAnimationFrame(frame);
  }

  function start() {
    running = true;
    openAudio();
    addEventListener('keydown', keyDown, true);
    addEventListener('keyup', keyUp, true);
    addEventListener('pointerdown', startAudio, true);
    for (const type of pointerEvents) canvas.addEventListener(type, pointerEvent);
    canvas.addEventListener('contextmenu', noMenu);
    addEventListener('blur', () => { leftAltDown = false; });
    requestAnimationFrame(frame);
  }

  function end(exitStatus, line) {
    running = false;
    ended = true;
    clearTimeout(messageTimer);
    messages.hidden = false;
    removeEventListener('keydown', keyDown, true);
    removeEventListener('keyup', keyUp, true);
    for (const type of pointerEvents) canvas.removeEventListener(type, pointerEvent);
    canvas.removeEventListener('contextmenu', noMenu);
    showPagePointer(true);
    // A program may end with its speaker on; the page falls silent after what it played.
    if (speaker.context) playSpeakerChange(performance.now(), 0);
    status.dataset.status = exitStatus;
    status.textContent = line;
    document.title = `${program} (ended)`;
  }

  // Threads share the program's memory only where the page is isolated from
  // other sites' pages, which its server says in two headers. Where it does
  // not, a service worker of the page's own adds them, once, and the page
  // loads again; where that cannot be (a page opened from a folder), it says so.
  const isolationTried = 'isolation worker tried';
  if (!crossOriginIsolated) {
    const workerCanServe = 'serviceWorker' in navigator && isSecureContext && location.protocol !== 'file:';
    if (workerCanServe && !sessionStorage.getItem(isolationTried)) {
      sessionStorage.setItem(isolationTried, 'yes');
      navigator.serviceWorker.register('isolation_worker.js').then(() => navigator.serviceWorker.ready)
        .then(() => location.reload(), () => location.reload());
      return;
    }
    end('', `${program} needs to be served with the headers "Cross-Origin-Opener-Policy: same-origin" and ` +
            '"Cross-Origin-Embedder-Policy: require-corp" (see docs/web.md).');
    return;
  }
  sessionStorage.removeItem(isolationTried);

  // The query string's VGA_ settings are the program's environment, and its
  // options (?--cpu=386, ?--help) its command line. A key script too long for
  // an address comes from a file the page fetches, named by VGA_KEYS_URL.
  const query = [...new URLSearchParams(location.search)];
  const keysUrlName = 'VGA_KEYS_URL';
  const settings = query.filter(([name]) => name.startsWith('VGA_') && name !== keysUrlName);
  const options = query.filter(([name]) => name.startsWith('--')).map(([name, value]) => value ? `${name}=${value}` : name);
  const keysUrl = query.find(([name]) => name === keysUrlName)?.[1];

  // What keeps the program from starting ends the page as a bad setting ends a run.
  function refuse(line) {
    say(line);
    end(2, `${program} ended with status 2.`);
  }

  // The script is a file on the page's own server: a link to the page cannot
  // make it fetch from another site, nor an address that is none hang it.
  function onThisServer(address) {
    try {
      const found = new URL(address, location.href);
      return found.origin === location.origin ? found : null;
    } catch {
      return null;
    }
  }
  const keysLocation = keysUrl === undefined ? null : onThisServer(keysUrl);
  if (keysUrl === undefined) {
    load();
  } else if (settings.some(([name]) => name === 'VGA_KEYS') || options.some(option => /^--keys(=|$)/.test(option))) {
    refuse(`${keysUrlName}: a key script is given in the address too; give it one way`);
  } else if (!keysLocation) {
    refuse(`${keysUrlName}: '${keysUrl}' is not a file on this page's server`);
  } else {
    fetch(keysLocation)
      .then(response => {
        if (!response.ok) throw new Error(`${response.status} ${response.statusText}`.trim());
        return response.text();
      })
      .then(script => {
        settings.push(['VGA_KEYS', script]);
        load();
      }, error => refuse(`${keysUrlName}: cannot fetch '${keysUrl}': ${error.message}`));
  }

  function load() {
    window.Module = {
      thisProgram: program,
      arguments: options,
      preRun: [() => { for (const [name, value] of settings) Module.ENV[name] = value; }],
      print: line => console.log(line),
      printErr: say,
      onRuntimeInitialized: start,
      onExit: exitStatus => end(exitStatus, `${program} ended with status ${exitStatus}.`),
      onAbort: what => end('aborted', `${program} stopped: ${what}`),
      showPicture,
      clearCanvas,
      toggleFullScreen,
      showPagePointer,
      playSpeakerChange,
      offerDownload,
      wakeFrames,
    };
    const script = document.createElement('script');
    script.src = `${program}.js`;
    document.body.append(script);
  }
})();
