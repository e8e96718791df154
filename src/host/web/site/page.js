// The page around the editor: the canvas it draws on, the pointer and keys
// it hears, and the files of its in-memory folder (open, drop, download,
// write back). The editor itself is vornel.js/vornel.wasm (host/web).
'use strict';

var Module = (function () {
  var FOLDER = '/crops';
  var IMPORT_DUMP = 'eapicout.raw';  // written by every PCX import: listed, not offered
  var ACCEPTED = /\.(crp|pcx|png)$/i;
  var PROMPT_CHARS = 255;  // the longest name the Load and Import prompts take

  var canvas = document.getElementById('screen');
  var ctx = canvas.getContext('2d', { alpha: false });
  var statusLine = document.getElementById('status');
  var fileList = document.getElementById('files');
  var fileInput = document.getElementById('file-input');
  var openButton = document.getElementById('open');
  var dropCover = document.getElementById('drop-cover');

  var image = null;            // the canvas's pixels, 640 x rows
  var rows = 0;
  var keyBuffer = 0;           // 32 bytes in the editor's memory for a key's name
  var known = {};              // name -> what the folder held last time we looked
  var handles = {};            // name -> FileSystemFileHandle, where the browser gave one
  var unsaved = false;         // a Save would change the crop's file (the editor's "*")
  var writesInFlight = 0;
  var ended = false;
  var startName = '';          // the crop the editor starts on, once the title is left
  var readyNow = null;         // called once the editor's memory and folder are there
  var ready = new Promise(function (resolve) { readyNow = resolve; });

  var M = {
    canvas: canvas,
    vornelEvents: [],
    vornelWake: null,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); say(text, true); },
  };

  function say(text, isError) {
    statusLine.textContent = text;
    statusLine.className = isError ? 'error' : '';
  }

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

  function fitCanvas() {
    if (rows === 0) return;
    var stage = canvas.parentElement;
    var dpr = window.devicePixelRatio || 1;
    var scale = M._vornel_scale_to_fit(rows, Math.floor(stage.clientWidth * dpr), Math.floor(stage.clientHeight * dpr));
    canvas.style.width = (640 * scale / dpr) + 'px';
    canvas.style.height = (rows * scale / dpr) + 'px';
  }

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
      say('Ready.');
    }
  };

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

  // ---- the folder ----

  function fileName(name) {
    // Only plain names go into the folder: a name is never a path.
    name = String(name).replace(/^.*[\\/]/, '');
    if (name === '' || name === '.' || name === '..' || name.startsWith('.vornel-')) return '';
    return name;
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

  function listFiles() {
    var names = folderNames();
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

  async function openFiles(files, handleList) {
    await ready;  // a file dropped while the page still loads waits for the folder
    for (var i = 0; i < files.length; ++i) {
      var f = files[i];
      if (!ACCEPTED.test(f.name)) {
        say(f.name + ' was not opened: only .CRP, .PCX and .PNG files are.', true);
        continue;
      }
      try {
        await put(f.name, new Uint8Array(await f.arrayBuffer()), handleList ? handleList[i] : null);
      } catch (err) {
        say('Could not open ' + f.name + ': ' + err.message, true);
      }
    }
  }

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
        types: [{ description: 'Crops and pictures', accept: { 'application/octet-stream': ['.crp', '.pcx', '.png'] } }],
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

  // The folder goes with the tab: changes not saved, or a save still on its
  // way to the user's file, would be lost.
  window.addEventListener('beforeunload', function (e) {
    if (!ended && (unsaved || writesInFlight > 0)) {
      e.preventDefault();
      e.returnValue = '';
    }
  });

  M.onRuntimeInitialized = function () {
    keyBuffer = M._malloc(32);
    listFiles();
    readyNow();
  };

  M.vornelTitle = function (title) {
    document.title = title;
    unsaved = title.startsWith('*');
    if (startName && title.endsWith(' - ' + startName)) {
      say('Editing ' + startName + '.');
      startName = '';
    }
  };

  M.vornelEnded = function (status) {
    ended = true;
    canvas.hidden = true;
    say(status === 0 ? 'The editor has ended. Reload the page to start it again; your files are listed until then.'
      : 'The editor stopped (status ' + status + '). Reload the page to start it again.', status !== 0);
  };

  return M;
})();
