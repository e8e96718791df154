// Before the editor starts: the crops live in their own in-memory folder,
// the fixed data files (built into the page) in another, so that the folder
// the page lists holds only what the user put there or the editor wrote.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.VORNEL_DATA_DIR = '/share/vornel';
  FS.mkdirTree('/crops');
  FS.chdir('/crops');
  // changed[web-kept-changes]: in the browser's storage
  // Unsaved changes are kept in the browser's storage (IndexedDB), so that
  // a reload, a closed tab or a crash loses none. They are read back while
  // the title screen shows; the page holds back input until they are.
  ENV.XDG_STATE_HOME = '/state';
  FS.mkdirTree('/state');
  FS.mount(IDBFS, {}, '/state');
  FS.syncfs(true, function (err) {
    if (err) console.warn('vornel: the kept changes could not be read: ' + err);
    if (Module.vornelKeptRead) Module.vornelKeptRead();
  });
});
