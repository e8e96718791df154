// The worker's side of the page's picture decoder (host/main_decode.cpp):
// a message brings a file's bytes (or the file, a Blob, to read here), the
// answer takes back the findings
// (null when the decoder's memory ran out or the file could not be read). Messages that come before the
// program is ready wait for it.
var vornelReady = new Promise(function (resolve) { Module.onRuntimeInitialized = resolve; });
self.onmessage = function (e) {
  var m = e.data;
  var bytes = m.bytes instanceof Blob ? m.bytes.arrayBuffer() : m.bytes;
  Promise.all([bytes, vornelReady]).then(function (got) {
    m.bytes = got[0];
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
  }).catch(function () {
    // The file could no longer be read as it was given: the page reads its own copy.
    self.postMessage({ id: m.id, wire: null });
  });
};
