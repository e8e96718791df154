//# allFunctionsCalledOnLoad
// The page around the editor: the canvas it draws on, the pointer and keys
// it hears, and the files of its in-memory folder (open, drop, download,
// write back, the built-in samples). The editor itself is
// vornel.js/vornel.wasm (host/web); in the single file vornel.html both
// are inline.
// (The first line: Chromium compiles the whole script as it streams in.)
'use strict';

var Module = (function () {
  var FOLDER = '/crops';
  var IMPORT_DUMP = 'eapicout.raw';  // written by every PCX import: listed, not offered
  var ACCEPTED = /\.(crp|pcx|png|gif|bmp|jpe?g)$/i;
  var PROMPT_CHARS = 255;  // the longest name the Load and Import prompts take
  var RESERVED = '.vornel-';  // the editor's own temporary files start so
  var CROP_BYTES = 5890;
  // The folder lives in the tab's memory, and a file goes through it twice
  // on the way in; crops and pictures are far smaller than this.
  var MAX_BYTES = 64 * 1048576;
  var SAMPLES = '/share/vornel/samples/';
  var SAMPLE_NAMES = ['wheat', 'maize', 'tomato'];
  var FILL_KEY = 'vornel.fill';
  // The site loads this script from its file; the single file has it inline.
  var STARTED_FROM_SITE = !!(document.currentScript && document.currentScript.src);

  // The page's controls wait in their template until the editor's first
  // frame has shown: their first layout, and with it the first text's fonts,
  // would otherwise come before that frame. Until they are put in, byId
  // finds them in the fragment they wait in. Should the start take long,
  // they come anyway, to say so; in a narrow window they come just before
  // the first frame.
  var controls = document.importNode(document.getElementById('controls').content, true);
  var controlsIn = false;
  var CONTROLS_AT_LATEST_MS = 250;
  function byId(id) { return document.getElementById(id) || controls.getElementById(id); }
  var header = controls.querySelector('header');
  function putControls() {
    if (controlsIn) return;
    controlsIn = true;
    document.body.insertBefore(header, stage);
    document.body.insertBefore(controls, stage.nextSibling);
    fitCanvas();
  }
  setTimeout(putControls, CONTROLS_AT_LATEST_MS);

  var canvas = byId('screen');
  var ctx = canvas.getContext('2d', { alpha: false });
  var statusLine = byId('status');
  var fileList = byId('files');
  var fileInput = byId('file-input');
  var openButton = byId('open');
  var dropCover = byId('drop-cover');
  var stage = byId('stage');
  var fillChoice = byId('fill-choice');
  var fillBox = byId('fill');
  var filesToggle = byId('files-toggle');
  var sampleMenu = byId('samples');
  var notice = byId('notice');

  var printedEarly = [];       // the editor's lines for the console before its first frame
  function printEarlyLines() {
    printedEarly.forEach(function (text) { console.log(text); });
    printedEarly = [];
  }
  var sized = false;           // the canvas has the size of the editor's screen
  var rows = 0;
  var keyBuffer = 0;           // 32 bytes in the editor's memory for a key's name
  var known = {};              // name -> what the folder held last time we looked
  var handles = {};            // name -> FileSystemFileHandle, where the browser gave one
  var pictureStamps = {};      // name -> when a picture with a handle was last read, and its size
  var unsaved = false;         // a Save would change the crop's file (the editor's "*")
  var writesInFlight = 0;
  var ended = false;
  var startName = '';          // the crop the editor starts on, once the title is left
  var keptStart = '';          // the crop of the kept changes the editor starts on after a reload
  var readyNow = null;         // called once the editor's memory and folder are there
  var ready = new Promise(function (resolve) { readyNow = resolve; });

  var M = {
    canvas: canvas,
    vornelEvents: [],
    vornelWake: null,
    // What the editor prints before its first frame (its banner) goes to
    // the console once that frame shows: a console with its tools open
    // would hold the frame up.
    print: function (text) {
      if (M.vornelFirstFrameMs) console.log(text); else printedEarly.push(text);
    },
    // Once the page has said why the editor stopped, the loader's own words stay in the console.
    printErr: function (text) {
      console.warn(text);
      if (ended) return;
      say(text, true);
      programSaid = true;
    },
  };

  // The last status is the editor's own words (about the crop it started
  // on): they go once the crop they describe is replaced.
  var programSaid = false;
  function say(text, isError) {
    programSaid = false;
    statusLine.textContent = text;
    statusLine.className = isError ? 'error' : '';
  }

  // What the user must not miss: in the status line and in a box.
  function tell(lines) {
    if (!lines.length) return;
    putControls();
    say(lines[lines.length - 1], true);
    byId('notice-text').textContent = lines.join('\n');
    if (!notice.open) {
      if (notice.showModal) notice.showModal(); else notice.setAttribute('open', '');
    }
  }

  // ---- a program that cannot start ----

  function cannotStart(why) {
    printEarlyLines();
    if (ended) return;
    ended = true;
    canvas.hidden = true;
    var what = 'The editor could not start: ' + why + '. ';
    if (location.protocol === 'file:' && STARTED_FROM_SITE)
      what += 'This page was opened from disk, and browsers do not load its program (vornel.wasm) from a file. ' +
        'Open vornel.html instead (the whole page in one file, beside the site folder), or serve this folder ' +
        'from a web server (make web-serve).';
    else
      what += 'Reload the page; should that not help, use a current Chrome, Edge, Firefox or Safari.';
    tell([what]);
  }
  M.onAbort = function (what) { cannotStart(String(what || 'the program stopped while loading')); };
  M.vornelNoProgram = function () { cannotStart('its program, vornel.js, did not load'); };
  // The site's page fetches its program from the start, beside the loader
  // (index.html preloads it), and compiles it as it streams in. Opened from
  // disk, the site's page must load it itself as well: the loader's own
  // fetch fails there in a promise nobody waits on, so the page would stay
  // at "Starting...". The single file has it inline: the loader compiles it
  // from there at once.
  if (STARTED_FROM_SITE && typeof WebAssembly === 'object') {
    var fromDisk = location.protocol === 'file:';
    var fetchAndCompile = function () {
      return fetch('vornel.wasm', { credentials: 'same-origin' }).then(function (r) {
        if (!fromDisk && !r.ok) throw new Error('status ' + r.status);
        // A server that names it otherwise than application/wasm cannot stream it.
        if (WebAssembly.compileStreaming && /^application\/wasm/.test(r.headers.get('Content-Type') || ''))
          return WebAssembly.compileStreaming(r);
        return r.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); });
      });
    };
    // index.html began it; where that failed (a server that names the .wasm
    // otherwise), once more the slow way, which says why.
    var wasmModule = window.vornelWasm ? window.vornelWasm.catch(fetchAndCompile) : fetchAndCompile();
    wasmModule.catch(function () { /* said once the loader asks for it */ });
    M.instantiateWasm = function (imports, received) {
      wasmModule
        .then(function (module) {
          return WebAssembly.instantiate(module, imports).then(function (instance) { received(instance, module); });
        })
        .catch(function (err) { cannotStart('the browser would not load vornel.wasm (' + err.message + ')'); });
      return {};
    };
  }
  // The kept changes are read from the browser's storage before the editor
  // starts: its first opening, which takes the longest, goes on meanwhile.
  try {
    var warm = indexedDB.open('/state');
    warm.onsuccess = function () { warm.result.close(); };
    warm.onupgradeneeded = function () { /* the editor's storage makes its own store */ };
  } catch (err) { /* no storage: said when the editor's read fails */ }
  if (typeof WebAssembly !== 'object')
    setTimeout(function () { cannotStart('this browser runs no WebAssembly'); });

  function heard(e) {
    if (ended) return;
    if (!keptRead) {
      heldBack.push(e);
      return;
    }
    var q = M.vornelEvents;
    // Moves nobody has taken yet are one move: the queue stays short while
    // the editor works.
    if (e.kind === 1 && q.length && q[q.length - 1].kind === 1) q[q.length - 1] = e;
    else q.push(e);
    if (M.vornelWake) M.vornelWake();
  }

  // ---- the screen ----

  function remembered(key) {
    try { return localStorage.getItem(key); } catch (err) { return null; }  // storage refused: nothing kept
  }
  function remember(key, value) {
    try { localStorage.setItem(key, value); } catch (err) { /* kept for this visit only */ }
  }

  // The largest whole scale that fits; where the window has room for half
  // as much again or more, the choice to fill it, each screen pixel then
  // one or the next whole number of device pixels wide, spread evenly. A
  // window too narrow for the screen beside the panel folds the panel away.
  function fitCanvas() {
    var dpr = window.devicePixelRatio || 1;
    var em = parseFloat(getComputedStyle(document.body).fontSize);
    var narrow = (window.innerWidth - 16 * em) * dpr < 640;
    document.body.classList.toggle('narrow', narrow);
    if (!narrow) setPanelOpen(false);
    if (rows === 0) return;
    var st = getComputedStyle(stage);
    var aw = Math.floor((stage.clientWidth - parseFloat(st.paddingLeft) - parseFloat(st.paddingRight)) * dpr);
    var ah = Math.floor((stage.clientHeight - parseFloat(st.paddingTop) - parseFloat(st.paddingBottom)) * dpr);
    var whole = M._vornel_scale_to_fit(rows, aw, ah);
    var fill = Math.min(aw / 640, ah / rows);
    var offered = fill >= 1.5 * whole;
    // The choice kept is read once it is offered: the first look into the
    // browser's storage costs, and most windows never offer it.
    if (offered && !fillRead) {
      fillRead = true;
      fillBox.checked = remembered(FILL_KEY) === '1';
    }
    fillChoice.hidden = !offered;
    var scale = offered && fillBox.checked ? fill : whole;
    if (zoomed) scale = Math.max(scale, paintZoom() * dpr);
    canvas.style.width = (Math.floor(640 * scale) / dpr) + 'px';
    canvas.style.height = (Math.floor(rows * scale) / dpr) + 'px';
  }

  // The zoom for painting with a finger: CSS pixels to a screen pixel such
  // that every control of the editing screen is at least FINGER across and
  // a picture's pixel (two screen pixels) at least PICTURE_PIXEL.
  var FINGER = 24, PICTURE_PIXEL = 6;
  var zoomed = false, zoomScale = 0;
  var zoomButton = byId('zoom');
  function paintZoom() {
    if (!zoomScale) {
      var smallest = 640;
      if (M._vornel_hot_boxes) {
        var p = M._malloc(16 * 64);
        var n = M._vornel_hot_boxes(p, 64);
        for (var i = 0; i < n; ++i) {
          var at = (p >> 2) + 4 * i;
          smallest = Math.min(smallest, M.HEAP32[at + 2], M.HEAP32[at + 3]);
        }
        M._free(p);
      }
      zoomScale = Math.max(PICTURE_PIXEL / 2, FINGER / Math.max(1, smallest));
    }
    return zoomScale;
  }
  // Zoomed in or out about the middle of what the stage shows.
  zoomButton.addEventListener('click', function () {
    var r = canvas.getBoundingClientRect(), st = stage.getBoundingClientRect();
    var fx = (st.left + st.width / 2 - r.left) / r.width, fy = (st.top + st.height / 2 - r.top) / r.height;
    zoomed = !zoomed;
    zoomButton.setAttribute('aria-pressed', zoomed ? 'true' : 'false');
    document.body.classList.toggle('zoomed', zoomed);
    fitCanvas();
    r = canvas.getBoundingClientRect();
    stage.scrollLeft += r.left + fx * r.width - (st.left + st.width / 2);
    stage.scrollTop += r.top + fy * r.height - (st.top + st.height / 2);
  });

  var fillRead = false;  // the kept choice is in fillBox
  fillBox.addEventListener('change', function () {
    remember(FILL_KEY, fillBox.checked ? '1' : '0');
    fitCanvas();
    canvas.focus();
  });

  // The folded panel opens over the stage, below the bar however tall the
  // bar has wrapped.
  function setPanelOpen(open) {
    byId('panel').style.top = header.getBoundingClientRect().bottom + 'px';
    document.body.classList.toggle('panel-open', open);
    filesToggle.setAttribute('aria-expanded', open ? 'true' : 'false');
  }
  filesToggle.addEventListener('click', function () {
    setPanelOpen(!document.body.classList.contains('panel-open'));
  });

  M.vornelPresent = function (frame, shownRows, first, last) {
    if (!frame) {
      canvas.hidden = true;
      rows = 0;
      sized = false;
      return;
    }
    if (shownRows !== rows || !sized) {
      sized = true;
      rows = shownRows;
      // Set only when they change: each setting clears the canvas and lays
      // the page out again, which the first frame would wait for.
      if (canvas.width !== 640) canvas.width = 640;
      if (canvas.height !== rows) canvas.height = rows;
      if (canvas.hidden) canvas.hidden = false;
      fitCanvas();
      // Where the window is narrow the bar wraps onto more lines than its
      // row keeps for it: it comes before the first frame, which would
      // otherwise move down when it came.
      if (!M.vornelFirstFrameMs && document.body.classList.contains('narrow')) putControls();
      first = 0;
      last = rows;
    }
    // The editor's rows are ImageData's bytes already: the canvas takes
    // them straight from its memory (a view made anew each time, as the
    // memory may have grown), with no copy in between.
    if (last > first)
      ctx.putImageData(new ImageData(new Uint8ClampedArray(frame.buffer, frame.byteOffset, 2560 * rows), 640, rows),
        0, 0, 0, first, 640, last - first);
    if (!M.vornelFirstFrameMs) {
      M.vornelFirstFrameMs = performance.now();
      // The controls once this frame is on the screen, after its paint.
      requestAnimationFrame(function () { setTimeout(putControls, 0); });
      printEarlyLines();
      setTimeout(function () {
        listFiles();
        registerWorker();
        startDecoder();
      }, 0);
      if (keptStart) sayKeptStart(); else say('Ready.');
    }
  };

  // Fitted first with the first frame: a layout forced now would hold up
  // the loader's start.
  window.addEventListener('resize', fitCanvas);

  // ---- pointer and keys ----

  function pointer(kind, e, button) {
    var r = canvas.getBoundingClientRect();
    heard({
      kind: kind,
      x: Math.round((e.clientX - r.left) * 8), y: Math.round((e.clientY - r.top) * 8),
      w: Math.round(r.width * 8), h: Math.round(r.height * 8),
      button: button,
    });
  }

  // The browser sends pointerdown only for the first button pressed and
  // pointerup for the last released; the others change e.buttons on a move.
  // So every event is compared with the buttons the editor last heard, and
  // each change goes in as a press or a release of its own.
  var held = 0;                          // e.buttons bits: 1 left, 2 right, 4 middle
  var BIT_BUTTON = { 1: 0, 2: 2, 4: 1 };  // to the editor's 0 left, 1 middle, 2 right
  var BUTTON_BIT = [1, 4, 2];             // e.button 0 left, 1 middle, 2 right
  function buttons(e, now) {
    [1, 2, 4].forEach(function (bit) {
      if ((held ^ now) & bit) pointer(now & bit ? 2 : 3, e, BIT_BUTTON[bit]);
    });
    held = now;
  }

  canvas.addEventListener('pointermove', function (e) {
    pointer(1, e, 0);
    buttons(e, e.buttons & 7);
  });
  canvas.addEventListener('pointerdown', function (e) {
    if (e.button > 2) return;
    if (!keysWanted) canvas.focus();
    canvas.setPointerCapture(e.pointerId);  // a drag that leaves the canvas still ends
    buttons(e, (e.buttons & 7) | BUTTON_BIT[e.button]);
    e.preventDefault();
  });
  canvas.addEventListener('pointerup', function (e) {
    if (e.button > 2) return;
    buttons(e, (e.buttons & 7) & ~BUTTON_BIT[e.button]);
    e.preventDefault();
    // The tap that opened an editor: the field's focus comes within the
    // tap, where phones bring their keyboard up.
    focusField();
    setTimeout(focusField, 0);
  });
  // The browser took the pointer away (a gesture, a dialog): every button is up.
  canvas.addEventListener('pointercancel', function (e) { buttons(e, 0); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // A key by its KeyboardEvent.key name ('a', 'Enter', 'ArrowUp'...) to
  // the editor; false for a key the editor has no code for.
  function sendKey(name, ctrl) {
    if (ended || !keyBuffer) return false;
    M.stringToUTF8(name, keyBuffer, 32);
    var code = M._vornel_key_code(keyBuffer, ctrl ? 1 : 0);
    if (!code) return false;
    if (keysWanted === 3) lastAnswer = name.toLowerCase();
    heard({ kind: 4, code: code });
    return true;
  }

  // A key pressed on a keyboard, wherever the focus is (the typing field too).
  function keyDown(e) {
    if (ended || !keyBuffer || e.isComposing) return;
    // AltGr arrives as Ctrl+Alt on some systems: its characters belong to the editor.
    var altGr = e.getModifierState && e.getModifierState('AltGraph');
    // Tab, Backspace, space and the arrows stay in the editor
    if (sendKey(e.key, (e.ctrlKey || e.altKey || e.metaKey) && !altGr)) e.preventDefault();
  }
  document.addEventListener('keydown', function (e) {
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLButtonElement) return;
    keyDown(e);
  });

  // changed[web-undo-buttons]: Undo and Redo buttons send Ctrl+Z and Ctrl+Y as key presses.
  // The editor's Undo and Redo, as the keys Ctrl+Z and Ctrl+Y would be.
  var undoButton = byId('undo'), redoButton = byId('redo');
  function buttonKey(button, letter) {
    button.addEventListener('click', function () {
      if (ended || !keyBuffer || keysWanted) return;
      heard({ kind: 4, code: M._vornel_ctrl_key(letter.charCodeAt(0)) });
      canvas.focus();
    });
  }
  buttonKey(undoButton, 'z');
  buttonKey(redoButton, 'y');

  // ---- typing without a keyboard ----

  // changed[web-touch-keys]: a text field and a key bar while the editor waits for keys
  // While the editor waits for keys (the name and text editors, the Load
  // and Import prompts, a box that takes a key), a text field has the
  // focus: on a phone or tablet it brings up the on-screen keyboard, and
  // what is typed into it goes to the editor as keys. The field always
  // holds SENT: what it holds beyond that was typed, what is missing of it
  // was rubbed out.
  var typing = byId('typing');
  var keybar = byId('keybar');
  var arrows = byId('arrows');
  var answers = byId('answers');
  var SENT = '  ';
  var keysWanted = 0;  // 0 none, 1 a line, 2 a grid, 3 a box's answer

  function resetField() {
    typing.value = SENT;
    typing.setSelectionRange(SENT.length, SENT.length);
  }

  function takeField() {
    var v = typing.value;
    if (v === SENT) return;
    var same = 0;
    while (same < v.length && same < SENT.length && v[same] === SENT[same]) ++same;
    for (var i = same; i < SENT.length; ++i) sendKey('Backspace');
    Array.from(v.slice(same)).forEach(function (ch) { sendKey(ch === '\n' ? 'Enter' : ch); });
    resetField();
  }

  typing.addEventListener('keydown', function (e) {
    // Keyboards that name their keys (a desktop's, a tablet's) as everywhere;
    // phones' keyboards say 'Unidentified' and type into the field.
    if (e.key === 'Unidentified' || e.key === 'Process' || e.isComposing) return;
    keyDown(e);
  });
  typing.addEventListener('beforeinput', function (e) {
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      sendKey('Enter');
    }
  });
  typing.addEventListener('input', function (e) { if (!e.isComposing) takeField(); });
  typing.addEventListener('compositionend', takeField);

  function focusField() {
    if (!keysWanted || ended) return;
    resetField();
    if (document.activeElement !== typing) typing.focus({ preventScroll: true });
  }

  // The keys of the bar: a press on one keeps the field's focus, so that the
  // phone's keyboard stays up.
  keybar.addEventListener('pointerdown', function (e) { if (e.target.closest('button')) e.preventDefault(); });
  keybar.addEventListener('click', function (e) {
    var b = e.target.closest('button');
    if (!b) return;
    if (b.dataset.key) sendKey(b.dataset.key);
    focusField();
  });

  // The answers of a box, from the box itself: each key it takes, named by
  // its own line of the box ("R  restore them"), else by the key alone.
  function answerButtons(text, keys) {
    answers.textContent = '';
    Array.from(keys).forEach(function (k) {
      var line = text.split('\n').find(function (l) {
        return l.length > 1 && l[0].toLowerCase() === k && l[0] !== l[0].toLowerCase() && /^\S\s/.test(l);
      });
      var b = document.createElement('button');
      b.type = 'button';
      b.dataset.key = k;
      b.textContent = line ? line.replace(/\s+/, ' ').trim() : k.toUpperCase();
      answers.appendChild(b);
    });
  }

  // The kept-changes box answered "restore": what the editor said of the
  // crop it started on (a file that is not there) is no longer so.
  var lastAnswer = '', boxText = '';
  M.vornelKeysWanted = function (kind, text, keys) {
    if (keysWanted === 3 && kind === 0 && lastAnswer === 'r' && programSaid && /\nR  restore/.test(boxText))
      say('Editing ' + editing + ': its kept changes are back.');
    if (kind === 3) {
      lastAnswer = '';
      boxText = text;
    }
    keysWanted = kind;
    undoButton.disabled = redoButton.disabled = kind !== 0;
    keybar.hidden = kind === 0;
    arrows.hidden = kind !== 2;
    if (kind === 3) answerButtons(text, keys); else answers.textContent = '';
    if (kind !== 0) {
      focusField();
    } else if (document.activeElement === typing) {
      typing.blur();
      canvas.focus({ preventScroll: true });
    }
  };

  // ---- the picture decoder's worker ----

  // Picture files for Import are decoded in a worker (vornel-decode.js; in
  // the single file, its script inline, made a worker from a blob), so that
  // the page goes on meanwhile. A page that cannot have the worker decodes
  // in the editor itself, as before.
  var decoder = null, decoderFailed = false, decodeCalls = {}, decodeCount = 0;
  function startDecoder() {
    if (decoder || decoderFailed) return decoder;
    try {
      var inline = byId('decoder-program');
      var url = inline ? URL.createObjectURL(new Blob([inline.textContent], { type: 'text/javascript' }))
        : 'vornel-decode.js';
      decoder = new Worker(url);
    } catch (err) {
      decoderFailed = true;
      console.warn('vornel: pictures are decoded on the page itself: ' + err.message);
      return null;
    }
    decoder.onmessage = function (e) {
      var call = decodeCalls[e.data.id];
      delete decodeCalls[e.data.id];
      M.vornelWorkerDecodes = (M.vornelWorkerDecodes || 0) + 1;
      if (call) call.resolve(e.data.wire);
    };
    decoder.onerror = function (e) {
      e.preventDefault();
      console.warn('vornel: the picture decoder failed (' + (e.message || 'no reason given') +
        '): pictures are decoded on the page itself');
      decoderFailed = true;
      decoder.terminate();
      decoder = null;
      Object.keys(decodeCalls).forEach(function (id) { decodeCalls[id].reject(new Error('decoder failed')); });
      decodeCalls = {};
    };
    return decoder;
  }
  // bytes: a Uint8Array (handed over), or a Blob the worker reads.
  M.vornelDecode = function (bytes, topRows) {
    return new Promise(function (resolve, reject) {
      var w = startDecoder();
      if (!w) return reject(new Error('no decoder'));
      var id = ++decodeCount;
      decodeCalls[id] = { resolve: resolve, reject: reject };
      if (bytes instanceof Blob) w.postMessage({ id: id, bytes: bytes, top: topRows });
      else w.postMessage({ id: id, bytes: bytes.buffer, top: topRows }, [bytes.buffer]);
    });
  };

  // The files opened into the folder as the browser gave them, while the
  // folder holds them unchanged: name -> { stamp, file }.
  var given = {};
  M.vornelFileAsGiven = function (st) {
    var key = st.ino + ':' + st.mtime.getTime() + ':' + st.size;
    var names = Object.keys(given);
    for (var i = 0; i < names.length; ++i) if (given[names[i]].stamp === key) return given[names[i]].file;
    return null;
  };

  // changed[web-follow-picture]: a picture opened with a file handle is read again when the tab gets focus
  // A picture opened with a file handle (the browser's file picker, or a
  // drop, where the browser gives one) is read again from its file when the
  // tab comes back into view and the file has changed since: painted in
  // another program, it goes into the folder, and the editor, when it
  // follows that picture, imports it again.
  function stampOf(file) { return file.lastModified + '/' + file.size; }
  async function rereadPictures() {
    for (var name of Object.keys(pictureStamps)) {
      var handle = handles[name];
      if (!handle) { delete pictureStamps[name]; continue; }
      var file;
      try {
        file = await handle.getFile();
      } catch (err) {
        continue;  // gone, or no longer allowed: the folder keeps what it has
      }
      if (stampOf(file) === pictureStamps[name]) continue;
      var bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (err) {
        continue;  // being written: the next look takes it
      }
      pictureStamps[name] = stampOf(file);
      M.FS.writeFile(FOLDER + '/' + name, bytes);
      known[name] = stamp(name);
      given[name] = { stamp: stamp(name), file: file };
      withHeapString(name, M._vornel_picture_changed);
      if (M.vornelWake) M.vornelWake();
    }
  }
  window.addEventListener('focus', function () { if (!ended) rereadPictures(); });
  document.addEventListener('visibilitychange', function () {
    if (!ended && document.visibilityState === 'visible') rereadPictures();
  });
  // The browser keeps F5 for itself: Re-import gives it to the editor, after
  // a look at the pictures' files.
  var F5 = 0x3f00;
  byId('reimport').addEventListener('click', async function () {
    if (ended || !keyBuffer || keysWanted) return;  // F5 would be a key for the prompt or box
    await rereadPictures();
    heard({ kind: 4, code: F5 });
    canvas.focus();
  });

  // ---- the folder ----

  function fileName(name) {
    // Only plain names go into the folder: a name is never a path.
    name = String(name).replace(/^.*[\\/]/, '');
    if (name === '' || name === '.' || name === '..' || name.startsWith(RESERVED)) return '';
    return name;
  }

  // Why a file cannot be opened, or '' when it can.
  function refusal(f) {
    var base = String(f.name).replace(/^.*[\\/]/, '');
    if (!ACCEPTED.test(base)) return f.name + ' was not opened: only crops (.CRP) and pictures (.PCX, .PNG, .GIF, .BMP) are.';
    if (base.startsWith(RESERVED))
      return f.name + ' was not opened: names starting with "' + RESERVED + '" are the editor\'s own, for the ' +
        'files it writes on the way to a save. Rename the file and open it again.';
    if (!fileName(base)) return f.name + ' was not opened: that is not a file name.';
    if (f.size > MAX_BYTES)
      return f.name + ' was not opened: it is ' + megabytes(f.size) + ', more than a browser tab takes (at most ' +
        megabytes(MAX_BYTES) + '); crops are ' + CROP_BYTES + ' bytes.';
    return '';
  }

  function megabytes(n) { return (n / 1048576).toFixed(n < 10 * 1048576 ? 1 : 0) + ' MB'; }

  // A crop of the wrong size still opens, as on the desktop, with the same words.
  function sizeNote(name, size) {
    if (!/\.crp$/i.test(name) || size === CROP_BYTES) return '';
    return name + ' is ' + size + ' bytes, not a crop file of ' + CROP_BYTES + ' bytes: shown as far as it goes.';
  }

  function stamp(name) {
    try {
      var st = M.FS.stat(FOLDER + '/' + name);
      if (!M.FS.isFile(st.mode)) return null;
      return st.ino + ':' + st.mtime.getTime() + ':' + st.size;
    } catch (err) {
      return null;
    }
  }

  function folderNames() {
    var names = M.FS.readdir(FOLDER).filter(function (n) { return stamp(n) !== null && !n.startsWith('.vornel-'); });
    return names.sort();
  }

  // ---- thumbnails and the contact sheet (the editor's sheet code draws both) ----

  var THUMB = '/tmp/thumb.png', SHEET = '/tmp/sheet.png';
  var sheetButton = byId('sheet');

  function pngUrl(file) {
    var url = URL.createObjectURL(new Blob([M.FS.readFile(file)], { type: 'image/png' }));
    M.FS.unlink(file);
    return url;
  }

  // A crop's big picture beside its name; nothing for other files or a crop
  // that cannot be read. Made again only when the file changed.
  var thumbs = {};  // name -> { stamp, url } of the thumbnails shown
  function thumbnail(name) {
    var now = stamp(name);
    var had = thumbs[name];
    if (!had || had.stamp !== now) {
      var made = /\.crp$/i.test(name) && withHeapString(FOLDER + '/' + name, function (crop) {
        return withHeapString(THUMB, function (out) { return M._vornel_thumbnail(crop, out); });
      });
      had = thumbs[name] = { stamp: now, url: made ? pngUrl(THUMB) : null };
    }
    if (!had.url) return null;
    var img = document.createElement('img');
    img.className = 'thumb';
    img.alt = '';
    img.src = had.url;
    return img;
  }

  sheetButton.addEventListener('click', function () {
    var said = withHeapString(FOLDER, function (folder) {
      return withHeapString(SHEET, function (out) {
        var p = M._vornel_sheet(folder, out);
        var s = M.UTF8ToString(p);
        M._free(p);
        return s;
      });
    });
    var made = M.FS.analyzePath(SHEET).exists;
    if (made) {
      var url = pngUrl(SHEET);
      var a = document.createElement('a');
      a.href = url;
      a.download = 'sheet.png';
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
    }
    if (!made) say('No contact sheet: ' + said + '.', true);
    else if (said) say('Contact sheet offered as a download: ' + said + '.', true);
    else say('Contact sheet of the folder\'s crops offered as a download.');
    canvas.focus();
  });

  function listFiles() {
    var names = folderNames();
    // The thumbnails of files that went, or changed, go with them.
    Object.keys(thumbs).forEach(function (n) {
      if (names.indexOf(n) < 0 || thumbs[n].stamp !== stamp(n)) {
        if (thumbs[n].url) URL.revokeObjectURL(thumbs[n].url);
        delete thumbs[n];
      }
    });
    fileList.textContent = '';
    names.forEach(function (name) {
      var li = document.createElement('li');
      var a = document.createElement('a');
      a.href = '#';
      a.textContent = name;
      a.title = 'Download ' + name;
      a.addEventListener('click', function (e) { e.preventDefault(); download(name); });
      var size = document.createElement('span');
      size.textContent = M.FS.stat(FOLDER + '/' + name).size + ' B';
      // Every crop's name in line, with or without its picture.
      var thumb = thumbnail(name);
      if (!thumb && /\.crp$/i.test(name)) {
        thumb = document.createElement('span');
        thumb.className = 'thumb';
      }
      if (thumb) li.appendChild(thumb);
      li.appendChild(a);
      li.appendChild(size);
      fileList.appendChild(li);
    });
    return names;
  }

  function download(name) {
    var bytes = M.FS.readFile(FOLDER + '/' + name);
    var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }

  async function writeBack(name, handle) {
    var bytes = M.FS.readFile(FOLDER + '/' + name);
    var writable = await handle.createWritable();
    await writable.write(bytes);
    await writable.close();
  }

  // changed[web-save-download]: the page's folder goes with the tab
  // A file the editor saved: back into the picked file where the user let
  // us, else a download.
  async function offer(name) {
    var handle = handles[name];
    if (handle && handle.requestPermission) {
      writesInFlight++;
      try {
        var mode = { mode: 'readwrite' };
        var granted = (await handle.queryPermission(mode)) === 'granted' ||
          (await handle.requestPermission(mode)) === 'granted';
        if (granted) {
          await writeBack(name, handle);
          say('Saved ' + name + ' back to the file you opened.');
          return;
        }
        delete handles[name];  // asked once: from now on it is downloads
      } catch (err) {
        say('Could not write back to ' + name + ' (' + err.message + '): offered as a download.', true);
      } finally {
        writesInFlight--;
      }
    }
    download(name);
    say('Saved ' + name + ': offered as a download.');
  }

  // The editor waits after input: whatever it wrote since the last look.
  // It runs after every input, pointer moves too: the list is built again
  // only when a file came, went or changed.
  M.vornelSettled = function () {
    var names = folderNames();
    var seen = {};
    var changed = names.length !== Object.keys(known).length;
    names.forEach(function (name) {
      var now = stamp(name);
      seen[name] = now;
      if (given[name] && given[name].stamp !== now) delete given[name];
      if (known[name] === now) return;
      changed = true;
      known[name] = now;
      if (name === IMPORT_DUMP) return;
      offer(name);
    });
    Object.keys(given).forEach(function (n) { if (!(n in seen)) delete given[n]; });
    known = seen;
    if (changed) listFiles();
  };

  // Returns the crop's name when it is a crop the editor could not start
  // on (the title is gone), else ''.
  async function put(name, bytes, handle) {
    name = fileName(name);
    if (!name) return '';
    // The folder keeps the bytes as they came, not a copy of them.
    var stream = M.FS.open(FOLDER + '/' + name, 'w');
    try {
      M.FS.write(stream, bytes, 0, bytes.length, 0, true);
    } finally {
      M.FS.close(stream);
    }
    known[name] = stamp(name);
    if (handle) handles[name] = handle; else delete handles[name];
    listFiles();
    if (/\.crp$/i.test(name) && withHeapString(name, M._vornel_open_at_start)) {
      startName = name;
      say('Opened ' + name + ': the editor starts on it when you leave the title.');
    }
    else if (/\.crp$/i.test(name) && name.length <= PROMPT_CHARS)
      return name;
    else if (name.length > PROMPT_CHARS || !/^[\x20-\x7e]*$/.test(name))
      say('Opened ' + name + ': in the folder, but the Load and Import prompts take only ' + PROMPT_CHARS +
        ' plain (ASCII) characters; rename it, or open it while the title screen shows.', true);
    else
      say('Opened ' + name + ': in the folder, for Load or Import.');
    return '';
  }

  // fn called with s copied into the editor's memory, for the call only.
  function withHeapString(s, fn) {
    var len = M.lengthBytesUTF8(s) + 1;
    var p = M._malloc(len);
    try {
      M.stringToUTF8(s, p, len);
      return fn(p);
    } finally {
      M._free(p);
    }
  }

  // changed[web-refused-files]: files that cannot be opened, and crops of the wrong size, are
  // told in a box as well as in the status line.
  async function openFiles(files, handleList) {
    await ready;  // a file dropped while the page still loads waits for the folder
    var problems = [];
    var crop = '';  // the first crop opened once the title is gone: the editor goes on to it
    for (var i = 0; i < files.length; ++i) {
      var f = files[i];
      var no = refusal(f);
      if (no) {
        problems.push(no);
        continue;
      }
      var bytes;
      try {
        bytes = new Uint8Array(await f.arrayBuffer());
      } catch (err) {
        // The browser's words for this (a "permission problem") would mislead.
        problems.push('Could not read ' + f.name + ': the browser could not take it into the tab (it may be too ' +
          'large, or gone from where it was).');
        continue;
      }
      try {
        var late = await put(f.name, bytes, handleList ? handleList[i] : null);
        if (late && !crop) crop = late;
        var placed = fileName(f.name);
        if (stamp(placed) !== null) given[placed] = { stamp: stamp(placed), file: f };
        if (handleList && handleList[i] && !/\.crp$/i.test(f.name)) pictureStamps[placed] = stampOf(f);
      } catch (err) {
        problems.push('Could not open ' + f.name + ': ' + err.message);
        continue;
      }
      var note = sizeNote(f.name, bytes.length);
      if (note) problems.push(note);
    }
    if (crop && !ended) switchTo(crop);
    tell(problems);
  }

  // ---- the samples ----

  function sampleInUrl() {
    var m = /[?&]sample=([a-z]+)/.exec(location.search);
    return m && SAMPLE_NAMES.indexOf(m[1]) >= 0 ? m[1] : SAMPLE_NAMES[0];
  }

  // The sample's crop into the folder; false when the user keeps a file of
  // that name that differs from it.
  function placeSample(sample) {
    var name = sample + '.crp';
    var bytes = M.FS.readFile(SAMPLES + name);
    var path = FOLDER + '/' + name;
    if (stamp(name) !== null) {
      var had = M.FS.readFile(path);
      var same = had.length === bytes.length && had.every(function (b, i) { return b === bytes[i]; });
      if (!same && !window.confirm('The folder holds a ' + name + ' of its own. Replace it with the sample?'))
        return false;
    }
    M.FS.writeFile(path, bytes);
    known[name] = stamp(name);
    delete handles[name];
    return true;
  }

  // A sample picked while the title shows is the one the editor starts on;
  // later the editor ends (its changes kept for later) and starts on it.
  sampleMenu.addEventListener('change', async function () {
    var sample = sampleMenu.value;
    sampleMenu.value = '';  // a menu: it names no crop of its own
    if (!sample) return;
    await ready;
    if (!placeSample(sample)) return;
    listFiles();
    var name = sample + '.crp';
    if (withHeapString(name, M._vornel_open_at_start)) {
      startName = name;
      say('The sample ' + name + ': the editor starts on it when you leave the title.');
    } else {
      switchTo(name);
    }
    canvas.focus();
  });

  fileInput.addEventListener('change', function () {
    openFiles(Array.from(fileInput.files));
    fileInput.value = '';
  });

  openButton.addEventListener('click', async function () {
    if (!window.showOpenFilePicker) {
      fileInput.click();
      return;
    }
    try {
      var picked = await window.showOpenFilePicker({
        multiple: true,
        types: [{ description: 'Crops and pictures', accept: { 'application/octet-stream': ['.crp', '.pcx', '.png', '.gif', '.bmp', '.jpg', '.jpeg'] } }],
      });
      var files = await Promise.all(picked.map(function (h) { return h.getFile(); }));
      await openFiles(files, picked);
    } catch (err) {
      if (err.name !== 'AbortError') say('Could not open: ' + err.message, true);
    }
    canvas.focus();
  });

  var dragDepth = 0;
  document.addEventListener('dragenter', function (e) { e.preventDefault(); dragDepth++; dropCover.hidden = false; });
  document.addEventListener('dragleave', function () { if (--dragDepth <= 0) { dragDepth = 0; dropCover.hidden = true; } });
  document.addEventListener('dragover', function (e) { e.preventDefault(); });
  document.addEventListener('drop', async function (e) {
    e.preventDefault();
    dragDepth = 0;
    dropCover.hidden = true;
    var items = Array.from(e.dataTransfer.items || []).filter(function (it) { return it.kind === 'file'; });
    // Handles first: they must be asked for before the drop event ends.
    var handlePromises = items.map(function (it) {
      try {
        return it.getAsFileSystemHandle ? it.getAsFileSystemHandle() : null;
      } catch (err) {
        return null;  // the browser gives no handle: downloads it is
      }
    });
    var files = Array.from(e.dataTransfer.files);
    var handleList = await Promise.all(handlePromises.map(function (p) { return p ? p.catch(function () { return null; }) : null; }));
    await openFiles(files, handleList.map(function (h) { return h && h.kind === 'file' ? h : null; }));
  });

  // changed[web-leave-asks]: ask before the tab goes
  // The folder goes with the tab: changes not saved, or a save still on its
  // way to the user's file, would be lost.
  window.addEventListener('beforeunload', function (e) {
    if (!ended && (unsaved || writesInFlight > 0)) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  // ---- kept changes ----

  // The editor writes them into /state, which the page keeps in the
  // browser's storage (IndexedDB); a sync asked for while one runs follows it.
  var KEPT = '/state/vornel';
  var syncing = false, syncAgain = false;
  M.vornelKeptChanged = function () {
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    M.FS.syncfs(false, function (err) {
      syncing = false;
      if (err) say('Unsaved changes could not be kept in the browser: ' + err, true);
      else M.vornelKeptStored = (M.vornelKeptStored || 0) + 1;
      if (syncAgain) { syncAgain = false; M.vornelKeptChanged(); }
    });
  };

  // The crop of the newest kept changes, if they belong to the page's folder:
  // "vornel kept changes 1" (or 2), then "WHEN PATHLENGTH STATELENGTH" (and, in
  // the second format, more on that line), then the path.
  function newestKept() {
    var best = null;
    var names = [];
    try { names = M.FS.readdir(KEPT); } catch (e) { return null; }
    names.forEach(function (n) {
      if (!/\.kept$/.test(n)) return;
      var bytes = M.FS.readFile(KEPT + '/' + n);
      var head = new TextDecoder('latin1').decode(bytes.subarray(0, Math.min(bytes.length, 400)));
      var m = /^vornel kept changes [12]\n(\d+) (\d+) (\d+)[^\n]*\n/.exec(head);
      if (!m) return;
      var path = head.substr(m[0].length, Number(m[2]));
      var when = Number(m[1]);
      if (path.startsWith(FOLDER + '/') && (!best || when > best.when)) best = { path: path, when: when };
    });
    return best ? best.path.substr(FOLDER.length + 1) : null;
  }

  M.onRuntimeInitialized = function () {
    keyBuffer = M._malloc(32);
    var sample = sampleInUrl();
    placeSample(sample);
    if (withHeapString(sample + '.crp', M._vornel_open_at_start)) startName = sample + '.crp';
    // The list, with its thumbnails, once the first frame shows.
  };

  // The kept changes are read from the browser's storage while the title
  // screen shows; until then the page holds back what it hears, so the
  // title is not left before the editor can offer them. After a reload the
  // crop's file is gone with the old tab, but its kept changes hold all of
  // it: the editor starts on it and offers them.
  var keptRead = false, heldBack = [];
  M.vornelKeptRead = function () {
    var kept = newestKept();
    if (kept && withHeapString(kept, M._vornel_open_at_start)) {
      startName = kept;
      keptStart = kept;
      if (M.vornelFirstFrameMs) sayKeptStart();  // else with the first frame
    }
    keptRead = true;
    heldBack.forEach(heard);
    heldBack = [];
    readyNow();
  };
  function sayKeptStart() {
    say('Unsaved changes to ' + keptStart + ' were kept: leave the title screen to have them back.');
  }

  // Installed as an app and offline after the first visit: only the site
  // (it names its manifest) has a service worker; a page opened from disk
  // cannot. It is registered once the first frame shows: filling its cache
  // fetches the whole site, which must not compete with the start.
  function registerWorker() {
    if (!document.querySelector('link[rel="manifest"]') || !('serviceWorker' in navigator) ||
        location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.warn('no offline copy: ' + err.message);
    });
  }

  M.vornelTitle = function (title) {
    document.title = title;
    unsaved = title.startsWith('*');
    // The crop's name, without what the title adds of the picture followed.
    var m = /^\*?vornel - (.*?)(?: - (?:following .*|cannot follow .*|imported .*|.* not taken: .*))?$/.exec(title);
    if (m && !startName) editing = m[1];
    // "Saved" is no longer true once the crop changes again.
    if (unsaved && /^Saved /.test(statusLine.textContent)) say('');
  };

  var editing = '';  // the crop the editor is on
  var restartNote = '';
  M.vornelTitleLeft = function () {
    if (startName) {
      editing = startName;
      say(restartNote || 'Editing ' + startName + '.');
    }
    startName = '';
    restartNote = '';
  };

  // Exit and Escape end the editor as on the desktop, keeping what is not
  // saved; the page starts it again at once, on the same crop or on the one
  // chosen meanwhile, and the new run offers the kept changes as every start
  // does. Only an editor that stopped on a fault stays ended.
  var nextCrop = '';   // the crop the next run starts on ('' the same)
  var leftCrop = '';   // the crop whose run ended for another, its changes kept
  M.vornelEnded = function (status) {
    printEarlyLines();
    keysWantedNone();
    if (status !== 0) {
      ended = true;
      canvas.hidden = true;
      say('The editor stopped (status ' + status + '). Reload the page to start it again.', true);
      return 0;
    }
    return 1;
  };
  M.vornelRestarting = function () {
    var name = nextCrop || editing;
    nextCrop = '';
    withHeapString(name, M._vornel_open_at_start);
    startName = name;
    // Said once the new run is on its crop.
    if (leftCrop && leftCrop !== name)
      restartNote = (leftUnsaved ? 'Unsaved changes to ' + leftCrop + ' are kept for later (Load it to have them ' +
        'back). ' : '') + 'Editing ' + name + '.';
    else
      restartNote = 'The editor ended; it starts again on ' + name + '.';
    leftCrop = '';
  };

  // Ends the run on the crop being edited, its changes kept, and starts one
  // on the crop `name` (in the folder already). A prompt, editor or box that
  // is open is left with Escape, which keeps what it holds.
  var leftUnsaved = false;
  function switchTo(name) {
    nextCrop = name;
    leftCrop = editing;
    leftUnsaved = unsaved;
    if (keysWanted) sendKey('Escape');
    M._vornel_end_session();
    if (M.vornelWake) M.vornelWake();
  }

  function keysWantedNone() { if (keysWanted) M.vornelKeysWanted(0, '', ''); }

  return M;
})();
