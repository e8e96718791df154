// The page around the editor: the canvas it draws on, the pointer and keys
// it hears, and the files of its in-memory folder (open, drop, download,
// write back, the built-in samples). The editor itself is
// vornel.js/vornel.wasm (host/web); in the single file vornel.html both
// are inline.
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

  var canvas = document.getElementById('screen');
  var ctx = canvas.getContext('2d', { alpha: false });
  var statusLine = document.getElementById('status');
  var fileList = document.getElementById('files');
  var fileInput = document.getElementById('file-input');
  var openButton = document.getElementById('open');
  var dropCover = document.getElementById('drop-cover');
  var stage = document.getElementById('stage');
  var fillChoice = document.getElementById('fill-choice');
  var fillBox = document.getElementById('fill');
  var filesToggle = document.getElementById('files-toggle');
  var sampleMenu = document.getElementById('samples');
  var notice = document.getElementById('notice');

  var image = null;            // the canvas's pixels, 640 x rows
  var rows = 0;
  var keyBuffer = 0;           // 32 bytes in the editor's memory for a key's name
  var known = {};              // name -> what the folder held last time we looked
  var handles = {};            // name -> FileSystemFileHandle, where the browser gave one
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
    print: function (text) { console.log(text); },
    // Once the page has said why the editor stopped, the loader's own words stay in the console.
    printErr: function (text) { console.warn(text); if (!ended) say(text, true); },
  };

  function say(text, isError) {
    statusLine.textContent = text;
    statusLine.className = isError ? 'error' : '';
  }

  // What the user must not miss: in the status line and in a box.
  function tell(lines) {
    if (!lines.length) return;
    say(lines[lines.length - 1], true);
    document.getElementById('notice-text').textContent = lines.join('\n');
    if (!notice.open) {
      if (notice.showModal) notice.showModal(); else notice.setAttribute('open', '');
    }
  }

  // ---- a program that cannot start ----

  function cannotStart(why) {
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
  // Opened from disk, the site's page loads its program itself: the
  // loader's own fetch fails there in a promise nobody waits on, so the
  // page would stay at "Starting...".
  if (location.protocol === 'file:' && STARTED_FROM_SITE) {
    M.instantiateWasm = function (imports, received) {
      fetch('vornel.wasm')
        .then(function (r) {
          if (!r.ok) throw new Error('status ' + r.status);
          return r.arrayBuffer();
        })
        .then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
        .then(function (got) { received(got.instance, got.module); })
        .catch(function (err) { cannotStart('the browser would not load vornel.wasm (' + err.message + ')'); });
      return {};
    };
  }
  if (typeof WebAssembly !== 'object')
    setTimeout(function () { cannotStart('this browser runs no WebAssembly'); });

  function heard(e) {
    if (ended) return;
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
    fillChoice.hidden = !offered;
    var scale = offered && fillBox.checked ? fill : whole;
    canvas.style.width = (Math.floor(640 * scale) / dpr) + 'px';
    canvas.style.height = (Math.floor(rows * scale) / dpr) + 'px';
  }

  fillBox.checked = remembered(FILL_KEY) === '1';
  fillBox.addEventListener('change', function () {
    remember(FILL_KEY, fillBox.checked ? '1' : '0');
    fitCanvas();
    canvas.focus();
  });

  // The folded panel opens over the stage, below the bar however tall the
  // bar has wrapped.
  function setPanelOpen(open) {
    document.getElementById('panel').style.top = document.querySelector('header').getBoundingClientRect().bottom + 'px';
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
      return;
    }
    if (shownRows !== rows || !image) {
      rows = shownRows;
      canvas.width = 640;
      canvas.height = rows;
      image = ctx.createImageData(640, rows);
      canvas.hidden = false;
      fitCanvas();
      first = 0;
      last = rows;
    }
    // The editor's rows are ImageData's bytes already: one copy, no loop.
    if (last > first) image.data.set(frame.subarray(first * 2560, last * 2560), first * 2560);
    if (last > first) ctx.putImageData(image, 0, 0, 0, first, 640, last - first);
    if (!M.vornelFirstFrameMs) {
      M.vornelFirstFrameMs = performance.now();
      say(keptStart ? 'Unsaved changes to ' + keptStart + ' were kept: leave the title screen to have them back.'
        : 'Ready.');
    }
  };

  window.addEventListener('resize', fitCanvas);
  fitCanvas();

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
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);  // a drag that leaves the canvas still ends
    buttons(e, (e.buttons & 7) | BUTTON_BIT[e.button]);
    e.preventDefault();
  });
  canvas.addEventListener('pointerup', function (e) {
    if (e.button > 2) return;
    buttons(e, (e.buttons & 7) & ~BUTTON_BIT[e.button]);
    e.preventDefault();
  });
  // The browser took the pointer away (a gesture, a dialog): every button is up.
  canvas.addEventListener('pointercancel', function (e) { buttons(e, 0); });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  document.addEventListener('keydown', function (e) {
    if (ended || !keyBuffer || e.isComposing) return;
    if (e.target instanceof HTMLInputElement || e.target instanceof HTMLButtonElement) return;
    M.stringToUTF8(e.key, keyBuffer, 32);
    // AltGr arrives as Ctrl+Alt on some systems: its characters belong to the editor.
    var altGr = e.getModifierState && e.getModifierState('AltGraph');
    var code = M._vornel_key_code(keyBuffer, (e.ctrlKey || e.altKey || e.metaKey) && !altGr ? 1 : 0);
    if (!code) return;
    e.preventDefault();  // Tab, Backspace, space and the arrows stay in the editor
    heard({ kind: 4, code: code });
  });

  // changed[web-undo-buttons]: Undo and Redo buttons send Ctrl+Z and Ctrl+Y as key presses.
  // The editor's Undo and Redo, as the keys Ctrl+Z and Ctrl+Y would be.
  function buttonKey(button, letter) {
    button.addEventListener('click', function () {
      if (ended || !keyBuffer) return;
      heard({ kind: 4, code: M._vornel_ctrl_key(letter.charCodeAt(0)) });
      canvas.focus();
    });
  }
  buttonKey(document.getElementById('undo'), 'z');
  buttonKey(document.getElementById('redo'), 'y');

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
  var thumbUrls = [];
  var sheetButton = document.getElementById('sheet');

  function pngUrl(file) {
    var url = URL.createObjectURL(new Blob([M.FS.readFile(file)], { type: 'image/png' }));
    M.FS.unlink(file);
    return url;
  }

  // A crop's big picture beside its name; nothing for other files or a crop
  // that cannot be read.
  function thumbnail(name) {
    if (!/\.crp$/i.test(name) || !withHeapString(FOLDER + '/' + name, function (crop) {
      return withHeapString(THUMB, function (out) { return M._vornel_thumbnail(crop, out); });
    })) return null;
    var img = document.createElement('img');
    img.className = 'thumb';
    img.alt = '';
    img.src = pngUrl(THUMB);
    thumbUrls.push(img.src);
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
    thumbUrls.forEach(function (url) { URL.revokeObjectURL(url); });
    thumbUrls = [];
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
      if (known[name] === now) return;
      changed = true;
      known[name] = now;
      if (name === IMPORT_DUMP) return;
      offer(name);
    });
    known = seen;
    if (changed) listFiles();
  };

  async function put(name, bytes, handle) {
    name = fileName(name);
    if (!name) return;
    M.FS.writeFile(FOLDER + '/' + name, bytes);
    known[name] = stamp(name);
    if (handle) handles[name] = handle; else delete handles[name];
    listFiles();
    if (/\.crp$/i.test(name) && withHeapString(name, M._vornel_open_at_start)) {
      startName = name;
      say('Opened ' + name + ': the editor starts on it when you leave the title.');
    }
    else if (name.length > PROMPT_CHARS || !/^[\x20-\x7e]*$/.test(name))
      say('Opened ' + name + ': in the folder, but the Load and Import prompts take only ' + PROMPT_CHARS +
        ' plain (ASCII) characters; rename it, or open it while the title screen shows.', true);
    else
      say('Opened ' + name + ': in the folder, for Load or Import.');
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
        await put(f.name, bytes, handleList ? handleList[i] : null);
      } catch (err) {
        problems.push('Could not open ' + f.name + ': ' + err.message);
        continue;
      }
      var note = sizeNote(f.name, bytes.length);
      if (note) problems.push(note);
    }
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
  // later the page starts again on it (asking first, with unsaved work).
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
      location.search = '?sample=' + sample;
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
    listFiles();
    // After a reload the crop's file is gone with the old tab, but its kept
    // changes hold all of it: the editor starts on it and offers them.
    var kept = newestKept();
    if (kept && withHeapString(kept, M._vornel_open_at_start)) {
      startName = kept;
      keptStart = kept;  // said with the first frame
    }
    readyNow();
  };

  // Installed as an app and offline after the first visit: only the site
  // (it names its manifest) has a service worker; a page opened from disk cannot.
  if (document.querySelector('link[rel="manifest"]') && 'serviceWorker' in navigator && location.protocol !== 'file:') {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (err) {
        console.warn('no offline copy: ' + err.message);
      });
    });
  }

  M.vornelTitle = function (title) {
    document.title = title;
    unsaved = title.startsWith('*');
  };

  M.vornelTitleLeft = function () {
    if (startName) say('Editing ' + startName + '.');
    startName = '';
  };

  M.vornelEnded = function (status) {
    ended = true;
    canvas.hidden = true;
    say(status === 0 ? 'The editor has ended. Reload the page to start it again; your files are listed until then.'
      : 'The editor stopped (status ' + status + '). Reload the page to start it again.', status !== 0);
  };

  return M;
})();
