// The page's side of the browser build: what the game asks of the page (safe-area insets, the
// kind of device, orientation), the input laid over a text field being edited (so that a phone
// shows its keyboard), the loading indicator, the game's trace for tests and tools
// (window.gameTrace), the recording of the pointer input with its download (window.gameRecording,
// ?record=1), unlocking sound on the first taps, vibration, the drawing buffer's pixel ratio, and
// the service worker that keeps the game for playing offline (registered after the first frame).
'use strict';

(function () {
  // The drawing buffer has at most this many pixels per CSS pixel (see docs/ARCHITECTURE.md).
  const kMaxPixelRatio = 2;
  const query = new URLSearchParams(location.search);
  // ?haptics=0 turns vibration off.
  const haptics = query.get('haptics') !== '0';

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
      const icon = document.getElementById('icon');
      if (icon && icon.dataset.icon) icon.href = icon.dataset.icon;
      keepForOffline();
    },
    pixelRatio() {
      return Math.min(window.devicePixelRatio || 1, kMaxPixelRatio);
    },
    // A vibration of `pattern` (milliseconds on, off, ...), where the browser offers it, while the
    // page is shown and once the player has touched it (browsers refuse before); whether asked.
    vibrate(pattern) {
      if (!haptics || typeof navigator.vibrate !== 'function') return false;
      if (document.visibilityState === 'hidden') return false;
      if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return false;
      try {
        navigator.vibrate(pattern);
        return true;
      } catch (e) {
        return false;
      }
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
    // The program ended before its first frame (a bad address: `main` refused what it was given).
    exited(status) {
      if (window.gameReady || window.gameStopped !== undefined) return;
      window.gameStopped = status;
      showFailure('The game could not start' + (lastError ? ': ' + lastError : '.'));
    },
    textInput: makeTextInput(),
  };

  // A real input over the game's text field while it is edited: focused, it brings up a phone's
  // keyboard, and what is typed into it goes to the field. The game draws the field itself, so
  // the input shows nothing of its own. The game opens it (open), moves it with the field (move),
  // sets its text when the field changes it (setText) and closes it when the edit ends (close);
  // before every frame it asks what happened since (poll). Rectangles are CSS pixels from the
  // canvas's top-left corner; kinds are 0 text, 1 whole number, 2 decimal number.
  function makeTextInput() {
    const canvas = document.getElementById('canvas');
    let el = null;
    let edit = 0;  // the game's edit the input belongs to; 0 none
    let changed = false, ended = false, cancelled = false;
    let armed = null;  // a field held down: {kind, x, y, w, h}
    let early = 0;  // when the input was focused ahead of the game's edit (a tap's release)

    function element() {
      if (el) return el;
      el = document.createElement('input');
      el.id = 'text-input';
      el.type = 'text';
      el.autocomplete = 'off';
      el.spellcheck = false;
      el.setAttribute('autocorrect', 'off');
      el.setAttribute('autocapitalize', 'off');
      el.setAttribute('enterkeyhint', 'done');
      // 16px keeps phones from zooming the page toward it. The pointer goes through it to the
      // game, which handles presses (on the field and elsewhere) and the wheel itself.
      el.style.cssText = 'position:absolute; z-index:2; display:none; box-sizing:border-box;' +
        'pointer-events:none;' +
        'margin:0; padding:0; border:0; outline:none; background:transparent; color:transparent;' +
        'caret-color:transparent; font:16px sans-serif; -webkit-user-select:text; user-select:text;';
      el.addEventListener('input', () => { if (edit) changed = true; });
      el.addEventListener('keydown', (e) => {
        if (!edit) return;
        if (e.key === 'Enter') {
          e.preventDefault();
          ended = true;
          el.blur();
        } else if (e.key === 'Escape') {
          e.preventDefault();
          cancelled = true;
          el.blur();
        }
      });
      el.addEventListener('blur', () => { if (edit && !cancelled) ended = true; });
      document.body.appendChild(el);
      return el;
    }
    function place(x, y, w, h) {
      const r = canvas.getBoundingClientRect();
      const e = element();
      e.style.left = (r.left + x) + 'px';
      e.style.top = (r.top + y) + 'px';
      e.style.width = Math.max(w, 1) + 'px';
      e.style.height = Math.max(h, 1) + 'px';
    }
    function kindOf(e, kind) {
      e.inputMode = kind === 2 ? 'decimal' : kind === 1 ? 'numeric' : 'text';
    }
    function show() {
      const e = element();
      e.style.display = 'block';
      if (document.activeElement !== e) e.focus({ preventScroll: true });
    }
    function hide() {
      if (!el) return;
      el.style.display = 'none';
      if (document.activeElement === el) el.blur();
    }
    // Focusing within the release of a tap on a held field: some phones show their keyboard only
    // for a focus that a touch itself asked for. The game's edit follows in its next frame.
    function onRelease(x, y) {
      if (edit || !armed) return;
      const r = canvas.getBoundingClientRect();
      const a = armed;
      if (x < r.left + a.x || x > r.left + a.x + a.w || y < r.top + a.y || y > r.top + a.y + a.h) return;
      place(a.x, a.y, a.w, a.h);
      kindOf(element(), a.kind);
      element().value = '';
      show();
      early = performance.now();
      setTimeout(() => { if (!edit && performance.now() - early >= 900) hide(); }, 1000);
    }
    document.addEventListener('touchend', (e) => {
      const t = e.changedTouches && e.changedTouches[0];
      if (t) onRelease(t.clientX, t.clientY);
    }, { capture: true, passive: true });
    document.addEventListener('mouseup', (e) => onRelease(e.clientX, e.clientY),
                              { capture: true, passive: true });

    return {
      open(id, kind, text, limit, x, y, w, h) {
        edit = id;
        changed = ended = cancelled = false;
        const e = element();
        kindOf(e, kind);
        if (limit > 0) e.maxLength = limit; else e.removeAttribute('maxlength');
        e.value = text;
        place(x, y, w, h);
        show();
        e.setSelectionRange(e.value.length, e.value.length);
      },
      move(x, y, w, h) { if (edit) place(x, y, w, h); },
      setText(text) {
        if (!edit || !el || el.value === text) return;
        el.value = text;
        el.setSelectionRange(text.length, text.length);
      },
      close() {
        edit = 0;
        hide();
      },
      arm(on, kind, x, y, w, h) { armed = on ? { kind, x, y, w, h } : null; },
      focused() { return !!el && document.activeElement === el; },
      poll(id) {
        if (!edit || id !== edit) return { flags: 0 };
        const flags = (changed ? 1 : 0) | (ended ? 2 : 0) | (cancelled ? 4 : 0);
        changed = ended = cancelled = false;
        if (!(flags & 1)) return { flags };
        // The caret in characters, as the game counts them (not UTF-16 units).
        const caret = Array.from(el.value.slice(0, el.selectionEnd ?? el.value.length)).length;
        return { flags, text: el.value, caret };
      },
    };
  }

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
  // looking at the result screens, for the bot to play (?autoplay=1), or for a showcase scene
  // (?scene=ShowcaseFields: a name of letters only, which the game checks against its scenes);
  // for a seed (?seed=N, a whole number, so that a run can be played again), for a recording
  // of the input (?record=1) and for the debug panel's button (?debug=1: testers only, the page a
  // player opens has none); nothing else from the address reaches the game.
  const args = [];
  const result = query.get('result');
  if (result === 'clear' || result === 'failed') args.push('--force-result', result);
  else if (query.get('autoplay') === '1') args.push('--autoplay');
  const scene = query.get('scene');
  if (scene && /^Showcase[A-Za-z]{0,40}$/.test(scene)) args.push('--scene', scene);
  const seed = query.get('seed');
  if (seed !== null && /^[0-9]{1,18}$/.test(seed)) args.push('--seed', seed);
  if (query.get('record') === '1') {
    args.push('--record', 'recording.jsonl');
    offerRecording();
  }
  if (query.get('debug') !== '1') args.push('--no-debug-button');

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

  // The game program's own script names its program file (both are named by their content).
  function programFile(name) {
    const script = document.getElementById('game-script');
    return (name.endsWith('.wasm') && script && script.dataset.wasm) || name;
  }

  // The program's last line of its own ("game: there is no scene 'ShowcaseX'"), for the failure.
  let lastError = '';

  // The module's settings, read by game.js when it loads. The program is built to read these
  // alone (app/CMakeLists.txt: INCOMING_MODULE_JS_API): a new one is to be named there too.
  window.Module = {
    arguments: args,
    canvas: document.getElementById('canvas'),
    locateFile: programFile,
    print: (text) => console.log(text),
    printErr: (text) => {
      if (text.startsWith('game: ')) lastError = text.slice(6);
      console.warn(text);
    },
    onAbort: (what) => showFailure('The game stopped: ' + what),
    // Called when `main` returns, which it does only when it refused to start.
    quit: (status, toThrow) => {
      window.game.exited(status);
      throw toThrow;
    },
  };
  window.addEventListener('error', (e) => {
    if (!window.gameReady) showFailure('The game could not load: ' + e.message);
  });

  // Once the game is on screen, a service worker (sw.js) keeps this build's files, so that the
  // next start needs no network; it takes a new build when one is published, for the start after.
  // Registering waits for an idle moment, so that a first visit's first frames go first.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    const register = () => {
      navigator.serviceWorker.register('sw.js').catch((e) => {
        console.warn('The game cannot be kept for playing offline: ' + e.message);
      });
    };
    if (window.requestIdleCallback) requestIdleCallback(register, { timeout: 2000 });
    else setTimeout(register, 500);
  }
})();
