// Before the editor starts: the crops live in their own in-memory folder,
// the fixed data files (built into the page) in another, so that the folder
// the page lists holds only what the user put there or the editor wrote.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.VORNEL_DATA_DIR = '/share/vornel';
  FS.mkdirTree('/crops');
  FS.chdir('/crops');
});
