// The page's side of host/web/webpage.h. The page (page.js) fills
// Module.vornelEvents and draws with Module.vornelPresent; these calls only
// carry things across.
mergeInto(LibraryManager.library, {
  web_next_event: function (ints) {
    var q = Module.vornelEvents;
    if (!q || q.length === 0) return 0;
    var e = q.shift();
    var at = ints >> 2;
    if (e.kind === 4) {
      HEAP32[at] = e.code;
    } else {
      HEAP32[at] = e.x; HEAP32[at + 1] = e.y; HEAP32[at + 2] = e.w; HEAP32[at + 3] = e.h;
      HEAP32[at + 4] = e.button;
    }
    return e.kind;
  },
  web_present: function (frame, rows, first, last) {
    Module.vornelPresent(frame ? HEAPU8.subarray(frame, frame + 2560 * rows) : null, rows, first, last);
  },
  // Sleeps until the page hears input (it calls Module.vornelWake) or the
  // time is up.
  web_sleep: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var timer = 0;
      var wake = function () {
        if (Module.vornelWake !== wake) return;
        Module.vornelWake = null;
        clearTimeout(timer);
        wakeUp();
      };
      Module.vornelWake = wake;
      timer = setTimeout(wake, ms);
      if (Module.vornelEvents && Module.vornelEvents.length) wake();
    });
  },
  // The picture file `name` (a plain file of at most max bytes) to the
  // page's decoder worker; 1 with its findings (malloc'd) at *wire, *size,
  // 0 when it is no such file, there is no worker or it failed. The program
  // sleeps meanwhile: the page goes on.
  web_decode_picture_file: function (name, max, top, wire, size) {
    var bytes;
    try {
      var path = UTF8ToString(name);
      var st = FS.stat(path);
      if (!FS.isFile(st.mode) || st.size > max || !Module.vornelDecode) return 0;
      // The file as the page was given it, where it still is that: the
      // worker reads it, and this thread copies nothing.
      bytes = (Module.vornelFileAsGiven && Module.vornelFileAsGiven(st)) || FS.readFile(path);
    } catch (e) {
      return 0;  // the editor's own read says why
    }
    return Asyncify.handleSleep(function (wakeUp) {
      Module.vornelDecode(bytes, top).then(function (got) {
        var p = got ? _malloc(got.length || 1) : 0;
        if (!p) return wakeUp(0);
        HEAPU8.set(got, p);
        HEAP32[wire >> 2] = p;
        HEAPU32[size >> 2] = got.length;
        wakeUp(1);
      }, function () { wakeUp(0); });
    });
  },
  web_settled: function () {
    if (Module.vornelSettled) Module.vornelSettled();
  },
  web_now_ms: function () {
    return performance.now();
  },
  web_set_title: function (title) {
    if (Module.vornelTitle) Module.vornelTitle(UTF8ToString(title));
  },
  web_title_left: function () {
    if (Module.vornelTitleLeft) Module.vornelTitleLeft();
  },
  web_ended: function (status) {
    return Module.vornelEnded ? Module.vornelEnded(status) : 0;
  },
  web_restarting: function () {
    if (Module.vornelRestarting) Module.vornelRestarting();
  },
  web_keys_wanted: function (kind, text, keys) {
    if (Module.vornelKeysWanted) Module.vornelKeysWanted(kind, UTF8ToString(text), UTF8ToString(keys));
  },
  web_kept_changed: function () {
    if (Module.vornelKeptChanged) Module.vornelKeptChanged();
  },
});
