// The worker's side of the page's picture decoder (host/main_decode.cpp):
// a message brings a file's bytes, the answer takes back the findings
// (null when the decoder's memory ran out). Messages that come before the
// program is ready wait for it.
var vornelReady = new Promise(function (resolve) { Module.onRuntimeInitialized = resolve; });
self.onmessage = function (e) {
  var m = e.data;
  vornelReady.then(function () {
    var n = m.bytes.byteLength;
    var file = Module._malloc(n || 1);
    var sizeAt = Module._malloc(4);
    var wire = null;
    if (file && sizeAt) {
      Module.HEAPU8.set(new Uint8Array(m.bytes), file);
      m.bytes = null;
      var out = Module._vornel_decode(file, n, m.top, sizeAt);  // frees file
      if (out) {
        wire = Module.HEAPU8.slice(out, out + Module.HEAPU32[sizeAt >> 2]);
        Module._free(out);
      }
    } else if (file) {
      Module._free(file);
    }
    if (sizeAt) Module._free(sizeAt);
    self.postMessage({ id: m.id, wire: wire }, wire ? [wire.buffer] : []);
  });
};
