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
