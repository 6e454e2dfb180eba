// The page's side of the browser build: what the game asks of the page (safe-area insets, the
// kind of device, orientation), the loading indicator, the game's trace for tests and tools
// (window.gameTrace), the recording of the pointer input with its download (window.gameRecording,
// ?record=1), and unlocking sound on the first taps.
'use strict';

(function () {
  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const safeArea = document.getElementById('safe-area');

  // Every parsed trace event, in order (see the game's trace format).
  window.gameTrace = [];
  window.gameReady = false;
  window.gameFrames = 0;  // frames the game has stepped (it stops counting while hidden)
  // With ?record=1: the pointer input the game's frames saw, as the lines of a replay file (one
  // JSON text a line; the first says the seed). `game --headless --replay FILE` plays it again.
  window.gameRecording = [];

  window.game = {
    // Inset in CSS pixels: 0 top, 1 right, 2 bottom, 3 left.
    safeInset(side) {
      const s = getComputedStyle(safeArea);
      const v = [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft][side];
      return parseFloat(v) || 0;
    },
    isPhone() {
      return navigator.maxTouchPoints > 0 && matchMedia('(pointer: coarse)').matches;
    },
    // As the game numbers them: 1 portrait, 2 upside down, 3 and 4 landscape; 0 unknown.
    orientation() {
      const t = screen.orientation && screen.orientation.type;
      if (t === 'portrait-primary') return 1;
      if (t === 'portrait-secondary') return 2;
      if (t === 'landscape-primary') return 3;
      if (t === 'landscape-secondary') return 4;
      return 0;
    },
    firstFrame() {
      window.gameReady = true;
      loading.classList.add('done');
    },
    traceLine(line) {
      try {
        window.gameTrace.push(JSON.parse(line));
      } catch (e) {
        window.gameTrace.push({ event: 'unparsed', line: line });
      }
    },
    recordingLine(line) {
      window.gameRecording.push(line);
    },
    stopped(status) {
      window.gameStopped = status;
      if (status !== 0) showFailure('The game could not start in this browser.');
    },
  };

  function showFailure(text) {
    loading.classList.remove('done');
    loading.classList.add('failed');
    loadingText.textContent = text;
  }

  // Browsers start sound suspended until a user gesture. A touchstart is not one, so resume on
  // the end of every tap or click; this also brings sound back after an app switch.
  const contexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (!Base) continue;
    window[name] = new Proxy(Base, {
      construct(target, args) {
        const ctx = Reflect.construct(target, args);
        contexts.push(ctx);
        return ctx;
      },
    });
  }
  function unlockSound() {
    for (const ctx of contexts) {
      if (ctx.state !== 'running' && ctx.state !== 'closed') ctx.resume().catch(() => {});
    }
  }
  for (const type of ['touchend', 'mouseup', 'keyup']) {
    document.addEventListener(type, unlockSound, { capture: true, passive: true });
  }

  // No page scrolling, pinch zoom, double-tap zoom or pull-to-refresh.
  for (const type of ['touchmove', 'gesturestart', 'dblclick']) {
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  }

  // The page's address may ask for a result screen at once (?result=clear or ?result=failed), for
  // looking at the result screens, or for the bot to play (?autoplay=1); for a seed (?seed=N, a
  // whole number, so that a run can be played again) and for a recording of the input
  // (?record=1); nothing else from the address reaches the game.
  const args = [];
  const query = new URLSearchParams(location.search);
  const result = query.get('result');
  if (result === 'clear' || result === 'failed') args.push('--force-result', result);
  else if (query.get('autoplay') === '1') args.push('--autoplay');
  const seed = query.get('seed');
  if (seed !== null && /^[0-9]{1,18}$/.test(seed)) args.push('--seed', seed);
  if (query.get('record') === '1') {
    args.push('--record', 'recording.jsonl');
    offerRecording();
  }

  // A small button in the corner saves the recording so far as a file.
  function offerRecording() {
    const button = document.createElement('button');
    button.id = 'save-recording';
    button.textContent = 'Save recording';
    button.style.cssText = 'position:absolute;top:calc(8px + env(safe-area-inset-top, 0px));' +
      'right:8px;z-index:2;font:bold 13px sans-serif;padding:6px 10px;border:0;' +
      'border-radius:6px;background:rgba(0,0,0,0.45);color:#fff;touch-action:manipulation;';
    button.addEventListener('click', () => {
      const text = window.gameRecording.join('\n') + '\n';
      const url = URL.createObjectURL(new Blob([text], { type: 'application/x-ndjson' }));
      const link = document.createElement('a');
      link.href = url;
      link.download = 'recording.jsonl';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
    });
    document.body.appendChild(button);
  }

  // The module's settings, read by game.js when it loads.
  window.Module = {
    arguments: args,
    canvas: document.getElementById('canvas'),
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => showFailure('The game stopped: ' + what),
  };
  window.addEventListener('error', (e) => {
    if (!window.gameReady) showFailure('The game could not load: ' + e.message);
  });
})();
