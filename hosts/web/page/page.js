// The page around the game: the canvas, the keys, the touch buttons, gamepads, the sound,
// loading, offline play and the end. The program (web_host.cpp) calls Module.page; the page
// never calls into the program: it queues keys that the program pulls once a frame, and it plays
// the samples it is handed.
'use strict';

var Module = (() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  let image = context.createImageData(320, 200);
  const box = $('box');

  // What the page shows and has played, for anyone who looks (the browser test does).
  const page = {
    frames: 0,
    firstFrameMs: null,
    keyWaits: 0,
    keyWaitPixels: null,  // the canvas as the program began its latest wait for a key
    exitStatus: null,
    exitUs: null,  // the machine time of the end
    error: null,
    // The keys that went to the machine, as a script the headless runner plays to the same end.
    record: [],
    // made: samples of sound (not silence) the program handed once there was a gesture; the
    // worklet reports how many it heard, and the rest of its figures.
    audio: { state: 'none', ran: false, resting: false, sampleRate: 0, underruns: 0, played: 0,
      peak: 0, skipped: 0, made: 0, heard: 0 },
  };
  window.riddleCastle = page;

  const showMessage = (text) => {
    $('status').textContent = text;
    $('message').hidden = false;
  };

  // 4:3 in the largest box that fits, as the monitor stretched 320 x 200.
  const fit = () => {
    let w = box.clientWidth;
    let h = Math.floor((w * 3) / 4);
    if (h > box.clientHeight) {
      h = box.clientHeight;
      w = Math.floor((h * 4) / 3);
    }
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
  };
  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', fit);

  // Keys: KeyboardEvent.code names the position; the program turns it into the PC's scan code.
  const queue = [];
  const held = new Set();
  let ended = false;
  // locks: the keyboard's Caps Lock and Num Lock, when the event knows them.
  const push = (code, down, locks) => {
    if (ended || queue.length >= 256) return;
    queue.push({ code, down, ...locks });
  };
  // The browser keeps its own reload, full screen and developer keys, and its shortcuts.
  const browserKeys = new Set(['F5', 'F11', 'F12']);
  const onKey = (e) => {
    if (e.ctrlKey || e.metaKey || browserKeys.has(e.code) || !e.code) return;
    e.preventDefault();
    const locks = { caps: e.getModifierState('CapsLock'), num: e.getModifierState('NumLock') };
    if (e.type === 'keydown') {
      held.add(e.code);
      push(e.code, true, locks);
    } else if (held.delete(e.code)) {
      push(e.code, false, locks);
    }
  };
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  // Keys held while the page loses the keyboard would stay down in the game.
  window.addEventListener('blur', () => {
    for (const code of held) push(code, false);
    held.clear();
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  // Touch: the same codes as the keyboard, from buttons below the picture.
  const touch = $('touch');
  if (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches) {
    touch.classList.add('shown');
  }
  for (const button of touch.querySelectorAll('button')) {
    const code = button.dataset.code;
    let down = false;
    const release = () => {
      if (down) push(code, false);
      down = false;
    };
    button.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      button.setPointerCapture(e.pointerId);
      down = true;
      push(code, true);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  // Gamepads (the Gamepad API's standard layout), polled once a frame: the d-pad and the left
  // stick are the arrow keys, the south button Enter, the east button Esc, start Space, the left
  // and right shoulder buttons 1 and 2. A key goes down when the first of its controls is
  // pressed on any pad and up when the last is let go.
  const padButtons = { 0: 'Enter', 1: 'Escape', 9: 'Space', 4: 'Digit1', 5: 'Digit2',
    12: 'ArrowUp', 13: 'ArrowDown', 14: 'ArrowLeft', 15: 'ArrowRight' };
  const stickAt = 0.5;  // how far the stick leans before it counts as an arrow
  const padHeld = new Set();
  const pollPads = () => {
    const now = new Set();
    for (const pad of navigator.getGamepads()) {
      if (!pad || !pad.connected) continue;
      for (const [index, code] of Object.entries(padButtons)) {
        const b = pad.buttons[index];
        if (b && (b.pressed || b.value > 0.5)) now.add(code);
      }
      const [x = 0, y = 0] = pad.axes;
      if (x <= -stickAt) now.add('ArrowLeft');
      if (x >= stickAt) now.add('ArrowRight');
      if (y <= -stickAt) now.add('ArrowUp');
      if (y >= stickAt) now.add('ArrowDown');
    }
    for (const code of padHeld) if (!now.has(code)) push(code, false);
    for (const code of now) if (!padHeld.has(code)) push(code, true);
    padHeld.clear();
    for (const code of now) padHeld.add(code);
    if (!ended) requestAnimationFrame(pollPads);
  };
  if (typeof navigator.getGamepads === 'function') requestAnimationFrame(pollPads);

  $('full').addEventListener('click', (e) => {
    e.currentTarget.blur();
    const stage = $('stage');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
    canvas.focus();
  });
  $('again').addEventListener('click', () => location.reload());

  // Sound: the samples go to an AudioWorklet that plays them from a ring of about 40 ms. After a
  // second of silence the audio context rests (the browser's audio threads cost more than the
  // game does) and wakes at the next sound; what comes while it wakes waits for it.
  let audioContext = null;
  let player = null;
  let inputRate = 0;
  let gesture = false;
  let resting = false;
  let quiet = 0;  // samples of silence in a row
  let waiting = [];  // chunks for a context that is not running yet
  let waitingSamples = 0;
  // The browser lets the sound start only in an event it counts as a gesture: a key's press, but
  // a touch's release (pointerup, touchend, click), not its press. Every such event tries again
  // while the context has not started.
  const resumeAudio = () => {
    const activation = navigator.userActivation;
    if (activation && !activation.isActive) return;
    gesture = true;
    if (audioContext && audioContext.state === 'suspended' && !resting) audioContext.resume();
  };
  for (const type of ['keydown', 'pointerup', 'touchend', 'click']) {
    window.addEventListener(type, resumeAudio, { capture: true, passive: true });
  }
  const post = (chunk) => player.port.postMessage(chunk, [chunk.buffer]);
  const flushWaiting = () => {
    for (const chunk of waiting) post(chunk);
    waiting = [];
    waitingSamples = 0;
  };
  const openAudio = async (rate) => {
    inputRate = rate;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.AudioWorkletNode) {
      page.audio.state = 'unavailable';
      return;
    }
    try {
      audioContext = new Context({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (e) {
      audioContext = new Context({ latencyHint: 'interactive' });  // the worklet resamples
    }
    page.audio.sampleRate = audioContext.sampleRate;
    const update = () => {
      page.audio.state = audioContext.state;
      if (audioContext.state === 'running') {
        page.audio.ran = true;
        if (player) flushWaiting();
      }
    };
    audioContext.addEventListener('statechange', update);
    update();
    try {
      await audioContext.audioWorklet.addModule('ring-player.js');
      const node = new AudioWorkletNode(audioContext, 'ring-player', {
        numberOfInputs: 0,
        outputChannelCount: [1],
        processorOptions: { inputRate: rate, latencyMs: 40 },
      });
      node.port.onmessage = (e) => Object.assign(page.audio, e.data);
      node.connect(audioContext.destination);
      player = node;
    } catch (e) {
      page.audio.state = 'unavailable';
      return;
    }
    if (gesture) audioContext.resume();
  };
  const playSamples = (samples) => {
    if (!player || ended || !gesture) return;  // no gesture yet: the browser keeps the page quiet
    let sound = 0;
    for (let i = 0; i < samples.length; i++) if (samples[i] !== 0) sound++;
    page.audio.made += sound;
    quiet = sound > 0 ? 0 : quiet + samples.length;
    if (resting) {
      if (sound === 0) return;
      resting = false;
      page.audio.resting = false;
      player.port.postMessage('restart');  // the ring's old silence goes; it primes afresh
      audioContext.resume();
    } else if (audioContext.state === 'running' && quiet > inputRate) {
      resting = true;
      page.audio.resting = true;
      audioContext.suspend();
      return;
    }
    const f = new Float32Array(samples.length);
    for (let i = 0; i < samples.length; i++) f[i] = samples[i] / 32768;
    if (audioContext.state === 'running') {
      flushWaiting();
      post(f);
      return;
    }
    // Not yet running (resume() has not resolved): kept, at most what the ring holds.
    waiting.push(f);
    waitingSamples += f.length;
    while (waitingSamples > 32768) waitingSamples -= waiting.shift().length;
  };

  const module = {
    page: {
      open(rate) {
        openAudio(rate);
      },
      nextKey() {
        return queue.shift() || null;
      },
      draw(rgba, width, height, keyWait) {
        // 320 x 200, or 640 x 400 for the text screen; the page shows either at 4:3.
        if (canvas.width !== width || canvas.height !== height) {
          canvas.width = width;
          canvas.height = height;
          image = context.createImageData(width, height);
        }
        image.data.set(rgba);
        context.putImageData(image, 0, 0);
        page.frames++;
        if (page.firstFrameMs === null) {
          page.firstFrameMs = performance.now();
          $('message').hidden = true;
          canvas.focus();
          keepOffline();
        }
        if (keyWait) {
          page.keyWaitPixels = context.getImageData(0, 0, width, height).data;
          page.keyWaits++;
        }
      },
      audio(samples) {
        playSamples(samples);
      },
      keySent(line) {
        page.record.push(line);
      },
      ended(status, us) {
        ended = true;
        page.exitStatus = status;
        page.exitUs = us;
        // 255 is also the status of a missing riddle file, which the program says in its output.
        const output = $('output').textContent !== '';
        const what = {
          0: 'The game is over.',
          1: 'You left the game from its menu.',
          255: output ? null : 'The game is over: a wrong answer turned the hero to stone.',
        };
        $('end-text').textContent =
          (what[status] || 'The game stopped.') + ' (exit status ' + status + ')';
        $('end').hidden = false;
        $('again').focus();
        if (audioContext) setTimeout(() => audioContext.suspend(), 200);
      },
    },
    print(text) {
      console.log(text);
      $('output').textContent += text + '\n';
    },
    printErr(text) {
      console.warn(text);
    },
    setStatus(text) {
      // "Downloading data... (done/total)" while the game's data arrive.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) {
        $('progress').value = Number(m[1]) / Number(m[2]);
        $('status').textContent = 'Loading the game… ' + Math.round((100 * m[1]) / m[2]) + '%';
      } else if (text) {
        $('status').textContent = text;
      }
    },
    onAbort(what) {
      page.error = String(what);
      showMessage('The game stopped with an error: ' + what);
    },
  };

  // The site kept for offline play (sw.js), registered once the game runs, so that filling the
  // cache does not slow the first visit's loading.
  page.offline = 'none';  // 'registered', then 'controlled' once the worker serves the page
  const keepOffline = () => {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    if (navigator.serviceWorker.controller) page.offline = 'controlled';
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      page.offline = 'controlled';
    });
    navigator.serviceWorker.register('sw.js').then(
      () => {
        if (page.offline === 'none') page.offline = 'registered';
      },
      (e) => {
        page.offline = 'failed: ' + e;
      });
  };

  // A failure while the game loads, which would otherwise reach only the console.
  const loadFailed = (text) => {
    if (page.firstFrameMs !== null || page.error) return;
    page.error = text;
    $('progress').hidden = true;
    showMessage(text);
  };
  const because = (reason) => {
    const text = String(reason || 'a script failed');
    loadFailed('The game could not be loaded: ' + text + (/[.!?]$/.test(text) ? '' : '.'));
  };
  window.addEventListener('error', (e) => because(e.message));
  window.addEventListener('unhandledrejection', (e) => because(e.reason));

  fit();
  if (location.protocol === 'file:') {
    // Browsers load WebAssembly and data only over HTTP(S).
    $('progress').hidden = true;
    showMessage(
      'The game must be served by a web server: opened from disk, the browser will not load it. ' +
        'Run "make serve" in the game\'s source folder and open http://127.0.0.1:8000/, or put ' +
        'this folder on any static web server (for example "python3 -m http.server" run in it) ' +
        'and open its address.');
  } else if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    $('progress').hidden = true;
    showMessage(
      'This browser cannot run WebAssembly, which the game needs. ' +
        'Any current desktop or phone browser can.');
  } else {
    const script = document.createElement('script');
    script.src = 'riddle-castle.js';
    script.onerror = () => showMessage('The game could not be loaded (riddle-castle.js).');
    document.body.appendChild(script);
  }
  return module;
})();
